# Writes OUTPUT, a C++ source holding the bytes of each PNG of ICON_PNGS ('|'-separated), largest first;
# a file that does not exist yet is left out. Run with cmake -P at every build; the source is rewritten
# only when its text changes.
string(REPLACE "|" ";" pngs "${ICON_PNGS}")
set(arrays "")
set(entries "")
set(count 0)
foreach(png IN LISTS pngs)
  if(NOT EXISTS "${png}")
    continue()
  endif()
  file(READ "${png}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
  get_filename_component(name "${png}" NAME)
  string(APPEND arrays "// ${name}\nconst unsigned char kIcon${count}[] = {\n${bytes}};\n")
  string(APPEND entries "    {kIcon${count}, ${size}},\n")
  math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
  set(entries "    {nullptr, 0},\n")
endif()
set(text "// Generated at build time from the icon set in data/; do not edit.
#include \"platform/win32/resources.h\"

namespace platform::win32 {
namespace {

${arrays}
}  // namespace

const EmbeddedPng kEmbeddedIcons[] = {
${entries}};
const unsigned kEmbeddedIconCount = ${count};

}  // namespace platform::win32
")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
