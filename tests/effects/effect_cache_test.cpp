// The compiled-effect cache: a second build of the same effect skips the shader compiler and gives
// the same result; an entry that is corrupt, truncated, stale or another effect's is rebuilt; a
// folder that cannot be written only costs the time; GL program binaries come back for the driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/d3dx10/effect/compiler/builder.h"
#include "platform/d3dx10/effect/compiler/effect_cache.h"
#include "tests/effects/effect_fixture.h"

namespace {

using namespace platform::effect;
namespace fs = std::filesystem;

// Binary mode keeps every byte as it is on disk, which the size and byte edits below depend on. A
// path that cannot be opened gives an empty string, not an error.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole file, so a shortened entry keeps no tail of its old bytes. The temporary
// stream closes at the end of the statement, so the next build reads a finished file.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Removes what an earlier run left, since an old entry would turn the first, cold build into a
// hit. The folder itself is not created here. Two tests must not share a name, or one would delete
// the other's entries.
fs::path FreshFolder(const std::string& name) {
    fs::path dir = fs::path(BINARY_DIR) / "tests" / "effects" / "cache" / name;
    fs::remove_all(dir);
    return dir;
}

const std::string kShader = std::string(SOURCE_DIR) + "/data/Shader.fx";

// The cache folder is passed in the options, so each test works on its own entries. A failed build
// reports its diagnostics here, and the returned flag lets the caller stop with ASSERT_TRUE.
bool Build(const std::string& file, const fs::path& cache, BuiltEffect& out) {
    BuildOptions options;
    options.strict = true;
    options.cacheDirectory = cache.string();
    Diagnostics diagnostics;
    bool ok = BuildEffect(file, ReadText(file), options, diagnostics, out);
    EXPECT_TRUE(ok) << diagnostics.Text();
    return ok;
}

// The parts of a build that the cache stands in for.
void ExpectSameCompile(const BuiltEffect& a, const BuiltEffect& b) {
    // The size checks guard the indexing below. A failed ASSERT leaves only this helper, so the
    // calling test still runs on.
    ASSERT_EQ(a.passes.size(), b.passes.size());
    for (std::size_t t = 0; t < a.passes.size(); ++t) {
        ASSERT_EQ(a.passes[t].size(), b.passes[t].size());
        for (std::size_t p = 0; p < a.passes[t].size(); ++p) {
            EXPECT_EQ(a.passes[t][p].glsl, b.passes[t][p].glsl);
            EXPECT_EQ(a.passes[t][p].inputSignature, b.passes[t][p].inputSignature);
            EXPECT_EQ(a.passes[t][p].constantBuffers, b.passes[t][p].constantBuffers);
            // Textures are compared by their number alone, unlike the fields above.
            EXPECT_EQ(a.passes[t][p].textures.size(), b.passes[t][p].textures.size());
        }
    }
    EXPECT_EQ(a.offsets, b.offsets);
    EXPECT_EQ(a.buffers, b.buffers);
    ASSERT_EQ(a.types.size(), b.types.size());
    for (std::size_t v = 0; v < a.types.size(); ++v) {
        // The types are held through pointers, so their contents are compared and not the
        // addresses.
        EXPECT_EQ(a.types[v]->name, b.types[v]->name);
        EXPECT_EQ(a.types[v]->size, b.types[v]->size);
    }
}

// Uses EXPECT because an ASSERT cannot return from a function that has a result. With no match the
// path comes back empty; with several it is the last one visited.
fs::path OnlyEntry(const fs::path& dir, const std::string& extension) {
    fs::path found;
    int count = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().extension() == extension) {
            found = e.path();
            ++count;
        }
    }
    EXPECT_EQ(count, 1);
    return found;
}

