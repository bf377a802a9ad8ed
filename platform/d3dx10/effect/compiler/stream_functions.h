// glslang's HLSL front end crashes on a geometry-shader compile whose source also defines functions
// that append to streams of another vertex type (an effect with one geometry shader that streams
// particles out and another that draws them). Those functions belong to the other geometry shaders:
// for the entry's compile they are blanked, newlines kept so that every line stays where it was.
#pragma once

#include <string>

namespace platform::effect {

// `hlsl` with every function whose PointStream/LineStream/TriangleStream parameter carries another
// vertex type than the entry's stream blanked; `hlsl` itself when the entry has no stream parameter.
std::string WithoutForeignStreamFunctions(const std::string& hlsl, const std::string& entry);

}  // namespace platform::effect
