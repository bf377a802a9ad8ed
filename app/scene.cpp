// Scene set-up, release and rendering: the room into the six cube faces in one pass, then the room and
// the reflecting object from the orbiting camera.
#include <cstdint>

#include "app/app.h"
#include "device/graphics_device.h"
#include "effects/effect.h"
#include "geometry/mesh.h"
#include "geometry/texture.h"
#include "platform/d3dx10.h"
#include "targets/render_target_array.h"
#include "text/font.h"

Effect* shaderEffect = nullptr;
Mesh* roomMesh = nullptr;
Mesh* teapotMesh = nullptr;
RenderTargetArray* cubeTarget = nullptr;
// The variable handles belong to the effect: they are valid only while it lives, and ReleaseAll
// does not release them one by one.
ID3D10EffectMatrixVariable* transformMatrixVar = nullptr;
ID3D10EffectMatrixVariable* worldMatrixVar = nullptr;
ID3D10EffectMatrixVariable* transformMatrixArrVar = nullptr;
ID3D10EffectVectorVariable* lightDirectionVar = nullptr;
ID3D10EffectVectorVariable* eyePositionVar = nullptr;
ID3D10EffectShaderResourceVariable* diffuseMapVar = nullptr;
ID3D10EffectShaderResourceVariable* diffuseMapArrayVar = nullptr;
ID3D10EffectScalarVariable* faceVar = nullptr;

namespace {

// About 89.95 degrees. With the square aspect, six such views along the axes cover all directions
// around the eye.
constexpr float kFieldOfView = 1.57f;
constexpr float kAspect = 1.0f;
constexpr float kNear = 1.0f;
constexpr float kFar = 10000.0f;

// lookAt is a point, but serves as a direction because the cube's eye is the origin. The up vector
// must not be parallel to it, which is why the two Y faces use the Z axis.
struct CubeFace {
    D3DXVECTOR3 lookAt;
    D3DXVECTOR3 up;
};
// The platform's cube-map face order: +X, -X, +Y, -Y, +Z, -Z.
const CubeFace kCubeFaces[6] = {
    {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
    {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
};

// Apply hands the effect variables' current values to the device, so every Set call must come
// before it. Pass 0 draws the room into the cube, pass 1 the reflecting object, pass 2 the room
// into the window.
void ApplyPass(UINT pass) { shaderEffect->GetEffect()->GetTechniqueByIndex(0)->GetPassByIndex(pass)->Apply(0); }

// Every room subset with its own texture (or none), through the given pass.
void DrawRoom(UINT pass) {
    for (UINT j = 0; j < roomMesh->GetMaterialCount(); ++j) {
        Material material = roomMesh->GetMaterial(j);
        // Null is set explicitly; otherwise a subset without a texture would be drawn with the
        // previous subset's.
        diffuseMapVar->SetResource(material.texture ? material.texture->GetShaderResourceView() : nullptr);
        ApplyPass(pass);
        roomMesh->DrawSubset(*graphicsDevice, j);
    }
}

// The camera at (0, 0, -50) turned by the two angles; also the view both window draws use.
D3DXVECTOR3 CameraPosition() {
    D3DXMATRIX tempM;
    D3DXMatrixRotationYawPitchRoll(&tempM, cameraYaw, cameraPitch, 0.0f);
    // The rotation is by pitch first, then yaw. The starting angles 0.8 and 0.5 put the camera at
    // about (-16.7, 35.9, -30.6), still 50 units from the origin.
    D3DXVECTOR3 camPosition(0.0f, 0.0f, -50.0f);
    D3DXVec3TransformCoord(&camPosition, &camPosition, &tempM);
    return camPosition;
}

}  // namespace

// Needs graphicsDevice. The effect comes first because the meshes are loaded against the
// description of its pass.
bool CreateScene() {
    shaderEffect = new Effect();
    if (!shaderEffect->Create(*graphicsDevice, "Shader.fx")) {
        graphicsDevice->Release();
        MessageBoxA(nullptr, "Effect Error", "Error", MB_OK);
        return false;
    }
    // Zeroed so that a pass without a description still hands the meshes an empty signature.
    D3D10_PASS_DESC PassDesc = {};
    // The meshes get pass 0's signature but are drawn with passes 1 and 2 too, so the vertex
    // inputs of all three have to stay compatible.
    shaderEffect->GetEffect()->GetTechniqueByIndex(0)->GetPassByIndex(0)->GetDesc(&PassDesc);

    roomMesh = new Mesh();
    roomMesh->Load("room.x", PassDesc, *graphicsDevice);
    teapotMesh = new Mesh();
    teapotMesh->Load("teapot.x", PassDesc, *graphicsDevice);

    cubeTarget = new RenderTargetArray();
    cubeTarget->Create(*graphicsDevice, 512, 512, 6, DXGI_FORMAT_R8G8B8A8_UNORM, true, true);

    // Looked up once, so that frames set values without searching by name. The strings must match
    // the declarations in Shader.fx.
    transformMatrixVar = shaderEffect->GetVariableByName("transformMatrix")->AsMatrix();
    worldMatrixVar = shaderEffect->GetVariableByName("worldMatrix")->AsMatrix();
    diffuseMapVar = shaderEffect->GetVariableByName("diffuseMap")->AsShaderResource();
    lightDirectionVar = shaderEffect->GetVariableByName("lightDirection")->AsVector();
    eyePositionVar = shaderEffect->GetVariableByName("eyePosition")->AsVector();
    transformMatrixArrVar = shaderEffect->GetVariableByName("transformMatrixArr")->AsMatrix();
    diffuseMapArrayVar = shaderEffect->GetVariableByName("diffuseMapArray")->AsShaderResource();
    faceVar = shaderEffect->GetVariableByName("face")->AsScalar();
    return true;
}

// One DrawRoom fills all six faces, with the six matrices handed over as an array. The constants
// are set even when there is no target.
void RenderCubeMap() {
    D3DXMATRIX world, view, projection, transform, transformArray[6];
    D3DXMatrixIdentity(&world);
    D3DXMatrixPerspectiveFovLH(&projection, kFieldOfView, kAspect, kNear, kFar);

    // A cube target whose creation failed has no views: nothing is bound, cleared or drawn into it.
    const bool haveTarget = cubeTarget->GetRenderTargetView() != nullptr;
    if (haveTarget) {
        cubeTarget->Set(*graphicsDevice);
        cubeTarget->Clear(*graphicsDevice, 0.0f, 0.0f, 0.0f, 0.0f);
    }

    const D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 6; ++i) {
        D3DXMatrixLookAtLH(&view, &eye, &kCubeFaces[i].lookAt, &kCubeFaces[i].up);
        transformArray[i] = world * view * projection;
    }
    // view still holds the last face's matrix, so transformMatrix becomes that of -Z.
    transform = world * view * projection;
    transformMatrixVar->SetMatrix(transform);
    worldMatrixVar->SetMatrix(world);
    // RenderScene does not set the light direction; it relies on this value staying in the effect.
    lightDirectionVar->SetFloatVector(D3DXVECTOR4(0.0f, -0.5f, 1.0f, 0.0f));
    // The first matrix converts to a pointer to its floats, and the other five follow it in
    // memory.
    transformMatrixArrVar->SetMatrixArray(transformArray[0], 0, 6);

    if (haveTarget) DrawRoom(0);
}

void RenderScene() {
    D3DXMATRIX world, view, projection, transform;
    const D3DXVECTOR3 camPosition = CameraPosition();
    const D3DXVECTOR3 at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&view, &camPosition, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, kFieldOfView, kAspect, kNear, kFar);
    D3DXMatrixIdentity(&world);

