/*
 * Turns the command line into an Options value and supplies the screenshot path check and the
 * usage text. ParseOptions walks the arguments once, settles each option's name and value, and
 * hands the structured values to small parsers. Errors travel as text, with an empty string for
 * success, and the first one ends the walk, leaving the options partly filled. The key and resize
 * scripts leave here sorted by frame, which the session relies on when it plays them from the
 * front.
 */
#include "platform/launcher/options.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/win32/backend.h"

namespace platform::launcher {
namespace {

// Each repeat becomes its own ScriptedKey, so this bounds how much one entry can add. The error
// text in ParseKeys spells the number out and must change with it.
constexpr unsigned kMaxRepeat = 1000;
// Also spelled out in the error text of ParseResizes.
constexpr LONG kMaxClientSize = 16384;

// A whole decimal number without sign, spaces or excess digits.
template <class Number>
bool ParseNumber(std::string_view text, Number& value) {
    // from_chars would accept a minus for a signed type such as LONG, so signs are refused
    // beforehand.
    if (text.empty() || text.front() == '+' || text.front() == '-') return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both tests are needed: "12x" converts without error but stops at the x, while a number too
    // large for the type reports an error. After "12x" value already holds 12, so callers must not
    // use it when the result is false.
    return error == std::errc() && end == text.data() + text.size();
}

// Empty parts are kept: "a,,b" gives three and an empty text gives one. A stray or trailing comma
// therefore reaches the entry parsers, which refuse it for lack of a colon. The parts are views
// into text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// FRAME:SOMETHING; the frame and the rest, or an error.
bool SplitEntry(std::string_view entry, unsigned& frame, std::string_view& rest) {
    // The first colon divides the entry: "5:400x300" gives frame 5 and rest "400x300".
    std::size_t colon = entry.find(':');
    if (colon == std::string_view::npos) return false;
    rest = entry.substr(colon + 1);
    return ParseNumber(entry.substr(0, colon), frame);
}

std::string ParseKeys(std::string_view script, std::vector<ScriptedKey>& keys) {
    for (std::string_view entry : Split(script, ',')) {
        unsigned frame = 0;
        std::string_view key;
        if (!SplitEntry(entry, frame, key)) return "bad --keys entry '" + std::string(entry) + "' (want FRAME:KEY)";
        bool alt = false;
        // More than four characters are required, so a bare "ALT+" is not taken as a prefix with
        // no key behind it; it goes on to the name lookup whole. The prefix matches in either
        // case.
        if (key.size() > 4 && std::equal(key.begin(), key.begin() + 4, "ALT+", [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) == b;
            })) {
            alt = true;
            key.remove_prefix(4);
        }
        unsigned count = 1;
        // "UP*3" becomes key UP with count 3. In "UP*3*2" the count would be "3*2", which
        // ParseNumber refuses.
        if (std::size_t star = key.find('*'); star != std::string_view::npos) {
            if (!ParseNumber(key.substr(star + 1), count) || count == 0 || count > kMaxRepeat)
                return "bad repeat count in --keys entry '" + std::string(entry) + "' (1 to 1000)";
            key = key.substr(0, star);
        }
        // The view is copied into a string because the lookup takes a C string and the view does
        // not end in a null.
        UINT virtualKey = platform::win32::VirtualKeyFromName(std::string(key).c_str());
        if (virtualKey == 0) return "unknown key name '" + std::string(key) + "' in --keys";
        // "20:UP*3" adds three records for frame 20, which the session delivers in one go.
        for (unsigned i = 0; i < count; ++i) keys.push_back({frame, virtualKey, alt});
    }
    // The session stops at the first entry that is not due, so an early frame behind a later one
    // would be held up. A stable sort keeps presses of the same frame in script order.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    return {};
}

std::string ParseResizes(std::string_view script, std::vector<ScriptedResize>& resizes) {
    for (std::string_view entry : Split(script, ',')) {
        unsigned frame = 0;
        std::string_view size;
        std::string bad = "bad --resize entry '" + std::string(entry) + "' (want FRAME:WIDTHxHEIGHT)";
        if (!SplitEntry(entry, frame, size)) return bad;
        std::size_t x = size.find('x');
        LONG width = 0, height = 0;
        if (x == std::string_view::npos || !ParseNumber(size.substr(0, x), width) ||
            !ParseNumber(size.substr(x + 1), height))
            return bad;
        // Only both zeros together mean minimise; "0x300" fails the range test below.
        bool minimise = width == 0 && height == 0;
        if (!minimise && (width < 1 || height < 1 || width > kMaxClientSize || height > kMaxClientSize))
            return "bad size in --resize entry '" + std::string(entry) + "' (0x0, or 1 to 16384 each way)";
        resizes.push_back({frame, width, height});
    }
    std::stable_sort(resizes.begin(), resizes.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    return {};
}

std::string ParseClock(std::string_view text, Options& options) {
    std::size_t colon = text.find(':');
    DWORD start = 0;
    // Starts from the current step, so "5000" sets the start and leaves the step at its default.
    DWORD step = options.clockStep;
    // Without a colon substr takes the whole text. "1000:20" gives start 1000 and step 20, while
    // "1000:" is refused because its step is empty.
    if (!ParseNumber(text.substr(0, colon), start) ||
        (colon != std::string_view::npos && !ParseNumber(text.substr(colon + 1), step)))
        return "bad --clock value '" + std::string(text) + "' (want START_MS[:STEP_MS], each 0 to 4294967295)";
    // Stored only once both numbers are good. Giving clockStart a value, even 0, is what makes Run
    // install the scripted clock.
    options.clockStart = start;
    options.clockStep = step;
    return {};
}

bool EndsWithPng(std::string_view path) {
    // Five characters leave at least one before the ending, so a bare ".png" is refused.
    if (path.size() < 5) return false;
    std::string_view tail = path.substr(path.size() - 4);
    return std::equal(tail.begin(), tail.end(), ".png",
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

ParseResult ParseOptions(int argc, const char* const* argv) {
    ParseResult result;
    Options& options = result.options;
    // Holds names without their values, so "--frames=3 --frames 4" counts as a repeat.
    std::vector<std::string> seen;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Optional rather than just empty, so that "--headless=" is still seen as a flag given a
        // value.
        std::optional<std::string_view> inlineValue;
        // Split at the first equals sign: "--screenshot=a=b.png" has the value "a=b.png".
        if (std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        std::string name(arg);
        bool takesValue =
            name == "--frames" || name == "--screenshot" || name == "--clock" || name == "--keys" || name == "--resize";
        bool flag = name == "--headless" || name == "--stats" || name == "--help";
        if (!takesValue && !flag) {
            result.error = arg.starts_with("-") ? "unknown option '" + name + "'"
                                                : "unexpected argument '" + name + "' (the program takes none)";
            return result;
        }
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) {
            result.error = "option '" + name + "' given twice";
            return result;
        }
        seen.push_back(name);
        if (flag && inlineValue) {
            result.error = "option '" + name + "' takes no value";
            return result;
        }
        std::string_view value;
        if (takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < argc) {
                // The next argument is taken whatever it looks like: in "--screenshot --stats" the
                // file name is "--stats", which the .png test then refuses.
                value = argv[++i];
            } else {
                result.error = "option '" + name + "' needs a value";
                return result;
            }
        }

        // Returns at once, but a mistake in an earlier argument has already ended the walk with
        // its error.
        if (name == "--help") {
            options.help = true;
            return result;
        } else if (name == "--headless") {
            options.headless = true;
        } else if (name == "--stats") {
            options.stats = true;
        } else if (name == "--frames") {
            unsigned frames = 0;
            if (!ParseNumber(value, frames) || frames == 0) {
                result.error = "bad --frames value '" + std::string(value) + "' (a whole number from 1)";
                return result;
            }
            options.frames = frames;
        } else if (name == "--screenshot") {
            if (!EndsWithPng(value)) {
                result.error = "bad --screenshot file '" + std::string(value) + "' (a name ending in .png)";
                return result;
            }
            options.screenshot = value;
        } else if (name == "--clock") {
            result.error = ParseClock(value, options);
        } else if (name == "--keys") {
            result.error = ParseKeys(value, options.keys);
        } else if (name == "--resize") {
            result.error = ParseResizes(value, options.resizes);
        }
        // Catches the error text of the clock, key and resize parsers, which the branches above
        // store without looking at it.
        if (!result.error.empty()) return result;
    }
    return result;
}

std::string CheckScreenshotPath(const std::string& path) {
    // Opened the way the screenshot will be, without truncating what is there; a file made only for the
    // check is removed again.
    bool existed = ::access(path.c_str(), F_OK) == 0;
    // O_EXCL makes the open fail if the file has appeared since the access call, so the unlink
    // below is reached only when this call created the file.
    int fd = ::open(path.c_str(), existed ? O_WRONLY : O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return "cannot write --screenshot file '" + path + "': " + std::strerror(errno);
    ::close(fd);
    if (!existed) ::unlink(path.c_str());
    return {};
}

// The limits and the default step are typed into the text by hand and must follow the constants
// above and Options::clockStep. main passes a program name whose control characters are already
// escaped.
std::string UsageText(const std::string& program) {
    return "Usage: " + program + R"( [OPTIONS]

Runs the demonstration from the current directory. None of these options changes what it does.

  --headless               no window on screen, even with a display
  --frames N               close the window the normal way after N presented frames (N >= 1)
  --screenshot FILE.png    write the last presented frame as an RGB PNG
  --clock START_MS[:STEP_MS]
                           the tick count is START + STEP x (frames presented so far); STEP is 16
                           unless given; both 0 to 4294967295, the count wraps like the system's
  --keys SCRIPT            key presses: comma-separated FRAME:KEY[*COUNT] entries; each press (a key
                           going down and up) is delivered after FRAME presented frames (0: before the
                           first frame), COUNT presses in a row (1 to 1000); ALT+KEY holds Alt around
                           it. Keys: LEFT RIGHT UP DOWN, A-Z, 0-9, F1-F12, ESCAPE, RETURN, SPACE, TAB,
                           BACK, INSERT, DELETE, HOME, END, PRIOR, NEXT, SHIFT, CONTROL, MENU.
                           Example: 10:LEFT,20:UP*3,40:ALT+F4
  --resize SCRIPT          client-area sizes: comma-separated FRAME:WIDTHxHEIGHT entries, applied
                           after FRAME presented frames, before that frame's key presses; 0x0
                           minimises, any other size restores. Example: 5:400x300,8:0x0,12:784x561
  --stats                  at exit print frames, fps, frame ms median, frame ms p95, live objects
                           and the window title, one per line
  --help                   print this text

Options also take the form --option=VALUE. A wrong option or value ends the program with code 2.
SIGINT and SIGTERM close the window the normal way; a second one ends the program at once.
)";
}

}  // namespace platform::launcher
