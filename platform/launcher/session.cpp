#include "platform/launcher/session.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/core/diagnostics.h"
#include "platform/core/startup_trace.h"
#include "platform/testing.h"
#include "platform/win32/utf8.h"
#include "platform/win32/window_system.h"

namespace platform::launcher {
namespace {

using Clock = std::chrono::steady_clock;

volatile std::sig_atomic_t closeRequested = 0;
volatile std::sig_atomic_t signalled = 0;

// The first signal closes the window the normal way; a second one, of any kind, ends the process at once
// with that signal's own default action.
void OnSignal(int number) {
    if (signalled) {
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(number, &fallback, nullptr);
        raise(number);  // delivered as soon as this handler returns
        return;
    }
    signalled = 1;
    closeRequested = 1;
}

// The run's state: one per process, reached from the plain-function hooks of the window system.
struct Session {
    const Options* options = nullptr;
    unsigned presented = 0;
    std::size_t nextKey = 0;
    std::size_t nextResize = 0;
    double startupMs = 0;  // from the start of the process to the first present
    Clock::time_point started{};
    bool loopStarted = false;
    Clock::time_point frameStart{};  // when the work of the next frame began
    // One per presented frame: when its work began, when it was presented, when the GPU had done it.
    struct FrameTimes {
        unsigned long long serial = 0;
        Clock::time_point start{}, presented{}, done{};
        bool haveDone = false;
        long long fragments = -1;
    };
    std::vector<FrameTimes> frames;
    std::size_t nextDone = 0;         // the first frame without its completion yet
    std::vector<unsigned char> rgba;  // the last frame read, reused from frame to frame
    unsigned shotWidth = 0;
    unsigned shotHeight = 0;
    // Result of the latest read, so a failed read also discards the image of an earlier frame.
    bool haveShot = false;
    std::string title;
};
Session session;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Time advances by frames and not by the wall clock, which makes runs repeatable. With a start of
// 1000 and a step of 16, every call between the second and third present returns 1032.
DWORD ScriptedTicks() { return *session.options->clockStart + session.options->clockStep * session.presented; }

// A full tap within one pump. Alt goes down before the key and comes up after it, so the key's own
// messages arrive while Alt is held.
void PressKey(const ScriptedKey& key) {
    using platform::win32::DeliverKey;
    if (key.altHeld) DeliverKey(VK_MENU, true, true, false);
    DeliverKey(key.virtualKey, true, key.altHeld, false);
    DeliverKey(key.virtualKey, false, key.altHeld, false);
    if (key.altHeld) DeliverKey(VK_MENU, false, true, false);
}

// Runs at the start of every PeekMessageW: scripted input due by now, and a pending signal.
void OnPump() {
    if (!session.loopStarted) {
        session.loopStarted = true;
        session.started = Clock::now();
        session.frameStart = session.started;
    }
    HWND window = platform::win32::KeyboardWindow();
    if (!window) return;  // nothing to deliver to until the window is shown
    // A close waits for the first presented frame, so that statistics and screenshot always have one.
    if (closeRequested && session.presented > 0) {
        closeRequested = 0;
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    const Options& o = *session.options;
    while (session.nextResize < o.resizes.size() && o.resizes[session.nextResize].frame <= session.presented) {
        const ScriptedResize& r = o.resizes[session.nextResize++];
        platform::win32::ResizeClient(window, r.width, r.height);
    }
    while (session.nextKey < o.keys.size() && o.keys[session.nextKey].frame <= session.presented) {
        PressKey(o.keys[session.nextKey++]);
    }
}

void ReadFrame(const platform::win32::PresentedFrame& frame) {
    // Widened before multiplying, so the product is not computed in 32 bits. An 800 x 600 frame
    // needs 1,920,000 bytes.
    std::size_t bytes = std::size_t(frame.width) * frame.height * 4;
    if (session.rgba.size() != bytes) session.rgba.resize(bytes);
    session.haveShot = bytes > 0 && frame.Read(session.rgba.data());
    session.shotWidth = frame.width;
    session.shotHeight = frame.height;
}

void OnPresent(const platform::win32::PresentedFrame& frame) {
    const Options& o = *session.options;
    ++session.presented;
    if (session.presented == 1) session.startupMs = Ms(Clock::now() - platform::ProcessStart());
    if (o.stats || !o.statsCsv.empty()) {
        Session::FrameTimes times;
        times.serial = frame.serial;
        times.start = session.frameStart;
        times.presented = Clock::now();
        session.frames.push_back(times);
    }
    if (session.presented == 1) {
        wchar_t title[512];
        int length = GetWindowTextW(frame.window, title, 512);
        session.title = platform::win32::ToUtf8(std::wstring(title, length));
    }
    bool last = o.frames && session.presented == *o.frames;
    // With a known last frame only that one is read back; otherwise every frame may be the last.
    if (!o.screenshot.empty() && (last || !o.frames)) ReadFrame(frame);
    if (last) PostMessageW(frame.window, WM_CLOSE, 0, 0);
    session.frameStart = Clock::now();
}

// Completions come in present order; a present the launcher did not see (another swap chain's) is skipped.
void OnPresentDone(const platform::win32::CompletedFrame& completed) {
    auto& frames = session.frames;
    while (session.nextDone < frames.size() && frames[session.nextDone].serial < completed.serial) ++session.nextDone;
    if (session.nextDone == frames.size() || frames[session.nextDone].serial != completed.serial) return;
    Session::FrameTimes& times = frames[session.nextDone++];
    times.done = std::max(completed.done, times.presented);
    times.haveDone = true;
    times.fragments = completed.fragmentInvocations;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The encoder's output goes straight to the file; the first failed write is kept.
struct PngFile {
    std::FILE* file;
    int error = 0;
};

void WritePngBytes(void* context, void* data, int size) {
    auto* png = static_cast<PngFile*>(context);
    if (png->error == 0 && std::fwrite(data, 1, std::size_t(size), png->file) != std::size_t(size))
        png->error = errno ? errno : EIO;
}

// False when the file could not be written (said on standard error); true when written, or when there
// was no frame to write (said too, but the system's own run decides that).
bool WriteScreenshot(const std::string& path) {
    const std::string shown = platform::EscapeControl(path);
    if (!session.haveShot) {
        std::fprintf(stderr, "screenshot: no frame was presented%s; %s not written\n",
                     session.options->frames ? " as the last one" : "", shown.c_str());
        return true;
    }
    std::size_t pixels = std::size_t(session.shotWidth) * session.shotHeight;
    std::vector<unsigned char> rgb(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) std::copy_n(&session.rgba[i * 4], 3, &rgb[i * 3]);
    errno = 0;
    PngFile png{std::fopen(path.c_str(), "wb")};
    if (!png.file) {
        std::fprintf(stderr, "screenshot: cannot open %s: %s\n", shown.c_str(), std::strerror(errno));
        return false;
    }
    int encoded = stbi_write_png_to_func(WritePngBytes, &png, static_cast<int>(session.shotWidth),
                                         static_cast<int>(session.shotHeight), 3, rgb.data(),
                                         static_cast<int>(session.shotWidth * 3));
    // Buffered bytes may only fail on the way out.
    if (png.error == 0 && std::fflush(png.file) != 0) png.error = errno ? errno : EIO;
    if (std::fclose(png.file) != 0 && png.error == 0) png.error = errno ? errno : EIO;
    if (!encoded || png.error) {
        std::fprintf(stderr, "screenshot: cannot write %s: %s\n", shown.c_str(),
                     png.error ? std::strerror(png.error) : "the image could not be encoded");
        return false;
    }
    return true;
}

// A frame's time runs from the start of its work, or from the moment the previous frame was done if
// that came later, to the moment its own work was done: the frame times of a run add up to its length.
void PrintStats() {
    const auto& frames = session.frames;
    const std::size_t warmup = frames.size() > session.options->warmup ? session.options->warmup : 0;
    std::vector<double> frameMs, cpuMs, fragments;
    Clock::time_point previousDone = warmup > 0 && frames[warmup - 1].haveDone
                                         ? frames[warmup - 1].done
                                         : (frames.empty() ? Clock::time_point{} : frames[0].start);
    const Clock::time_point countFrom = previousDone;
    Clock::time_point lastDone = countFrom;
    for (std::size_t i = warmup; i < frames.size(); ++i) {
        const Session::FrameTimes& f = frames[i];
        cpuMs.push_back(Ms(f.presented - f.start));
        if (!f.haveDone) continue;
        frameMs.push_back(Ms(f.done - std::max(f.start, previousDone)));
        if (f.fragments >= 0) fragments.push_back(double(f.fragments));
        previousDone = lastDone = f.done;
    }
    double p95 = 0;
    if (!frameMs.empty()) {
        std::vector<double> sorted = frameMs;
        std::sort(sorted.begin(), sorted.end());
        p95 = sorted[(sorted.size() * 95 + 99) / 100 - 1];  // nearest rank
    }
    const double spanMs = Ms(lastDone - countFrom);
    const double fps = spanMs > 0 ? frameMs.size() * 1000.0 / spanMs : 0;
    std::printf(
        "frames: %u\nwarm-up frames left out: %zu\nfps: %.1f\nframe ms median: %.3f\nframe ms p95: %.3f\n"
        "cpu ms median: %.3f\nstart-up ms to first present: %.1f\n",
        session.presented, warmup, fps, Median(frameMs), p95, Median(cpuMs), session.startupMs);
    if (!fragments.empty()) std::printf("fragment shader invocations per frame: %.0f\n", Median(fragments));
    std::printf("live objects: %d\ntitle: %s\n", platform::LiveObjectCount(), session.title.c_str());
    std::fflush(stdout);
}

// False when the file could not be written (said on standard error).
bool WriteStatsCsv(const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "stats-csv: cannot open %s: %s\n", platform::EscapeControl(path).c_str(),
                     std::strerror(errno));
        return false;
    }
    std::fprintf(out, "frame,start ms,cpu ms,done ms\n");
    for (std::size_t i = 0; i < session.frames.size(); ++i) {
        const Session::FrameTimes& f = session.frames[i];
        std::fprintf(out, "%zu,%.3f,%.3f,", i + 1, Ms(f.start - session.started), Ms(f.presented - f.start));
        if (f.haveDone)
            std::fprintf(out, "%.3f\n", Ms(f.done - session.started));
        else
            std::fprintf(out, "\n");  // not done when the swap chain went away
    }
    const bool failed = std::ferror(out) != 0;
    if (std::fclose(out) != 0 || failed) {
        std::fprintf(stderr, "stats-csv: cannot write %s\n", platform::EscapeControl(path).c_str());
        return false;
    }
    return true;
}

void InstallSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    // Each waits for the other's handler, so a second signal is always seen as the second.
    sigemptyset(&action.sa_mask);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, number);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
}

}  // namespace

