/*
 * Binds a GLSL program to the device for a BoundProgram's lifetime and draws triangles without
 * vertex buffers.
 */
#include "tests/targets/gl_program.h"

#include "platform/d3d10/layer_access.h"
#include "tests/support/device.h"

namespace targettest {

BoundProgram::BoundProgram(ID3D10Device* device, const char* vertex, const char* fragment, const char* geometry)
    : device_(device), program_(testsupport::CompileProgram(vertex, fragment, geometry)) {
    if (program_) platform::d3d10::SetProgram(device_, program_);
}

BoundProgram::~BoundProgram() {
    if (!program_) return;
    // Unbound first, so the device does not keep a deleted program's name.
    platform::d3d10::SetProgram(device_, 0);
    testsupport::DeleteProgram(program_);
}

void DrawGenerated(ID3D10Device* device, UINT vertexCount) {
    // No input layout is needed: the shaders build positions from gl_VertexID.
    device->IASetInputLayout(nullptr);
    device->IASetPrimitiveTopology(D3D10_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    device->Draw(vertexCount, 0);
}

}  // namespace targettest
