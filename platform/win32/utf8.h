// Wide strings (UTF-32 here) to and from UTF-8, for SDL titles and printed text.
#pragma once

#include <string>

namespace platform::win32 {

std::string ToUtf8(const std::wstring& text);

}  // namespace platform::win32
