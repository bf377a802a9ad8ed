// The demonstration's frame written by hand in OpenGL 4.5: the same meshes, the same GLSL (what the
// effect compiler makes of Shader.fx, compiled once), the same matrices and the same targets, with no
// layer between. Runs on the current GL context and sets every piece of state it relies on.
#pragma once

#include <string>
#include <vector>

namespace glbaseline {

// Reads Shader.fx, room.x, teapot.x and their images from the working directory; false with a reason.
bool Create(unsigned width, unsigned height, std::string& error);
// The whole frame: the cube map in one geometry-shader pass, then the room and the object into the
// window-sized target, from the camera angles and the tick count the demonstration uses.
void DrawFrame(float cameraYaw, float cameraPitch, unsigned tick);
// The cube map alone: one draw per room subset through the geometry shader, into all six faces.
void DrawCubeOnePass();
// The cube map alone: per face, one draw per room subset with the room's plain vertex shader and that
// face's matrix as the transform.
void DrawCubeSixPasses();
// The window-sized colour target and the six cube faces, as RGBA8 rows, top row first.
void ReadColour(std::vector<unsigned char>& rgba);
void ReadCube(std::vector<unsigned char>& rgba);
void Release();

}  // namespace glbaseline
