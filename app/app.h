// The application's globals and the steps of start-up, frame and shutdown, shared by its files.
#pragma once

#include "platform/win32.h"

class GraphicsDevice;
class Font;
class Effect;
class Mesh;
class RenderTargetArray;
struct ID3D10EffectMatrixVariable;
struct ID3D10EffectVectorVariable;
struct ID3D10EffectShaderResourceVariable;
struct ID3D10EffectScalarVariable;

// Entry point, window and message loop.
extern GraphicsDevice* graphicsDevice;
extern float cameraYaw;
extern float cameraPitch;
extern int frameCount;
extern DWORD fpsStartTick;
extern int framesPerSecond;

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void RenderFrame();
void ReleaseAll();

// Overlay text.
extern Font* textFont;
void CreateOverlayFont();
void DrawOverlayText();
int FormatText(char* buffer, const char* format, ...);

// Scene set-up, release and rendering.
extern Effect* shaderEffect;
extern Mesh* roomMesh;
extern Mesh* teapotMesh;
extern RenderTargetArray* cubeTarget;
extern ID3D10EffectMatrixVariable* transformMatrixVar;
extern ID3D10EffectMatrixVariable* worldMatrixVar;
extern ID3D10EffectMatrixVariable* transformMatrixArrVar;
extern ID3D10EffectVectorVariable* lightDirectionVar;
extern ID3D10EffectVectorVariable* eyePositionVar;
extern ID3D10EffectShaderResourceVariable* diffuseMapVar;
extern ID3D10EffectShaderResourceVariable* diffuseMapArrayVar;
extern ID3D10EffectScalarVariable* faceVar;

// Creates the effect, meshes, cube target and variable handles; false when the effect failed and
// the program must end (the device has then been released and "Effect Error" shown).
bool CreateScene();
void RenderCubeMap();
void RenderScene();
