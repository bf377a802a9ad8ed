// Test main: a GL error reported through debug output during a test fails the run. CTest runs each
// case in its own process, so the failing exit code lands on that case.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "platform/gl/context.h"

namespace {

bool glErrorSeen = false;

class GLErrorListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { platform::gl::ResetErrors(); }
    void OnTestEnd(const testing::TestInfo& info) override {
        if (platform::gl::ErrorCount() == 0) return;
        glErrorSeen = true;
        std::fprintf(stderr, "[  GL ERROR ] %s.%s: %u GL error(s); last: %s\n", info.test_suite_name(), info.name(),
                     platform::gl::ErrorCount(), platform::gl::LastError().c_str());
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Effects these tests build are cached under the build folder, never in the user's cache.
    setenv("XDG_CACHE_HOME", BINARY_DIR "/test-cache", 1);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new GLErrorListener);
    int result = RUN_ALL_TESTS();
    return result != 0 ? result : (glErrorSeen ? 1 : 0);
}
