// How the image readers refuse: the reason goes to the caller's error text.
#pragma once

#include <string>

namespace platform::d3dx10 {

// Sets `error` from the printf-style format and returns false.
bool Fail(std::string& error, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace platform::d3dx10
