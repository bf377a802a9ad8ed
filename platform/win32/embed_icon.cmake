# Writes OUTPUT, a C++ source holding the bytes of ICON_PNG (none when the file does not exist yet).
# Run with cmake -P at every build; the source is rewritten only when its text changes.
if(EXISTS "${ICON_PNG}")
  file(READ "${ICON_PNG}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
else()
  set(size 0)
  set(bytes "0")
endif()
set(text "// Generated at build time from data/icon.png; do not edit.
#include \"platform/win32/resources.h\"

namespace platform::win32 {

const unsigned char kEmbeddedIconPng[] = {
${bytes}};
const unsigned kEmbeddedIconPngSize = ${size};

}  // namespace platform::win32
")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
