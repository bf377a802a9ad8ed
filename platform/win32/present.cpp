// The observer of presented frames: the swap chain reports, the launcher counts and reads.
#include <atomic>

#include "platform/win32/backend.h"

namespace {

std::atomic<platform::win32::PresentObserver> presentObserver{nullptr};

}  // namespace

namespace platform::win32 {

void SetPresentObserver(PresentObserver observer) { presentObserver = observer; }

void NotifyPresent(const PresentedFrame& frame) {
    if (PresentObserver observer = presentObserver) observer(frame);
}

}  // namespace platform::win32
