// Whole runs of fxcheck and xinfo on hostile files, each in a child limited to 1 GB of address space:
// every run ends by itself, in time, with its clear line. Before the reads were bounded, /dev/zero
// grew such a run past the limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/hostile/hostile_files.h"

namespace {

using hostiletest::NotRegularLine;

struct ToolOutcome {
    int exitCode = -1;  // -1: killed, timed out or ended by a signal
    std::string out;
};

// AddressSanitizer reserves terabytes of address space for its shadow memory: a sanitizer build runs
// its children without the limit (and catches an overrun by itself).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLimitAddressSpace = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLimitAddressSpace = false;
#else
constexpr bool kLimitAddressSpace = true;
#endif
#else
constexpr bool kLimitAddressSpace = true;
#endif

// Runs build/tools/<tool> on `file` with RLIMIT_AS of 1 GB. llvmpipe reserves much address space per
// render thread, so the child gets two.
ToolOutcome RunLimited(const std::string& tool, const std::string& file, const hostiletest::Scratch& scratch) {
    std::string program = std::string(BINARY_DIR) + "/tools/" + tool;
    std::string outPath = scratch.Path(tool + ".out");
    pid_t pid = fork();
    if (pid == 0) {
        rlimit limit{rlim_t(1) << 30, rlim_t(1) << 30};
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(127);
        if (kLimitAddressSpace && setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
        setenv("LP_NUM_THREADS", "2", 1);
        execl(program.c_str(), program.c_str(), file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ToolOutcome run;
    if (pid < 0) return run;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    std::ifstream in(outPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    run.out = text.str();
    return run;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ToolRun, FxcheckRefusesAnEffectOrIncludeThatIsNoRegularFileUnderOneGigabyte) {
    hostiletest::Scratch scratch;
    // The limit leaves room for a real effect: the refusals below are not the limit's doing.
    ToolOutcome control = RunLimited("fxcheck", std::string(SOURCE_DIR) + "/data/Shader.fx", scratch);
    ASSERT_EQ(control.exitCode, 0) << control.out;
    for (const std::string& path : scratch.NotRegular()) {
        ToolOutcome run = RunLimited("fxcheck", path, scratch);
        EXPECT_EQ(run.exitCode, 1) << path << "\n" << run.out;
        EXPECT_TRUE(Contains(run.out, path + ": error: " + NotRegularLine(path) + "\n")) << run.out;

        std::string main = scratch.Write("main.fx", "#include \"" + path + "\"\n");
        run = RunLimited("fxcheck", main, scratch);
        EXPECT_EQ(run.exitCode, 1) << path << "\n" << run.out;
        EXPECT_TRUE(Contains(run.out, main + "(1,1): error: " + NotRegularLine(path) + "\n")) << run.out;
    }
}

TEST(ToolRun, XinfoRefusesAnXFileThatIsNoRegularFileUnderOneGigabyte) {
    hostiletest::Scratch scratch;
    ToolOutcome control = RunLimited("xinfo", std::string(SOURCE_DIR) + "/data/room.x", scratch);
    ASSERT_EQ(control.exitCode, 0) << control.out;
    for (const std::string& path : scratch.NotRegular()) {
        ToolOutcome run = RunLimited("xinfo", path, scratch);
        EXPECT_EQ(run.exitCode, 1) << path << "\n" << run.out;
        EXPECT_TRUE(Contains(run.out, path + ": error: " + NotRegularLine(path) + "\n")) << run.out;
    }
}

TEST(ToolRun, XinfoRefusesACompressedBombUnderOneGigabyte) {
    hostiletest::Scratch scratch;
    // 1.6 MB whose blocks would inflate to 1.3 GB, past the limit, were they inflated.
    std::string bomb = scratch.Write("bomb.x", hostiletest::CompressedXBomb(1000, 20000));
    ToolOutcome run = RunLimited("xinfo", bomb, scratch);
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_TRUE(
        Contains(run.out, bomb + ": error: compressed blocks inflate past the 1000 bytes the header declares\n"))
        << run.out;
}

}  // namespace
