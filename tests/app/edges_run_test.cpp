// Whole runs at the edges of the platform layer: no display, a display that cannot be opened, no
// OpenGL 4.5, a screenshot that cannot be written. Each says so on standard error in one line, and the
// system's own behaviour (its exit code, what it runs) stays as it is.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "tests/app/run_program.h"

namespace {

using apptest::Environment;
using apptest::Outcome;
using apptest::RunningProgram;
using apptest::RunProgram;
using apptest::TemporaryDirectory;

const std::string kDemo = std::string(BINARY_DIR) + "/bin/demo";
const std::string kDataDir = std::string(SOURCE_DIR) + "/data";
const std::string kXvfbRun = XVFB_RUN;

const Environment kNoDisplay = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};

std::vector<std::string> Demo(std::vector<std::string> options) {
    options.insert(options.begin(), kDemo);
    return options;
}

std::string Stat(const std::string& out, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("(^|\n)" + name + ": ([^\n]*)"))) return "";
    return m[2];
}

// The lines of `text` that contain `part`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (line.find(part) != std::string::npos) found.push_back(line);
        start = end + 1;
    }
    return found;
}

const char kHeadlessNotice[] =
    "platform: no display (DISPLAY and WAYLAND_DISPLAY are not set): running headless, nothing is shown";

TEST(EdgesRun, WithoutADisplayTheRunSaysItIsHeadlessWithOrWithoutOptions) {
    Outcome withOptions = RunProgram(Demo({"--frames", "3", "--stats"}), kDataDir, 120, kNoDisplay);
    EXPECT_EQ(withOptions.exitCode, 0) << withOptions.err;
    EXPECT_EQ(Stat(withOptions.out, "frames"), "3") << "headless still runs the program";
    EXPECT_EQ(LinesWith(withOptions.err, "headless"), std::vector<std::string>{kHeadlessNotice});

    // Without options the program runs until it is told to stop: the notice comes at once.
    RunningProgram bare(Demo({}), kDataDir, kNoDisplay);
    EXPECT_TRUE(bare.WaitForError(kHeadlessNotice));
    bare.Signal(SIGTERM);
    Outcome o = bare.Finish(60);
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(LinesWith(o.err, "headless"), std::vector<std::string>{kHeadlessNotice});

    // Asked for, headless is no fallback and goes without a word.
    Outcome asked = RunProgram(Demo({"--headless", "--frames", "2"}), kDataDir, 120, kNoDisplay);
    EXPECT_EQ(asked.exitCode, 0);
    EXPECT_EQ(asked.err, "");
}

TEST(EdgesRun, ADisplayThatCannotBeOpenedIsNamedAndTheRunGoesOnHeadless) {
    Outcome o = RunProgram(Demo({"--frames", "2", "--stats"}), kDataDir, 120,
                           {{"DISPLAY", "nowhere.invalid:7"}, {"WAYLAND_DISPLAY", std::nullopt}});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(Stat(o.out, "frames"), "2");
    std::vector<std::string> lines = LinesWith(o.err, "headless");
    ASSERT_EQ(lines.size(), 1u) << o.err;
    EXPECT_NE(lines[0].find("cannot open display 'nowhere.invalid:7' (SDL: "), std::string::npos) << lines[0];
}

// The driver's ceiling below what the device needs: the version and renderer found, and what is needed.
void ExpectGl33Refused(const Outcome& o) {
    EXPECT_EQ(o.exitCode, 0) << "the system's own exit code stays 0";
    EXPECT_EQ(Stat(o.out, "frames"), "0") << "without a device nothing is presented";
    EXPECT_EQ(Stat(o.out, "live objects"), "0");
    std::vector<std::string> lines = LinesWith(o.err, "OpenGL");
    ASSERT_EQ(lines.size(), 1u) << o.err;
    EXPECT_TRUE(std::regex_search(lines[0], std::regex("^platform: no OpenGL 4\\.5 core context .*the driver "
                                                       "offers OpenGL 3\\.3 .* on .+; the device needs OpenGL "
                                                       "4\\.5 core$")))
        << lines[0];
}