    transform = world * view * projection;
    transformMatrixVar->SetMatrix(transform);
    worldMatrixVar->SetMatrix(world);
    DrawRoom(2);

    // The object turns with the system uptime in seconds, held in single precision.
    const float angle = static_cast<float>(static_cast<double>(static_cast<std::uint64_t>(GetTickCount())) / 1000.0);
    // One radian per second, so a full turn takes about 6.28 seconds.
    D3DXMatrixRotationY(&world, angle);
    transform = world * view * projection;
    transformMatrixVar->SetMatrix(transform);
    worldMatrixVar->SetMatrix(world);
    eyePositionVar->SetFloatVector(D3DXVECTOR4(camPosition.x, camPosition.y, camPosition.z, 1.0f));
    // The cube can be read here only because RenderFrame has bound the default target since: a
    // resource cannot be render target and shader input at once.
    diffuseMapArrayVar->SetResource(cubeTarget->GetShaderResourceView());

    for (UINT l = 0; l < teapotMesh->GetMaterialCount(); ++l) {
        // The subset's index is the face value, so the order of materials in teapot.x matters. It
        // must be set before ApplyPass to take effect.
        faceVar->SetInt(static_cast<int>(l));
        ApplyPass(1);
        teapotMesh->DrawSubset(*graphicsDevice, l);
    }
}

// The device goes last, after everything created from it. textFont must not be null here, even if
// the overlay was switched off.
void ReleaseAll() {
    shaderEffect->Release();
    textFont->Release();
    roomMesh->Release();
    teapotMesh->Release();
    cubeTarget->Release();
    graphicsDevice->Release();
}
