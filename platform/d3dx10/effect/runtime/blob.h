// ID3D10Blob: bytes handed to the caller, here the compiler's messages.
#pragma once

#include <string>

#include "platform/d3dx10effect.h"

namespace platform::effect {

// A blob holding `text` and a terminating zero.
ID3D10Blob* MakeTextBlob(const std::string& text);

}  // namespace platform::effect
