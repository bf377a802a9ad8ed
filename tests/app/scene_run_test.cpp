// Whole runs of the demonstration with its data: pictures against golden images, start-up failures,
// missing meshes, the release order and a storm of resizes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/app/run_program.h"
#include "tests/support/image.h"

namespace {

using apptest::Outcome;
using apptest::RunProgram;
using apptest::TemporaryDirectory;
namespace fs = std::filesystem;

const std::string kDemo = std::string(BINARY_DIR) + "/bin/demo";
const std::string kDataDir = std::string(SOURCE_DIR) + "/data";
// A fixed uptime far from zero, so the object stands at an angle of its own.
const std::string kClock = "5400000:16";

// Pixels of llvmpipe's rendering are repeatable; the tolerance absorbs rounding in other drivers' filtering.
constexpr unsigned kTolerance = 24;
constexpr double kPixelsOverFraction = 0.005;

std::vector<std::string> Demo(std::vector<std::string> options, bool traceReleases = false) {
    options.insert(options.begin(), kDemo);
    options.insert(options.begin(), "PLATFORM_GL_ERRORS=1");
    if (traceReleases) options.insert(options.begin(), "PLATFORM_TRACE_RELEASES=1");
    options.insert(options.begin(), ENV_PROGRAM);
    return options;
}

std::string Stat(const std::string& out, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(out, m, std::regex("(^|\n)" + name + ": ([^\n]*)"))) return "";
    return m[2];
}

void ExpectNoGlError(const Outcome& o) { EXPECT_EQ(o.err.find("GL error:"), std::string::npos) << o.err; }

// Copies data/ into a fresh directory, leaving out the named files.
void CopyDataWithout(const std::string& to, const std::vector<std::string>& leaveOut) {
    for (const auto& entry : fs::directory_iterator(kDataDir)) {
        std::string name = entry.path().filename().string();
        if (std::find(leaveOut.begin(), leaveOut.end(), name) != leaveOut.end()) continue;
        fs::copy_file(entry.path(), fs::path(to) / name);
    }
}

testsupport::Image Shoot(const std::vector<std::string>& options, const std::string& directory, Outcome* outcome) {
    TemporaryDirectory dir("scene-shot");
    std::string shot = dir.path() + "/shot.png";
    std::vector<std::string> args = {"--headless", "--clock", kClock, "--screenshot", shot, "--stats"};
    args.insert(args.end(), options.begin(), options.end());
    *outcome = RunProgram(Demo(args), directory);
    testsupport::Image image;
    EXPECT_TRUE(testsupport::LoadPng(shot, image)) << outcome->err;
    return image;
}

struct GoldenCase {
    const char* name;
    std::vector<std::string> options;
};

class ScenePictures : public testing::TestWithParam<GoldenCase> {};

