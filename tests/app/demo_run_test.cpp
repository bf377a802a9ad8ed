// Whole runs of the built program through the launcher's options.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "tests/app/run_program.h"
#include "tests/support/image.h"

namespace {

using apptest::Outcome;
using apptest::RunProgram;
using apptest::TemporaryDirectory;

// The child changes to the run's directory before it executes this path, so a relative BINARY_DIR
// would be looked up from there and not from where the test was started.
const std::string kDemo = std::string(BINARY_DIR) + "/bin/demo";
const std::string kDataDir = std::string(SOURCE_DIR) + "/data";

// Takes the options by value so that the program's path can be put in front of them:
// RunningProgram executes the first element as it stands, without a search of PATH.
std::vector<std::string> Demo(std::vector<std::string> options) {
    options.insert(options.begin(), kDemo);
    return options;
}

// The defaults mark a file that could not be read: a width of 0 and a colour type of -1 match no
// expectation here, so a missing screenshot fails the test by itself.
struct PngHeader {
    unsigned width = 0;
    unsigned height = 0;
    int bitDepth = 0;
    int colourType = -1;  // 2: RGB, 6: RGBA
};

// The image header of a PNG file, read from its bytes.
PngHeader ReadPngHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Enough to reach the colour type: 8 bytes of signature, 4 of chunk length, 4 of chunk name, 4
    // of width, 4 of height, then one each for bit depth and colour type make 26.
    unsigned char bytes[26] = {};
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    PngHeader header;
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A read that comes up short sets the stream's fail state, so a missing file and one under 26
    // bytes both end here with the default header.
    if (!in || !std::equal(signature, signature + 8, bytes) || std::string(bytes + 12, bytes + 16) != "IHDR") {
        return header;
    }
    auto big = [&](int at) {
        // PNG stores numbers with the highest byte first: 00 00 03 10 is 3 * 256 + 16 = 784. The
        // first byte is made unsigned before the shift, since as an int a value from 0x80 up would
        // run into the sign bit.
        return unsigned(bytes[at]) << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
    };
    header.width = big(16);
    header.height = big(20);
    header.bitDepth = bytes[24];
    header.colourType = bytes[25];
    return header;
}

// The value of "name: value" in the statistics, or "" when the line is missing.
std::string Stat(const std::string& out, const std::string& name) {
    std::smatch m;
    // The match must begin at the start of a line, so asking for "ms median" does not find the
    // line "cpu ms median: 1.5". The name goes into the pattern unescaped, so a character such as
    // a dot or a bracket in it would act as an operator. Group 2 holds the value.
    if (!std::regex_search(out, m, std::regex("(^|\n)" + name + ": ([^\n]*)"))) return "";
    return m[2];
}

void ExpectCleanEnd(const Outcome& o) {
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(Stat(o.out, "live objects"), "0") << o.out;
}

TEST(DemoRun, HeadlessRunWritesAnRgbScreenshotOfTheClientAreaAndReleasesEverything) {
    TemporaryDirectory dir("headless-run");
    std::string shot = dir.path() + "/out.png";
    Outcome o = RunProgram(Demo({"--headless", "--frames", "5", "--screenshot", shot, "--stats"}), kDataDir);
    ExpectCleanEnd(o);
    EXPECT_EQ(Stat(o.out, "frames"), "5");
    PngHeader png = ReadPngHeader(shot);
    EXPECT_EQ(png.width, 784u);
    EXPECT_EQ(png.height, 561u);
    EXPECT_EQ(png.colourType, 2) << "RGB without alpha";
    EXPECT_EQ(png.bitDepth, 8);
    for (const char* line : {"fps", "frame ms median", "frame ms p95"}) {
        EXPECT_TRUE(std::regex_match(Stat(o.out, line), std::regex("[0-9]+\\.[0-9]+"))) << line << "\n" << o.out;
    }
    EXPECT_TRUE(std::regex_match(Stat(o.out, "title"), std::regex(".+ VRAM: [0-9]+ MB"))) << o.out;
}

