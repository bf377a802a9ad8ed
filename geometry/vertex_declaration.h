// Direct3D 9 vertex declarations as Direct3D 10 input elements with tightly packed offsets.
#pragma once

#include <vector>

#include "platform/d3d10.h"
#include "platform/d3d9.h"

struct ConvertedDeclaration {
    // One element per record before the end marker; the loaders append further elements.
    std::vector<D3D10_INPUT_ELEMENT_DESC> elements;
    UINT stride = 0;  // bytes per vertex
};

// Reads the MAX_FVF_DECL_SIZE records of `decla` up to the first with Stream 0xFF. Every element goes
// to input slot 0 as per-vertex data, at the running offset; source offsets are not read.
ConvertedDeclaration ConvertVertexDeclaration(const D3DVERTEXELEMENT9* decla);
