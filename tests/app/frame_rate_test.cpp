// The frame-rate counter: frames presented in the last window of at least 1000 ms of the tick count.
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/main.h"
#include "platform/win32/window_system.h"

namespace {

DWORD ticks = 0;
DWORD tickStep = 0;  // added after every reading
// Returns the reading before the step is added: from 1000 with a step of 3, successive calls give
// 1000, 1003, 1006.
DWORD Ticks() {
    DWORD now = ticks;
    ticks += tickStep;
    return now;
}

struct Step {
    DWORD tick;
    int framesPerSecond;
    DWORD fpsStartTick;
    int frameCount;
};

// The steps of a run share state: each continues from what the one before left in the counter, so
// their order matters.
struct CounterRun {
    const char* name;
    int startFps;
    DWORD startTick;
    int startCount;
    std::vector<Step> steps;
};

TEST(FrameRateCounter, CountsFramesPerWindowOfAtLeastOneSecond) {
    // In the last run 0xFFFFFF00 lies 256 below 2^32, so tick 743 is 256 + 743 = 999 ms into the
    // window and 744 is 1000: the window closes there with 5 + 3 = 8 frames. The long window of
    // 4000 ms closes with 4 + 1 = 5, not 5 / 4.
    const CounterRun runs[] = {
        {"the first frame counts against tick 0 and shows 1",
         0,
         0,
         0,
         {{123456, 1, 123456, 0}, {123500, 1, 123456, 1}, {124455, 1, 123456, 2}, {124456, 3, 124456, 0}}},
        {"less than a second after boot nothing is shown yet", 0, 0, 0, {{999, 0, 0, 1}, {1000, 2, 1000, 0}}},
        {"the figure is not scaled to a long window", 60, 5000, 4, {{9000, 5, 9000, 0}}},
        {"the unsigned difference counts across the wrap of 2^32",
         99,
         0xFFFFFF00u,
         5,
         {{0xFFFFFFFFu, 99, 0xFFFFFF00u, 6}, {743, 99, 0xFFFFFF00u, 7}, {744, 8, 744, 0}}},
    };
    platform::win32::SetTickSource(Ticks);
    // With no step, every reading within one CountFrame call is the same.
    tickStep = 0;
    for (const CounterRun& run : runs) {
        framesPerSecond = run.startFps;
        fpsStartTick = run.startTick;
        frameCount = run.startCount;
        for (const Step& step : run.steps) {
            ticks = step.tick;
            CountFrame();
            EXPECT_EQ(framesPerSecond, step.framesPerSecond) << run.name << " at " << step.tick;
            EXPECT_EQ(fpsStartTick, step.fpsStartTick) << run.name << " at " << step.tick;
            EXPECT_EQ(frameCount, step.frameCount) << run.name << " at " << step.tick;
        }
    }
    platform::win32::SetTickSource(nullptr);
}

TEST(FrameRateCounter, NewWindowStartsAtAFreshReading) {
    platform::win32::SetTickSource(Ticks);
    ticks = 1000;
    tickStep = 3;
    framesPerSecond = fpsStartTick = frameCount = 0;
    // 1000 - 0 reaches the window's length, so this single frame closes it.
    CountFrame();
    EXPECT_EQ(framesPerSecond, 1);
    EXPECT_EQ(fpsStartTick, 1003u) << "the start of the window is read again after the test";
    platform::win32::SetTickSource(nullptr);
}

}  // namespace
