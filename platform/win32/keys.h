// Virtual-key codes, keyboard scan codes and the lParam of key messages.
#pragma once

#include "platform/win32.h"

namespace platform::win32 {

struct KeyInfo {
    UINT virtualKey;
    UINT scanCode;  // set-1 make code
    bool extended;  // the E0-prefixed keys (arrows, the navigation block, right Ctrl and Alt)
    int sdlScancode;
    const char* name;
};

// The key of an SDL scancode, or null for a key the system has no code for.
const KeyInfo* KeyFromSdlScancode(int scancode);
const KeyInfo* KeyFromVirtualKey(UINT virtualKey);
const KeyInfo* KeyFromName(const char* name);

// The lParam of WM_KEYDOWN/WM_KEYUP (and the SYS forms): repeat count 1, scan code, extended flag,
// context code (Alt held), previous state (down before: a release, or an auto-repeat) and transition.
LPARAM KeyMessageLParam(const KeyInfo& key, bool down, bool altHeld, bool repeat);

// The keys held down, as the key messages delivered so far tell it (TranslateMessage reads Shift).
void RecordKeyState(UINT virtualKey, bool down);
bool IsKeyDown(UINT virtualKey);

}  // namespace platform::win32