TEST_P(ScenePictures, MatchTheGoldenImage) {
    Outcome o;
    testsupport::Image image = Shoot(GetParam().options, kDataDir, &o);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(Stat(o.out, "live objects"), "0");
    ExpectNoGlError(o);
    std::size_t allowed = std::size_t(image.width * image.height * kPixelsOverFraction);
    std::string failure = testsupport::CheckGolden(GetParam().name, image, kTolerance, allowed);
    EXPECT_EQ(failure, "");
    // The text and the object are held on their own, so that a wrong digit or a dark face of the
    // reflection cannot hide inside the whole picture's budget on a loose renderer.
    testsupport::Image golden;
    ASSERT_TRUE(testsupport::LoadPng(std::string(SOURCE_DIR) + "/tests/golden/" + GetParam().name + ".png", golden));
    ASSERT_EQ(golden.width, image.width);
    const bool exact = testsupport::OnGoldenRenderer();
    struct Region {
        const char* name;
        unsigned x, y, w, h;
        std::size_t loosePixels;
    };
    const unsigned cx = image.width / 2, cy = image.height / 2;
    const Region regions[] = {{"text", 0, 0, 340, 75, 10}, {"object", cx - 110, cy - 100, 220, 170, 40}};
    for (const Region& r : regions) {
        testsupport::Comparison c = testsupport::Compare(testsupport::Crop(image, r.x, r.y, r.w, r.h),
                                                         testsupport::Crop(golden, r.x, r.y, r.w, r.h),
                                                         exact ? testsupport::kExactLevels : kTolerance);
        EXPECT_LE(c.pixelsOver, exact ? 0u : r.loosePixels)
            << r.name << " region differs (" << (exact ? "the goldens' renderer: exact" : "another renderer: loose")
            << "), largest difference " << c.maxDifference;
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, ScenePictures,
                         testing::Values(  // The first frame: the frame-rate line still reads "FPS 0 ".
                             GoldenCase{"demo_first_frame", {"--frames", "1"}},
                             GoldenCase{"demo_startup", {"--frames", "3"}},
                             // Yaw down to about 0.1 and pitch to about 0.3: the camera swings left and lower.
                             GoldenCase{"demo_after_keys", {"--frames", "3", "--keys", "1:LEFT*8,1:UP*10"}},
                             // Wider than tall: the picture stretches, as the projection keeps its aspect of 1.
                             GoldenCase{"demo_after_resize", {"--frames", "3", "--resize", "1:640x300"}}),
                         [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

TEST(SceneRun, ArrowKeysTurnTheCamera) {
    Outcome still, turned;
    testsupport::Image a = Shoot({"--frames", "3"}, kDataDir, &still);
    testsupport::Image b = Shoot({"--frames", "3", "--keys", "1:RIGHT*4"}, kDataDir, &turned);
    // Alt+arrow arrives as a system key and must not move anything.
    Outcome alt;
    testsupport::Image c = Shoot({"--frames", "3", "--keys", "1:ALT+RIGHT*4"}, kDataDir, &alt);
    EXPECT_GT(testsupport::Compare(a, b, kTolerance).pixelsOver, a.width * a.height / 10);
    EXPECT_EQ(testsupport::Compare(a, c, 0).pixelsOver, 0u);
}

TEST(SceneRun, WithoutTheEffectFileTheProgramSaysEffectErrorAndEndsBeforeTheLoop) {
    TemporaryDirectory dir("no-effect");
    CopyDataWithout(dir.path(), {"Shader.fx"});
    Outcome o = RunProgram(Demo({"--headless", "--frames", "5", "--stats"}, true), dir.path());
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(Stat(o.out, "frames"), "0") << "the loop never ran";
    std::size_t box = o.err.find("Error: Effect Error");
    ASSERT_NE(box, std::string::npos) << o.err;
    // The GraphicsDevice gives its interfaces back before the box is shown. The font is not released on
    // this path, and its reference keeps the device object itself alive.
    std::size_t swapChain = o.err.find("released IDXGISwapChain");
    ASSERT_NE(swapChain, std::string::npos) << o.err;
    EXPECT_LT(swapChain, box);
    EXPECT_EQ(o.err.find("released ID3DX10Font"), std::string::npos);
    ExpectNoGlError(o);
}

TEST(SceneRun, ABrokenEffectFileShowsTheCompilerTextThenEffectError) {
    TemporaryDirectory dir("broken-effect");
    CopyDataWithout(dir.path(), {"Shader.fx"});
    std::ifstream in(kDataDir + "/Shader.fx");
    std::stringstream source;
    source << in.rdbuf();
    std::string text = source.str();
    // An undeclared name inside the mirror pass's pixel shader.
    std::string broken = std::regex_replace(text, std::regex("float3 normal = normalize\\(input.normal\\);"),
                                            "float3 normal = normalize(input.nromal);");
    ASSERT_NE(broken, text);
    std::ofstream(dir.path() + "/Shader.fx") << broken;
    Outcome o = RunProgram(Demo({"--headless", "--frames", "5", "--stats"}), dir.path());
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(Stat(o.out, "frames"), "0");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(o.err, m, std::regex("Error: [^\n]*Shader\\.fx\\(([0-9]+),[0-9]+\\): error: ")))
        << o.err;
    std::size_t effectError = o.err.find("Error: Effect Error");
    ASSERT_NE(effectError, std::string::npos);
    EXPECT_LT(std::size_t(m.position(0)), effectError) << "the compiler's text comes first";
    // The message names the line of the mistake in the file itself.
    std::size_t at = broken.find("input.nromal");
    int line = int(std::count(broken.begin(), broken.begin() + long(at), '\n')) + 1;
    EXPECT_EQ(std::stoi(m[1]), line);
}

TEST(SceneRun, AMissingMeshDoesNotStopTheProgram) {
    Outcome full;
    testsupport::Image everything = Shoot({"--frames", "3"}, kDataDir, &full);
    for (const char* missing : {"room.x", "teapot.x"}) {
        TemporaryDirectory dir("missing-mesh");
        CopyDataWithout(dir.path(), {missing});
        Outcome o;
        testsupport::Image image = Shoot({"--frames", "3"}, dir.path(), &o);
        EXPECT_EQ(o.exitCode, 0) << missing;
        EXPECT_EQ(Stat(o.out, "frames"), "3") << missing;
        EXPECT_EQ(Stat(o.out, "live objects"), "0") << missing;
        ExpectNoGlError(o);
        EXPECT_GT(testsupport::Compare(image, everything, kTolerance).pixelsOver, 1000u)
            << missing << " is still drawn";
    }
}

// With neither mesh there is nothing to draw but the frame itself: the back buffer cleared to blue and
// the overlay's text inside its rectangles (10..500 x 10..200).
TEST(SceneRun, WithoutBothMeshesTheFrameIsTheBlueClearAndTheText) {
    TemporaryDirectory dir("no-meshes");
    CopyDataWithout(dir.path(), {"room.x", "teapot.x"});
    Outcome o;
    testsupport::Image image = Shoot({"--frames", "5"}, dir.path(), &o);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    ASSERT_EQ(image.width, 784u);
    ASSERT_EQ(image.height, 561u);
    std::size_t notBlue = 0, text = 0;
    for (unsigned y = 0; y < image.height; ++y) {
        for (unsigned x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.At(x, y);
            const bool blue = p[0] == 0 && p[1] == 0 && p[2] == 255;
            if (x >= 10 && x < 500 && y >= 10 && y < 200)
                text += blue ? 0 : 1;
            else
                notBlue += blue ? 0 : 1;
        }
    }
    EXPECT_EQ(notBlue, 0u);
    EXPECT_GT(text, 500u) << "the three lines are drawn";
}

TEST(SceneRun, ShutdownReleasesEffectFontRoomObjectCubeTargetAndTheDeviceLast) {
    Outcome o = RunProgram(Demo({"--headless", "--frames", "2", "--stats"}, true), kDataDir);
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(Stat(o.out, "live objects"), "0");
    std::vector<std::string> released;
    std::istringstream lines(o.err);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("released ", 0) == 0) released.push_back(line.substr(9));
    auto next = [&](const std::string& type, std::size_t from) {
        auto it = std::find(released.begin() + long(from), released.end(), type);
        return std::size_t(it - released.begin());
    };
    // The start-up objects that die at shutdown, in order: the effect, the font, the two meshes, then
    // the cube target's shader-resource view, and the device as the very last object.
    std::size_t effect = next("ID3D10Effect", 0);
    std::size_t font = next("ID3DX10Font", effect);
    std::size_t room = next("ID3DX10Mesh", font);
    std::size_t object = next("ID3DX10Mesh", room + 1);
    std::size_t cube = next("ID3D10ShaderResourceView", object);
    std::size_t device = next("ID3D10Device", cube);
    ASSERT_LT(device, released.size()) << o.err;
    EXPECT_EQ(device, released.size() - 1) << "the device is released last";
    // The two meshes tell apart by what they give back before their mesh object: the room the views of
    // its textured materials, the object none.
    auto views = [&](std::size_t from, std::size_t to) {
        return std::count(released.begin() + long(from), released.begin() + long(to), "ID3D10ShaderResourceView");
    };
    EXPECT_GT(views(font, room), 5) << "the room is released first, with its textures";
    EXPECT_EQ(views(room, object), 0) << "then the object, which has none";
}

TEST(SceneRun, AStormOfResizesDownToNothingAndBackLeavesNoErrorAndNoObject) {
    std::string script;
    const char* sizes[] = {"0x0", "320x200", "1x1", "784x561", "0x0", "1024x40", "40x700"};
    for (int frame = 1; frame <= 300; ++frame) {
        if (!script.empty()) script += ",";
        script += std::to_string(frame) + ":" + sizes[frame % 7];
    }
    script += ",301:200x150";
    Outcome o = RunProgram(Demo({"--headless", "--frames", "305", "--clock", kClock, "--resize", script, "--stats"}),
                           kDataDir, 300);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(Stat(o.out, "frames"), "305");
    EXPECT_EQ(Stat(o.out, "live objects"), "0");
    ExpectNoGlError(o);
}

}  // namespace
