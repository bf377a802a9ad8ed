// Whole runs with a broken file among the data: under PLATFORM_DEBUG=1 the program prints one line that
// names the file and what is wrong with it, everything else it prints stays as it was, and it still runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

#include "tests/app/run_program.h"

namespace {

using apptest::Outcome;
using apptest::RunProgram;
using apptest::TemporaryDirectory;
namespace fs = std::filesystem;

const std::string kDemo = std::string(BINARY_DIR) + "/bin/demo";
const std::string kDataDir = std::string(SOURCE_DIR) + "/data";

Outcome RunDemo(const std::string& directory, bool debug) {
    // The variable is set or removed explicitly, whatever the test's own environment holds.
    std::vector<std::string> argv = {ENV_PROGRAM};
    if (debug)
        argv.push_back("PLATFORM_DEBUG=1");
    else
        argv.insert(argv.end(), {"-u", "PLATFORM_DEBUG"});
    argv.insert(argv.end(), {kDemo, "--headless", "--frames", "3", "--stats"});
    return RunProgram(argv, directory);
}

std::string Stat(const std::string& out, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("(^|\n)" + name + ": ([^\n]*)"))) return "";
    return m[2];
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void Truncate(const fs::path& file, double keep) {
    const auto size = fs::file_size(file);
    fs::resize_file(file, std::uintmax_t(double(size) * keep));
}

struct BrokenData {
    const char* name;
    std::function<void(const fs::path&)> breakIt;
    std::string line;  // what PLATFORM_DEBUG=1 adds to standard error, as a regular expression
};

class DiagnosticsRun : public testing::TestWithParam<BrokenData> {};

// The reasons of a debug run, and the rest of its standard error.
void Split(const std::string& err, std::vector<std::string>& reasons, std::vector<std::string>& rest) {
    for (const std::string& line : Lines(err)) (line.rfind("platform: ", 0) == 0 ? reasons : rest).push_back(line);
}

TEST_P(DiagnosticsRun, OneLineNamesTheFileAndNothingElseChanges) {
    TemporaryDirectory dir("diagnostics-run");
    for (const auto& entry : fs::directory_iterator(kDataDir))
        fs::copy_file(entry.path(), dir.path() / entry.path().filename());
    // The intact data's own reasons (the system asks for an adjacency it does not keep) are the baseline.
    Outcome intact = RunDemo(dir.path(), true);
    GetParam().breakIt(fs::path(dir.path()));
    Outcome quiet = RunDemo(dir.path(), false);
    Outcome told = RunDemo(dir.path(), true);
    for (const Outcome* o : {&intact, &quiet, &told}) {
        EXPECT_EQ(o->exitCode, 0) << o->err;
        EXPECT_EQ(Stat(o->out, "frames"), "3") << "the program still presents its frames\n" << o->out;
        EXPECT_EQ(Stat(o->out, "live objects"), "0") << o->out;
    }
    std::vector<std::string> baseline, reasons, rest, ignored;
    Split(intact.err, baseline, ignored);
    Split(told.err, reasons, rest);
    std::vector<std::string> added;
    for (const std::string& line : reasons) {
        auto known = std::find(baseline.begin(), baseline.end(), line);
        if (known != baseline.end())
            baseline.erase(known);
        else
            added.push_back(line);
    }
    ASSERT_EQ(added.size(), 1u) << told.err;
    EXPECT_TRUE(std::regex_match(added[0], std::regex(GetParam().line))) << added[0];
    EXPECT_EQ(rest, Lines(quiet.err)) << "the system's own output changed";
    EXPECT_EQ(quiet.err.find("platform: "), std::string::npos) << quiet.err;
}

INSTANTIATE_TEST_SUITE_P(
    Demo, DiagnosticsRun,
    testing::Values(
        BrokenData{"missing_texture", [](const fs::path& d) { fs::remove(d / "floor.png"); },
                   "platform: D3DX10CreateShaderResourceViewFromFileA: cannot open 'floor\\.png': No such file or "
                   "directory \\(D3D10_ERROR_FILE_NOT_FOUND\\)"},
        BrokenData{"truncated_mesh", [](const fs::path& d) { Truncate(d / "teapot.x", 0.5); },
                   "platform: D3DXLoadMeshFromXA: teapot\\.x: line [0-9]+, column [0-9]+ \\(the end of the file\\): "
                   ".+ \\(D3DXERR_INVALIDDATA\\)"}),
    [](const testing::TestParamInfo<BrokenData>& info) { return std::string(info.param.name); });

}  // namespace
