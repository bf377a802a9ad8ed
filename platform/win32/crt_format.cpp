// The C run time's bounded formatting. Unlike snprintf, output that does not fit is an error: the
// buffer is left holding "" and the result is -1, so a caller never shows a silently cut string.
#include <cstdio>

#include "platform/win32.h"

int vsprintf_s(char* buffer, std::size_t size, const char* format, va_list args) {
    if (!buffer || size == 0) return -1;
    if (!format) {
        buffer[0] = '\0';
        return -1;
    }
    int written = std::vsnprintf(buffer, size, format, args);
    if (written < 0 || static_cast<std::size_t>(written) >= size) {
        buffer[0] = '\0';
        return -1;
    }
    return written;
}

int sprintf_s(char* buffer, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int written = vsprintf_s(buffer, size, format, args);
    va_end(args);
    return written;
}