TEST(EdgesRun, AnOpenGLBelowFourFiveNamesTheVersionAndRendererFoundAndWhatIsNeeded) {
    Environment gl33 = kNoDisplay;
    gl33.push_back({"MESA_GL_VERSION_OVERRIDE", "3.3"});
    ExpectGl33Refused(RunProgram(Demo({"--headless", "--frames", "2", "--stats"}), kDataDir, 120, gl33));
    if (kXvfbRun.empty()) GTEST_SKIP() << "xvfb-run is not installed: the window case is not run";
    ExpectGl33Refused(RunProgram({kXvfbRun, "-a", kDemo, "--frames", "2", "--stats"}, kDataDir, 120,
                                 {{"MESA_GL_VERSION_OVERRIDE", "3.3"}}));
}

TEST(EdgesRun, AScreenshotPathThatCannotBeWrittenIsAUsageErrorBeforeTheFirstFrame) {
    TemporaryDirectory dir("unwritable-shot");
    std::filesystem::create_directories(dir.path() + "/folder.png");
    struct Case {
        std::string path;
        const char* why;
    };
    const Case cases[] = {
        {dir.path() + "/missing/out.png", "No such file or directory"},
        {dir.path() + "/folder.png", "Is a directory"},
    };
    for (const Case& c : cases) {
        Outcome o = RunProgram(Demo({"--headless", "--frames", "2", "--stats", "--screenshot", c.path}), dir.path());
        EXPECT_EQ(o.exitCode, 2) << c.path;
        EXPECT_NE(o.err.find("cannot write --screenshot file '" + c.path + "': " + c.why), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("Usage:"), std::string::npos);
        EXPECT_EQ(o.out, "") << "nothing ran";
    }
    // The check leaves no file behind, and a writable relative path is the caller's directory's.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/missing"));
    for (const auto& entry : std::filesystem::directory_iterator(kDataDir))
        std::filesystem::create_symlink(entry.path(), dir.path() + "/" + entry.path().filename().string());
    Outcome o = RunProgram(Demo({"--headless", "--frames", "1", "--screenshot", "relative.png"}), dir.path());
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_TRUE(std::filesystem::exists(dir.path() + "/relative.png"));
}