TEST(EffectCache, ASecondBuildSkipsTheCompilerAndGivesTheSameResult) {
    auto dir = FreshFolder("reuse");
    // The counters run on from test to test within one process, so every check compares a snapshot
    // with an earlier one and never with a fixed total.
    auto before = EffectCacheStatistics();
    BuiltEffect cold, warm;
    ASSERT_TRUE(Build(kShader, dir, cold));
    auto afterCold = EffectCacheStatistics();
    EXPECT_EQ(afterCold.misses, before.misses + 1);
    EXPECT_EQ(afterCold.stored, before.stored + 1);
    ASSERT_TRUE(Build(kShader, dir, warm));
    auto afterWarm = EffectCacheStatistics();
    EXPECT_EQ(afterWarm.hits, afterCold.hits + 1);
    // A hit must not write the entry again.
    EXPECT_EQ(afterWarm.stored, afterCold.stored);
    ExpectSameCompile(cold, warm);
    // No temporary file is left beside the entry.
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().extension(), ".compiled") << e.path();
}

// One way to spoil an entry. The name serves as both test suffix and folder name, so it must be
// unique and hold only characters that GoogleTest allows in a test name. The function edits the
// file's bytes in place.
struct Damage {
    const char* name;
    std::function<void(std::string&)> apply;
};

class DamagedEntry : public testing::TestWithParam<Damage> {};

// Builds once to get a good entry, spoils it on disk and builds again. The second build has to
// reject the entry, compile, and store a new one; a third build then has to hit.
TEST_P(DamagedEntry, IsRebuiltNeverTrusted) {
    auto dir = FreshFolder(std::string("damaged_") + GetParam().name);
    BuiltEffect good;
    ASSERT_TRUE(Build(kShader, dir, good));
    fs::path entry = OnlyEntry(dir, ".compiled");
    std::string bytes = ReadText(entry);
    GetParam().apply(bytes);
    WriteText(entry, bytes);
    // Taken after the first build, so that build's own miss and store stay out of the differences
    // below.
    auto before = EffectCacheStatistics();
    BuiltEffect rebuilt;
    ASSERT_TRUE(Build(kShader, dir, rebuilt));
    auto after = EffectCacheStatistics();
    EXPECT_EQ(after.hits, before.hits);
    EXPECT_EQ(after.rejected, before.rejected + 1);
    EXPECT_EQ(after.stored, before.stored + 1);
    ExpectSameCompile(good, rebuilt);
    // The entry was written again, and is trusted the next time.
    BuiltEffect again;
    ASSERT_TRUE(Build(kShader, dir, again));
    EXPECT_EQ(EffectCacheStatistics().hits, after.hits + 1);
}

// The xor value is not zero, so the byte is sure to change. The position wraps at the end: 40 in a
// string of 25 bytes changes byte 15. The string must not be empty, as the remainder by zero is
// undefined.
void Flip(std::string& b, std::size_t at) { b[at % b.size()] = static_cast<char>(b[at % b.size()] ^ 0x5A); }

// The edits follow the entry's layout as the last case reads it: the key length is at byte 12, the
// key starts at byte 20, then come 8 bytes, the 8-byte checksum and the payload up to the end. A
// change to that layout must be followed here, or a case will damage another part than its name
// says.
INSTANTIATE_TEST_SUITE_P(
    Shapes, DamagedEntry,
    testing::Values(Damage{"Empty", [](std::string& b) { b.clear(); }},
                    Damage{"TruncatedInTheHeader", [](std::string& b) { b.resize(10); }},
                    Damage{"TruncatedByHalf", [](std::string& b) { b.resize(b.size() / 2); }},
                    Damage{"TruncatedByOneByte", [](std::string& b) { b.pop_back(); }},
                    Damage{"OneByteTooMany", [](std::string& b) { b += '\0'; }},
                    Damage{"FlippedMagic", [](std::string& b) { Flip(b, 2); }},
                    Damage{"WrongVersion", [](std::string& b) { b[8] = static_cast<char>(b[8] + 1); }},
                    Damage{"FlippedInTheKey", [](std::string& b) { Flip(b, 40); }},
                    Damage{"FlippedInThePayload", [](std::string& b) { Flip(b, b.size() - b.size() / 4); }},
                    Damage{"FlippedLastByte", [](std::string& b) { Flip(b, b.size() - 1); }},
                    Damage{"HugeCountBehindAValidChecksum",
                           [](std::string& b) {
                               // The frame is intact; the payload's first count claims 2^32 - 1 blocks.
                               std::uint64_t keyLength = 0;
                               // The length is stored low byte first: bytes 2C 01 followed by
                               // zeros give 0x2C + 0x100 = 300. The cast to unsigned char keeps
                               // bytes from 0x80 up from becoming negative.
                               for (int i = 0; i < 8; ++i)
                                   keyLength |= std::uint64_t{static_cast<unsigned char>(b[12 + i])} << (8 * i);
                               // With a key of 100 bytes the checksum is at 12 + 8 + 100 + 8 = 128
                               // and the payload at 136.
                               std::size_t checksumAt = 12 + 8 + keyLength + 8, payloadAt = checksumAt + 8;
                               // This must come before the checksum is computed, since the sum has
                               // to cover the changed count.
                               for (int i = 0; i < 4; ++i) b[payloadAt + i] = '\xFF';
                               std::uint64_t h = 1469598103934665603ull;
                               // Runs from the payload's first byte to the end of the file. Each
                               // byte is xored in before the multiplication, and the product wraps
                               // modulo 2^64, which is well defined for an unsigned type.
                               for (std::size_t i = payloadAt; i < b.size(); ++i) {
                                   h ^= static_cast<unsigned char>(b[i]);
                                   h *= 1099511628211ull;
                               }
                               // Written low byte first, the same order in which the key length
                               // was read.
                               for (int i = 0; i < 8; ++i) b[checksumAt + i] = static_cast<char>((h >> (8 * i)) & 0xFF);
                           }}),
    [](const auto& info) { return std::string(info.param.name); });

