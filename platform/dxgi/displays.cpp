/*
 * Supplies the display list and turns a display's modes into what GetDisplayModeList returns.
 * Displays gives the override if one is set and otherwise asks SDL anew on each call; ModesFor
 * then filters, sorts and removes duplicates, and CopyModeList hands the result to the caller's
 * array. The override is the state shared here, read and written under one mutex.
 */
#include "platform/dxgi/displays.h"

#include <SDL.h>

#include <algorithm>
#include <mutex>
#include <tuple>

#include "platform/core/diagnostics.h"
#include "platform/win32/window_system.h"

namespace platform::dxgi {
namespace {

std::mutex overrideMutex;
// An empty optional means no override; an override holding an empty list stands for a machine
// without displays.
std::optional<std::vector<Display>> overridden;

// The formats a desktop mode of this depth scans out.
bool ModeCarries(const DisplayMode& mode, DXGI_FORMAT format) {
    switch (format) {
        case DXGI_FORMAT_R8G8B8A8_UNORM:
        case DXGI_FORMAT_R8G8B8A8_UNORM_SRGB:
        case DXGI_FORMAT_B8G8R8A8_UNORM:
            // SDL counts the bits in use, so a mode with 8 bits per channel and no alpha reports
            // 24 although its pixels take four bytes.
            return mode.bitsPerPixel == 24 || mode.bitsPerPixel == 32;
        case DXGI_FORMAT_R10G10B10A2_UNORM:
            return mode.bitsPerPixel == 30;
        default:
            return false;
    }
}

}  // namespace

std::vector<Display> Displays() {
    {
        // Held just long enough to copy the override; the SDL queries below run without it.
        std::lock_guard lock(overrideMutex);
        if (overridden) return *overridden;
    }
    std::vector<Display> displays;
    if (platform::win32::IsHeadless() || !SDL_WasInit(SDL_INIT_VIDEO)) return displays;
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
        Display display;
        const char* name = SDL_GetDisplayName(d);
        // SDL may return null for the name, which a std::string must not be built from.
        display.name = name ? name : "";
        SDL_Rect bounds{};
        SDL_GetDisplayBounds(d, &bounds);
        // SDL gives origin and size, RECT wants edges: x 1920 with w 1920 becomes left 1920, right
        // 3840.
        display.bounds = RECT{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
        for (int m = 0; m < SDL_GetNumDisplayModes(d); ++m) {
            SDL_DisplayMode mode{};
            if (SDL_GetDisplayMode(d, m, &mode) != 0) continue;
            display.modes.push_back(
                {UINT(mode.w), UINT(mode.h), UINT(mode.refresh_rate), UINT(SDL_BITSPERPIXEL(mode.format)), false});
        }
        displays.push_back(std::move(display));
    }
    return displays;
}

void OverrideDisplays(std::optional<std::vector<Display>> displays) {
    std::lock_guard lock(overrideMutex);
    overridden = std::move(displays);
}

std::vector<DXGI_MODE_DESC> ModesFor(const Display& display, DXGI_FORMAT format, UINT flags) {
    std::vector<DXGI_MODE_DESC> modes;
    for (const DisplayMode& m : display.modes) {
        if (!ModeCarries(m, format)) continue;
        if (m.interlaced && !(flags & DXGI_ENUM_MODES_INTERLACED)) continue;
        DXGI_MODE_DESC desc{};
        desc.Width = m.width;
        desc.Height = m.height;
        // 60 Hz becomes 60/1; an unknown rate becomes 0/0.
        desc.RefreshRate = {m.refreshHz, m.refreshHz ? 1u : 0u};
        desc.Format = format;
        desc.ScanlineOrdering =
            m.interlaced ? DXGI_MODE_SCANLINE_ORDER_UPPER_FIELD_FIRST : DXGI_MODE_SCANLINE_ORDER_PROGRESSIVE;
        desc.Scaling = DXGI_MODE_SCALING_UNSPECIFIED;
        modes.push_back(desc);
    }
    // The denominator follows from the numerator, so it is left out. With equal size and rate,
    // progressive sorts before interlaced.
    auto key = [](const DXGI_MODE_DESC& d) {
        return std::make_tuple(d.Width, d.Height, d.RefreshRate.Numerator, UINT(d.ScanlineOrdering));
    };
    std::sort(modes.begin(), modes.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    // std::unique drops only neighbours, so it relies on the sort by the same key. A 24-bit and a
    // 32-bit mode of 1920x1080 at 60 Hz end up as one entry.
    modes.erase(std::unique(modes.begin(), modes.end(), [&](const auto& a, const auto& b) { return key(a) == key(b); }),
                modes.end());
    return modes;
}

HRESULT CopyModeList(const std::vector<DXGI_MODE_DESC>& modes, UINT* count, DXGI_MODE_DESC* out) {
    if (!count) return Refuse(DXGI_ERROR_INVALID_CALL, "IDXGIOutput::GetDisplayModeList: pNumModes is null");
    const UINT available = UINT(modes.size());
    if (!out) {
        *count = available;
        return S_OK;
    }
    const UINT written = std::min(*count, available);
    std::copy_n(modes.begin(), written, out);
    // Must be read before *count is overwritten. With room for 3 and 5 modes, 3 are copied, *count
    // stays 3 and the call returns DXGI_ERROR_MORE_DATA.
    const bool tooSmall = *count < available;
    *count = written;
    if (tooSmall)
        return Refuse(
            DXGI_ERROR_MORE_DATA,
            "IDXGIOutput::GetDisplayModeList: *pNumModes %u is less than the %u modes; the first %u are written",
            written, available, written);
    return S_OK;
}

}  // namespace platform::dxgi
