// The launcher's own options. None of them changes what the system does: they choose the back end,
// end the run, capture its last picture, fix its clock, script its input and report statistics.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace platform::launcher {

// A key press delivered after `frame` presented frames (0: before the first frame).
struct ScriptedKey {
    unsigned frame;
    UINT virtualKey;
    bool altHeld;
};

// A client-area size given to the window after `frame` presented frames; 0 x 0 minimises it.
struct ScriptedResize {
    unsigned frame;
    LONG width;
    LONG height;
};

struct Options {
    bool headless = false;
    std::optional<unsigned> frames;
    std::string screenshot;
    std::optional<DWORD> clockStart;
    DWORD clockStep = 16;
    std::vector<ScriptedKey> keys;        // in delivery order
    std::vector<ScriptedResize> resizes;  // in delivery order
    bool stats = false;
    unsigned warmup = 10;  // frames the statistics leave out
    std::string statsCsv;  // one row per frame, when given
    bool help = false;
    bool version = false;  // like --help, stops reading
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is good
};

// Reads argv[1..argc-1]. --help stops reading: what follows it is not examined.
ParseResult ParseOptions(int argc, const char* const* argv);

// Empty when `path` can be opened for writing now (the screenshot is written at the end of the run, so a
// path that cannot be is a usage error before the first frame); otherwise why not.
std::string CheckScreenshotPath(const std::string& path);

std::string UsageText(const std::string& program);

// "PROGRAM (mirror) VERSION" (the program's file name without its folder), the version of the library
// the launcher belongs to.
std::string VersionText(const std::string& program);

}  // namespace platform::launcher
