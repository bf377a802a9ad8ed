// GLSL programs for the target tests, bound to the device the way the effect framework binds its own.
#pragma once

#include "platform/d3d10.h"

namespace targettest {

// A program linked from GLSL 4.50 sources that the device draws with while the object lives. Null
// geometry source: no geometry stage.
class BoundProgram {
public:
    BoundProgram(ID3D10Device* device, const char* vertex, const char* fragment, const char* geometry = nullptr);
    BoundProgram(const BoundProgram&) = delete;
    BoundProgram& operator=(const BoundProgram&) = delete;
    ~BoundProgram();

    unsigned name() const { return program_; }
    explicit operator bool() const { return program_ != 0; }

private:
    ID3D10Device* device_;
    unsigned program_;
};

// Draws `vertexCount` vertices with no vertex buffers: the vertex shader builds them from gl_VertexID.
void DrawGenerated(ID3D10Device* device, UINT vertexCount);

}  // namespace targettest
