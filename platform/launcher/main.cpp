// The program's main belongs to the platform layer: it reads the layer's options and calls WinMain.
#include <cstdio>

#include "platform/core/diagnostics.h"
#include "platform/launcher/options.h"
#include "platform/launcher/session.h"

int main(int argc, char** argv) {
    // What comes from the command line is shown with its control characters escaped.
    std::string program = platform::EscapeControl(argc > 0 && argv[0] ? argv[0] : "demo");
    platform::launcher::ParseResult parsed = platform::launcher::ParseOptions(argc, argv);
    if (parsed.error.empty() && !parsed.options.help && !parsed.options.version && !parsed.options.screenshot.empty())
        parsed.error = platform::launcher::CheckScreenshotPath(parsed.options.screenshot);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s: %s\n\n%s", program.c_str(), platform::EscapeControl(parsed.error).c_str(),
                     platform::launcher::UsageText(program).c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(platform::launcher::UsageText(program).c_str(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::fputs(platform::launcher::VersionText(program).c_str(), stdout);
        return 0;
    }
    return platform::launcher::Run(parsed.options);
}
