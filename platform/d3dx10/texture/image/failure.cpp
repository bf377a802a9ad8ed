/*
 * Formats the reason into a 256-byte buffer, cutting longer text, so callers can refuse with one
 * return statement.
 */
#include "platform/d3dx10/texture/image/failure.h"

#include <cstdarg>
#include <cstdio>

namespace platform::d3dx10 {

bool Fail(std::string& error, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    error = text;
    return false;
}

}  // namespace platform::d3dx10
