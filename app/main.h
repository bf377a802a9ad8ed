// The computations of the entry point, window procedure and frame, one small function each.
#pragma once

#include "platform/win32.h"

// The window title: 256 wide characters.
constexpr int kTitleLength = 256;

// "<description> VRAM: <n> MB" with n the whole mebibytes of `dedicatedVideoMemory`. The description
// holds at most 127 characters, as an adapter description does.
void FormatWindowTitle(WCHAR* title, const WCHAR* description, SIZE_T dedicatedVideoMemory);
// The title from adapter 0; "No adapter VRAM: 0 MB" when the machine has none.
void ReadWindowTitle(WCHAR* title);

// The key steps of WM_KEYDOWN: the arrows turn the camera angles by 0.05 radians.
void StepCamera(WPARAM key);

// The frame-rate counter, once per presented frame.
void CountFrame();