// Each frame's row: its work starts after the previous frame's present, and it is done after its own
// present, never before the previous frame was done; the warm-up is left out of the statistics only
// when the run is longer than it.
TEST(DemoRun, StatsCsvHasARowPerFrameDoneAfterItsPresentAndStatsLeaveOutTheWarmUp) {
    TemporaryDirectory dir("stats-csv");
    const std::string csv = dir.path() + "/frames.csv";
    Outcome o =
        RunProgram(Demo({"--headless", "--frames", "14", "--warmup", "4", "--stats", "--stats-csv", csv}), kDataDir);
    ExpectCleanEnd(o);
    EXPECT_EQ(Stat(o.out, "warm-up frames left out"), "4") << o.out;
    EXPECT_TRUE(std::regex_match(Stat(o.out, "cpu ms median"), std::regex("[0-9]+\\.[0-9]+"))) << o.out;
    std::ifstream in(csv);
    std::string line;
    ASSERT_TRUE(std::getline(in, line)) << csv;
    EXPECT_EQ(line, "frame,start ms,cpu ms,done ms");
    int rows = 0;
    // Values of -1 let the first row pass its comparisons with a row before it. They also show
    // after the loop whether any row was read, as previousStart is then no longer negative.
    double previousStart = -1, previousPresent = -1, previousDone = -1;
    while (std::getline(in, line)) {
        ++rows;
        int frame = 0;
        double start = 0, cpu = 0, done = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%d,%lf,%lf,%lf", &frame, &start, &cpu, &done), 4) << line;
        EXPECT_EQ(frame, rows);
        // previousPresent adds two rounded values and start is a third, each off by at most
        // 0.0005, so the sides can miss each other by 0.0015; 0.002 covers that.
        EXPECT_GE(start, previousPresent - 0.002) << line;  // each value rounded to 0.001
        EXPECT_GE(cpu, 0) << line;
        EXPECT_GE(done, start + cpu - 0.002) << line << ": done before its present";
        // No allowance is needed here: two single values rounded the same way keep their order.
        EXPECT_GE(done, previousDone) << line;
        previousStart = start;
        previousPresent = start + cpu;
        previousDone = done;
    }
    EXPECT_EQ(rows, 14);
    EXPECT_GE(previousStart, 0);

    Outcome shortRun = RunProgram(Demo({"--headless", "--frames", "3", "--stats"}), kDataDir);
    ExpectCleanEnd(shortRun);
    EXPECT_EQ(Stat(shortRun.out, "warm-up frames left out"), "0") << shortRun.out;

    // A file that fails on writing loses the rows: said, and the exit code is 1.
    Outcome full = RunProgram(Demo({"--headless", "--frames", "2", "--stats-csv", "/dev/full"}), kDataDir);
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_NE(full.err.find("stats-csv: cannot write /dev/full"), std::string::npos) << full.err;
}

// The start-up trace names every phase once, in the order the program starts, each ending later than
// the one before, and ends with the first present; the statistics give the same total.
TEST(DemoRun, StartupTraceNamesEveryPhaseInOrderUpToTheFirstPresent) {
    Outcome o =
        RunProgram(Demo({"--headless", "--frames", "3", "--stats"}), kDataDir, 120, {{"PLATFORM_TRACE_STARTUP", "1"}});
    ExpectCleanEnd(o);
    const std::vector<std::string> phases = {"GL context",
                                             "GL renderers of the adapters",
                                             "device and swap chain",
                                             "font",
                                             "effect Shader.fx",
                                             "mesh room.x",
                                             "image floor.png",
                                             "mesh teapot.x",
                                             "first present"};
    // Offset in the error text just after the last phase found. Each search begins there, so a
    // phase printed too early is not found and the order is checked along with the names.
    std::size_t from = 0;
    double previousAt = 0, at = 0;
    for (const std::string& phase : phases) {
        std::smatch m;
        // The match keeps iterators into the string it searched, so the remainder needs a name and
        // must outlive the reading of m[1].
        const std::string rest = o.err.substr(from);
        ASSERT_TRUE(
            std::regex_search(rest, m, std::regex("startup: " + phase + "[^:\n]*: [0-9.]+ ms \\(at ([0-9.]+) ms\\)")))
            << phase << " missing or out of order in\n"
            << o.err;
        at = std::stod(m[1]);
        EXPECT_GE(at, previousAt) << phase;
        previousAt = at;
        from += std::size_t(m.position(0) + m.length(0));
    }
    EXPECT_EQ(o.err.find("startup:", from), std::string::npos) << "traced after the first present:\n" << o.err;
    EXPECT_NEAR(std::stod(Stat(o.out, "start-up ms to first present")), at, 1.0) << o.out;
}

TEST(DemoRun, ClockMakesRunsRepeatableAndDrivesTheFrameRate) {
    TemporaryDirectory dir("clock");
    // Uses EXPECT and not ASSERT, because a fatal assertion returns without a value and this
    // lambda returns an image.
    auto shoot = [&](const std::string& clock, const std::string& name) {
        std::string shot = dir.path() + "/" + name;
        Outcome o = RunProgram(Demo({"--headless", "--frames", "4", "--clock", clock, "--screenshot", shot}), kDataDir);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        testsupport::Image image;
        EXPECT_TRUE(testsupport::LoadPng(shot, image)) << clock;
        return image;
    };
    testsupport::Image first = shoot("1000:16", "first.png");
    testsupport::Image again = shoot("1000:16", "again.png");
    testsupport::Comparison same = testsupport::Compare(again, first, 0);
    EXPECT_TRUE(same.sameSize);
    EXPECT_EQ(same.pixelsOver, 0u) << "two runs on the same clock differ";
    // Time standing still never completes a frame-rate window; a second per frame completes one each frame.
    testsupport::Image still = shoot("0:0", "still.png");
    testsupport::Image fast = shoot("0:1000", "fast.png");
    // Only the number after the colon differs between the two runs, so a differing pixel comes
    // from the clock.
    EXPECT_GT(testsupport::Compare(still, fast, 0).pixelsOver, 0u) << "the clock does not reach the frame rate";
}

