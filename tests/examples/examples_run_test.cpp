// The example programs, run headless from the folder that holds their files, as a newcomer would run
// them: each must draw its golden picture, exit with 0 and leave no live object behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/app/run_program.h"
#include "tests/support/image.h"

namespace {

using apptest::Outcome;
using apptest::RunProgram;
using apptest::TemporaryDirectory;

// As for the demonstration's goldens: exact on the goldens' renderer, loose elsewhere.
constexpr unsigned kTolerance = 24;
constexpr double kPixelsOverFraction = 0.005;

struct ExampleCase {
    const char* name;  // the golden's name
    const char* program;
    std::vector<std::string> options;
};

std::string Stat(const std::string& out, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("(^|\n)" + name + ": ([^\n]*)"))) return "";
    return m[2];
}

class ExamplePictures : public testing::TestWithParam<ExampleCase> {};

TEST_P(ExamplePictures, MatchTheGoldenImage) {
    const ExampleCase& c = GetParam();
    TemporaryDirectory shots(std::string("example-") + c.name);
    const std::string shot = shots.path() + "/shot.png";
    std::vector<std::string> argv{c.program, "--headless", "--clock", "0", "--screenshot", shot, "--stats"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    // The program's own folder: the build puts each example's files beside it.
    const std::string folder = std::filesystem::path(c.program).parent_path().string();
    Outcome o = RunProgram(argv, folder, 60, {{"PLATFORM_GL_ERRORS", "1"}});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(Stat(o.out, "live objects"), "0") << o.out;
    EXPECT_EQ(o.err.find("GL error:"), std::string::npos) << o.err;
    testsupport::Image image;
    ASSERT_TRUE(testsupport::LoadPng(shot, image)) << o.err;
    std::size_t allowed = std::size_t(image.width * image.height * kPixelsOverFraction);
    EXPECT_EQ(testsupport::CheckGolden(c.name, image, kTolerance, allowed), "");
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ExamplePictures,
    testing::Values(ExampleCase{"example_triangle", TRIANGLE, {"--frames", "2"}},
                    ExampleCase{"example_mesh", MESH, {"--frames", "2"}},
                    // Eight presses left and three up: the camera has moved round and over the cube.
                    ExampleCase{"example_mesh_orbited", MESH, {"--frames", "3", "--keys", "1:LEFT*8,1:UP*3"}},
                    ExampleCase{"example_text_and_sprite", TEXT_AND_SPRITE, {"--frames", "2"}}),
    [](const testing::TestParamInfo<ExampleCase>& info) { return std::string(info.param.name); });

TEST(ExampleRun, AMissingEffectFileEndsTheProgramWithTheCompilersMessage) {
    TemporaryDirectory empty("example-empty");
    Outcome o = RunProgram({TRIANGLE, "--headless", "--frames", "2"}, empty.path(), 60);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_NE(o.err.find("triangle.fx"), std::string::npos) << o.err;
}

}  // namespace