// The launcher's own losses: a screenshot that cannot be written, a run ended by a signal.
TEST(EdgesRun, AScreenshotThatFailsOnTheWayOutIsReportedAndTheExitCodeIsOne) {
    // /dev/full opens like any file and fails on writing; the name must end in .png, hence the link.
    TemporaryDirectory dir("full-shot");
    std::filesystem::create_symlink("/dev/full", dir.path() + "/full.png");
    Outcome o = RunProgram(Demo({"--headless", "--frames", "2", "--stats", "--screenshot", dir.path() + "/full.png"}),
                           kDataDir);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find("screenshot: cannot write " + dir.path() + "/full.png: No space left on device"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(Stat(o.out, "frames"), "2") << "the statistics are still printed";
}

TEST(EdgesRun, HangUpEndsARunAsTerminateDoesKeepingStatisticsAndScreenshot) {
    TemporaryDirectory dir("hangup");
    const std::string shot = dir.path() + "/out.png";
    RunningProgram program(Demo({"--headless", "--stats", "--screenshot", shot}), kDataDir);
    ASSERT_TRUE(program.WaitUntilHandling(SIGHUP));
    program.Signal(SIGHUP);
    Outcome o = program.Finish(60);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(Stat(o.out, "live objects"), "0");
    EXPECT_TRUE(std::regex_match(Stat(o.out, "frames"), std::regex("[1-9][0-9]*")))
        << "the close waits for a first frame\n"
        << o.out;
    EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST(EdgesRun, ASecondSignalOfAnyKindEndsTheRunAtOnce) {
    const std::pair<int, int> pairs[] = {{SIGHUP, SIGTERM}, {SIGINT, SIGINT}, {SIGTERM, SIGHUP}};
    for (auto [first, second] : pairs) {
        RunningProgram program(Demo({"--headless", "--stats"}), kDataDir);
        ASSERT_TRUE(program.WaitUntilHandling(first) && program.WaitUntilHandling(second));
        program.Signal(first);
        // Sent together, two signals may be delivered in either order, or as one when they are the same.
        ASSERT_TRUE(program.WaitUntilDelivered(first));
        program.Signal(second);
        Outcome o = program.Finish(60);
        EXPECT_EQ(o.signal, second) << first << " then " << second << ": " << o.out;
        EXPECT_EQ(o.out, "") << "nothing after the second signal";
    }
}

TEST(EdgesRun, ControlCharactersInWhatTheLauncherQuotesAreShownEscaped) {
    Outcome o = RunProgram(Demo({"--keys", "1:\x1b[2J"}), kDataDir);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.err.find("unknown key name '\\x1B[2J'"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find('\x1b'), std::string::npos) << "a raw escape reached the terminal";
}

// A program of its own may ask for the adapter, make a bare device and open its window in any order,
// on a display and headless (once the adapter query's context and SDL's clashed: BadAccess).
TEST(EdgesRun, FirstCallsInAnyOrderWorkOnADisplayAndHeadless) {
    const char* orders[] = {"adapter-window-device", "window-adapter-device", "device-adapter-window"};
    for (const char* order : orders) {
        Outcome headless = RunProgram({STARTUP_ORDER, order}, kDataDir, 60, kNoDisplay);
        EXPECT_EQ(headless.exitCode, 0) << order << "\n" << headless.err;
        EXPECT_EQ(Stat(headless.out, "frames"), "5") << order;
        EXPECT_EQ(Stat(headless.out, "headless"), "1") << order;
        EXPECT_EQ(Stat(headless.out, "live objects"), "0") << order;
    }
    if (kXvfbRun.empty()) GTEST_SKIP() << "xvfb-run is not installed: the display case is not run";
    for (const char* order : orders) {
        Outcome o = RunProgram({kXvfbRun, "-a", STARTUP_ORDER, order}, kDataDir, 60);
        EXPECT_EQ(o.exitCode, 0) << order << "\n" << o.err;
        EXPECT_EQ(Stat(o.out, "frames"), "5") << order;
        EXPECT_EQ(Stat(o.out, "headless"), "0") << order << ": on the virtual display";
        EXPECT_EQ(Stat(o.out, "live objects"), "0") << order;
        EXPECT_TRUE(std::regex_match(Stat(o.out, "title"), std::regex(".+ VRAM: [0-9]+ MB"))) << o.out;
        EXPECT_EQ(o.err.find("BadAccess"), std::string::npos) << o.err;
        // The sync interval reaches the window system, which waits or says why it cannot; 0 is back
        // to presenting at once.
        if (Stat(o.out, "swap interval after interval 1") != "1") {
            EXPECT_NE(Stat(o.out, "swap refusal").find("Present: SyncInterval 1: the window system cannot wait"),
                      std::string::npos)
                << o.out;
        }
        EXPECT_EQ(Stat(o.out, "swap interval after interval 0"), "0") << o.out;
        // Xvfb renders with llvmpipe, whose renderer query reports the machine's memory as its video
        // memory (unified): the title carries that figure, not 0.
        std::smatch m;
        std::string title = Stat(o.out, "title");
        if (title.rfind("llvmpipe", 0) == 0 && std::regex_search(title, m, std::regex("VRAM: ([0-9]+) MB"))) {
            unsigned long long mebibytes =
                (unsigned long long)sysconf(_SC_PHYS_PAGES) * (unsigned long long)sysconf(_SC_PAGESIZE) >> 20;
            EXPECT_EQ(m[1], std::to_string(mebibytes)) << order;
        }
    }
}

}  // namespace
