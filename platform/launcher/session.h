// One run of the program under the launcher's options: the hooks into the window system, the frame
// count, the screenshot and the statistics.
#pragma once

#include "platform/launcher/options.h"

namespace platform::launcher {

// Calls WinMain and returns its result.
int Run(const Options& options);

}  // namespace platform::launcher