int Run(const Options& options) {
    session.options = &options;
    // Room for the frame times up front (within reason: a huge --frames must not reserve gigabytes).
    if (options.frames && (options.stats || !options.statsCsv.empty()))
        session.frames.reserve(std::min(*options.frames, 1u << 20));
    if (options.headless) platform::win32::SetHeadless(true);
    // The window system is chosen before WinMain asks for the adapter, which opens a GL context.
    if (std::string reason = platform::win32::HeadlessFallbackReason(); !reason.empty())
        platform::Notify("%s: running headless, nothing is shown", reason.c_str());
    if (options.clockStart) platform::win32::SetTickSource(ScriptedTicks);
    platform::win32::SetPumpHook(OnPump);
    platform::win32::SetPresentObserver(OnPresent);
    platform::win32::SetPresentDoneObserver(OnPresentDone);
    InstallSignalHandlers();

    char commandLine[] = "";
    int result = WinMain(GetModuleHandleW(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);

    platform::win32::SetPresentObserver(nullptr);
    platform::win32::SetPresentDoneObserver(nullptr);
    platform::win32::SetPumpHook(nullptr);
    bool written = options.screenshot.empty() || WriteScreenshot(options.screenshot);
    if (!options.statsCsv.empty() && !WriteStatsCsv(options.statsCsv)) written = false;
    if (options.stats) PrintStats();
    // The system's own code stands unless the run lost its screenshot.
    return written ? result : 1;
}

}  // namespace platform::launcher