// The entry put in place is intact but was made for another effect, so it can be refused only for
// what it contains, not for damage.
TEST(EffectCache, AnotherEffectsEntryUnderThisNameIsStale) {
    auto dir = FreshFolder("stale");
    BuiltEffect shader, other;
    ASSERT_TRUE(Build(kShader, dir, shader));
    fs::path shaderEntry = OnlyEntry(dir, ".compiled");
    // A second folder keeps one entry in each, as OnlyEntry demands.
    auto otherDir = FreshFolder("stale_other");
    ASSERT_TRUE(Build(effecttest::Fixture("draw/transform.fx"), otherDir, other));
    fs::copy_file(OnlyEntry(otherDir, ".compiled"), shaderEntry, fs::copy_options::overwrite_existing);
    auto before = EffectCacheStatistics();
    BuiltEffect rebuilt;
    ASSERT_TRUE(Build(kShader, dir, rebuilt));
    EXPECT_EQ(EffectCacheStatistics().rejected, before.rejected + 1);
    ExpectSameCompile(shader, rebuilt);
}

// A regular file stands where a parent folder would have to be. That makes creating the folder
// fail even for a user whom permission bits would not stop.
TEST(EffectCache, AFolderThatCannotBeWrittenOnlyCostsTheTime) {
    auto dir = FreshFolder("unwritable");
    fs::create_directories(dir);
    WriteText(dir / "a-file", "not a folder");
    auto before = EffectCacheStatistics();
    BuiltEffect built, again;
    ASSERT_TRUE(Build(kShader, dir / "a-file" / "effects", built));
    ASSERT_TRUE(Build(kShader, dir / "a-file" / "effects", again));
    auto after = EffectCacheStatistics();
    // Both builds compile and both fail to store, hence two failures and no hit.
    EXPECT_EQ(after.storeFailures, before.storeFailures + 2);
    EXPECT_EQ(after.hits, before.hits);
    ExpectSameCompile(built, again);
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnvironment {
public:
    // A null value removes the variable for the scope. The old value is copied into a string
    // because setenv may invalidate the pointer that getenv returned.
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        // Tells a variable that was unset from one that was set to an empty string, so each is
        // restored as it was.
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, and the destructor uses it again, so the name must outlive the
    // object. The callers pass literals.
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// Each block's objects restore the environment at its closing brace, so no case sees the settings
// of the one before.
TEST(EffectCache, TheFolderComesFromTheEnvironment) {
    {
        ScopedEnvironment xdg("XDG_CACHE_HOME", "/somewhere/cache");
        ScopedEnvironment on("PLATFORM_EFFECT_CACHE", nullptr);
        EXPECT_EQ(EffectCacheDirectory(), "/somewhere/cache/MirrorRoom/effects");
    }
    {
        // Without XDG_CACHE_HOME the folder falls back to .cache below HOME.
        ScopedEnvironment xdg("XDG_CACHE_HOME", nullptr);
        ScopedEnvironment home("HOME", "/home/someone");
        EXPECT_EQ(EffectCacheDirectory(), "/home/someone/.cache/MirrorRoom/effects");
    }
    {
        ScopedEnvironment xdg("XDG_CACHE_HOME", "/somewhere/cache");
        // The value 0 switches the cache off although a usable folder is set; an empty string
        // stands for no cache.
        ScopedEnvironment off("PLATFORM_EFFECT_CACHE", "0");
        EXPECT_EQ(EffectCacheDirectory(), "");
    }
    {
        // A relative folder would depend on where the program runs: no cache then.
        ScopedEnvironment xdg("XDG_CACHE_HOME", "relative");
        ScopedEnvironment home("HOME", nullptr);
        EXPECT_EQ(EffectCacheDirectory(), "");
    }
}

class EffectCacheOnDevice : public effecttest::EffectTest {};

// Draws the same pass four times: the first links and stores, the second loads the binaries, the
// third meets a damaged file and links again, and the fourth loads the file that the third one
// stored.
TEST_F(EffectCacheOnDevice, ProgramBinariesComeBackAndADamagedOneIsRelinked) {
    auto dir = FreshFolder("binaries");
    // Set before the first Load, because here the cache folder comes from the environment and not
    // from options.
    ScopedEnvironment xdg("XDG_CACHE_HOME", dir.c_str());
    ScopedEnvironment on("PLATFORM_EFFECT_CACHE", nullptr);
    // Loads the effect anew on each call, so each call goes through the cache. The sampled point
    // (0.3, 0.3) lies inside the triangle, as 0.3 + 0.3 is below 1.
    auto redPixel = [&]() {
        auto effect = Load("draw/uniform_arguments.fx");
        EXPECT_TRUE(effect);
        // All zeros differ from the expected red, so a failed load also fails the caller's
        // comparison.
        if (!effect) return std::array<int, 4>{};
        auto target = MakeTarget(64, 64);
        Bind(target);
        Clear(target);
        Draw(effect->GetTechniqueByName("UniformArguments")->GetPassByName("Red"), {0, 0, 0, 1, 0, 0, 0, 1, 0});
        auto image = testsupport::Read(target.texture.get());
        auto p = effecttest::PixelOf(0.3f, 0.3f);
        const auto* c = image.At(p.x, p.y);
        return std::array<int, 4>{c[0], c[1], c[2], c[3]};
    };
    const std::array<int, 4> red = {255, 0, 0, 255};
    auto start = EffectCacheStatistics();
    EXPECT_EQ(redPixel(), red);
    auto cold = EffectCacheStatistics();
    // Without a stored binary there is nothing to load or damage, and the checks below could not
    // hold.
    if (cold.binariesStored == start.binariesStored) GTEST_SKIP() << "the driver offers no program binaries";
    EXPECT_EQ(redPixel(), red);
    auto warm = EffectCacheStatistics();
    EXPECT_EQ(warm.hits, cold.hits + 1);
    EXPECT_EQ(warm.binariesLoaded, cold.binariesLoaded + 3);  // three passes
    fs::path binaries = OnlyEntry(dir / "MirrorRoom" / "effects", ".glb");
    std::string bytes = ReadText(binaries);
    Flip(bytes, bytes.size() / 2);
    WriteText(binaries, bytes);
    EXPECT_EQ(redPixel(), red);
    auto relinked = EffectCacheStatistics();
    // One changed byte keeps all three passes from loading. The store counter rises by one for the
    // whole effect, while the load counter rises once for each pass.
    EXPECT_EQ(relinked.binariesLoaded, warm.binariesLoaded);
    EXPECT_EQ(relinked.binariesStored, warm.binariesStored + 1);
    EXPECT_EQ(redPixel(), red);
    EXPECT_EQ(EffectCacheStatistics().binariesLoaded, relinked.binariesLoaded + 3);
}

}  // namespace
