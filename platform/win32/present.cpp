// The observer of presented frames: the swap chain reports, the launcher counts and reads.
#include <atomic>

#include "platform/win32/window_system.h"

namespace {

std::atomic<platform::win32::PresentObserver> presentObserver{nullptr};
std::atomic<platform::win32::PresentDoneObserver> presentDoneObserver{nullptr};
std::atomic<unsigned long long> presentSerial{0};

}  // namespace

namespace platform::win32 {

void SetPresentObserver(PresentObserver observer) { presentObserver = observer; }

void NotifyPresent(const PresentedFrame& frame) {
    if (PresentObserver observer = presentObserver) observer(frame);
}

unsigned long long NextPresentSerial() { return ++presentSerial; }

void SetPresentDoneObserver(PresentDoneObserver observer) { presentDoneObserver = observer; }

void NotifyPresentDone(const CompletedFrame& frame) {
    if (PresentDoneObserver observer = presentDoneObserver) observer(frame);
}

}  // namespace platform::win32