TEST(DemoRun, ScriptedSizesReachTheSwapChain) {
    struct Case {
        const char* script;
        unsigned width, height;
    };
    const Case cases[] = {
        {"2:400x300", 400, 300},
        {"1:400x300,2:0x0,4:640x480", 640, 480},  // minimised in between, restored to a new size
        {"0:0x0,3:784x561", 784, 561},
    };
    for (const Case& c : cases) {
        TemporaryDirectory dir("resize");
        std::string shot = dir.path() + "/out.png";
        // Six frames let the latest scripted change, at 4, take effect before the run ends; the
        // size expected is the last one that is not 0x0.
        Outcome o = RunProgram(
            Demo({"--headless", "--frames", "6", "--resize", c.script, "--screenshot", shot, "--stats"}), kDataDir);
        ExpectCleanEnd(o);
        PngHeader png = ReadPngHeader(shot);
        EXPECT_EQ(png.width, c.width) << c.script;
        EXPECT_EQ(png.height, c.height) << c.script;
    }
}

TEST(DemoRun, AltF4ClosesTheWindowTheNormalWay) {
    // The limit of 100 frames is far off, so a count of 3 shows that the keys ended the run.
    Outcome o = RunProgram(Demo({"--headless", "--frames", "100", "--keys", "3:LEFT*2,3:ALT+F4", "--stats"}), kDataDir);
    ExpectCleanEnd(o);
    EXPECT_EQ(Stat(o.out, "frames"), "3") << "the keys come after three frames and close before a fourth";
}

TEST(DemoRun, TerminationSignalClosesTheWindowAndReleasesEverything) {
    for (int signal : {SIGTERM, SIGINT}) {
        apptest::RunningProgram program(Demo({"--headless", "--stats"}), kDataDir);
        // Time for the program to install its handlers: a signal that arrives earlier has its
        // default effect, which ends the process without an exit code or statistics.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        program.Signal(signal);
        Outcome o = program.Finish(60);
        ExpectCleanEnd(o);
        EXPECT_FALSE(Stat(o.out, "frames").empty()) << "signal " << signal;
    }
}

TEST(DemoRun, WrongOptionsPrintUsageAndExitWithTwoBeforeAnythingStarts) {
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--frames", "0"},
        {"--frames"},
        {"--keys", "5:NOKEY"},
        {"--resize", "5:10"},
        {"--clock", "x"},
        {"extra"},
        {"--screenshot", "shot.jpg"},
        {"--resize", "2:8193x561"},  // beyond the device's largest texture
    };
    for (const auto& args : cases) {
        TemporaryDirectory dir("usage");
        std::vector<std::string> argv = args;
        // A valid screenshot option and --stats follow each wrong one, so a program that went on
        // regardless would leave a file or some output behind. For the bare --frames they also
        // stand where its value should be.
        argv.insert(argv.end(), {"--screenshot=out.png", "--stats"});
        Outcome o = RunProgram(Demo(argv), dir.path());
        EXPECT_EQ(o.exitCode, 2) << args[0];
        EXPECT_NE(o.err.find("Usage:"), std::string::npos) << args[0];
        EXPECT_EQ(o.out, "") << args[0] << ": nothing ran, so no statistics";
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "/out.png")) << args[0];
    }
}

TEST(DemoRun, HelpPrintsUsageAndExitsWithZero) {
    Outcome o = RunProgram(Demo({"--help"}), kDataDir);
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_NE(o.out.find("Usage:"), std::string::npos);
    EXPECT_NE(o.out.find("--keys SCRIPT"), std::string::npos);
    EXPECT_EQ(o.err, "");
}

// A real window on a virtual X server, titled after adapter 0.
TEST(DemoRun, WindowOnAVirtualDisplayIsTitledAfterTheAdapter) {
    const std::string xvfbRun = XVFB_RUN;
    if (xvfbRun.empty()) GTEST_SKIP() << "xvfb-run is not installed";
    TemporaryDirectory dir("xvfb");
    std::string shot = dir.path() + "/out.png";
    Outcome o = RunProgram({xvfbRun, "-a", kDemo, "--frames", "30", "--screenshot", shot, "--stats"}, kDataDir);
    ExpectCleanEnd(o);
    EXPECT_EQ(Stat(o.out, "frames"), "30");
    std::string title = Stat(o.out, "title");
    EXPECT_TRUE(std::regex_match(title, std::regex(".+ VRAM: [0-9]+ MB"))) << o.out;
    // rfind from position 0 can match only at the start, so npos means the title does not begin
    // with this text.
    EXPECT_EQ(title.rfind("No adapter", 0), std::string::npos) << title;
    PngHeader png = ReadPngHeader(shot);
    EXPECT_EQ(png.width, 784u) << "no window manager reports a frame: the usual one";
    EXPECT_EQ(png.height, 561u);
}

}  // namespace
