// The displays DXGI outputs stand for, and the display-mode lists they report.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/dxgi.h"

namespace platform::dxgi {

struct DisplayMode {
    UINT width = 0, height = 0;
    UINT refreshHz = 0;  // 0 when unknown
    UINT bitsPerPixel = 32;
    bool interlaced = false;
};

struct Display {
    std::string name;
    RECT bounds{};
    std::vector<DisplayMode> modes;
};

// The displays SDL sees; none when windows are headless.
std::vector<Display> Displays();
// Tests stand in their own displays; nullopt gives the real ones back.
void OverrideDisplays(std::optional<std::vector<Display>> displays);

// The modes of `format` a display offers, sorted as DXGI lists them (width, height, refresh rate),
// interlaced ones only with DXGI_ENUM_MODES_INTERLACED.
std::vector<DXGI_MODE_DESC> ModesFor(const Display& display, DXGI_FORMAT format, UINT flags);

// GetDisplayModeList's contract over a list: count only with a null array, DXGI_ERROR_MORE_DATA when
// the array is too small (it is filled as far as it goes).
HRESULT CopyModeList(const std::vector<DXGI_MODE_DESC>& modes, UINT* count, DXGI_MODE_DESC* out);

}  // namespace platform::dxgi
