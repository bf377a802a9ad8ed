// Resources and handles of the process: the module, its icon, the stock cursor, the standard handles.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include <memory>
#include <mutex>

#include "platform/win32/resources.h"

namespace platform::win32 {
namespace {

struct Icon {
    std::vector<IconImage> images;  // largest first; empty for the stock icons
};

struct Cursor {
    bool arrow = false;
};

// The program's module: the handle is the address of this marker, never dereferenced by callers.
char programModule;

constexpr std::uintptr_t kFirstStockId = 32512;  // IDI_APPLICATION, IDC_ARROW
constexpr std::uintptr_t kLastStockIconId = 32518;
constexpr std::uintptr_t kLastStockCursorId = 32651;

std::uintptr_t ResourceId(LPCWSTR name) { return reinterpret_cast<std::uintptr_t>(name); }
bool IsIntegerResource(LPCWSTR name) { return ResourceId(name) <= 0xFFFF; }

Icon* ProgramIcon() {
    static std::once_flag once;
    static Icon* icon = nullptr;
    std::call_once(once, [] {
        auto* made = new Icon;
        for (unsigned i = 0; i < kEmbeddedIconCount; ++i) {
            int w = 0, h = 0, channels = 0;
            unsigned char* pixels = stbi_load_from_memory(
                kEmbeddedIcons[i].bytes, static_cast<int>(kEmbeddedIcons[i].size), &w, &h, &channels, 4);
            if (!pixels) continue;
            IconImage image;
            image.width = w;
            image.height = h;
            image.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
            stbi_image_free(pixels);
            made->images.push_back(std::move(image));
        }
        if (made->images.empty()) {
            delete made;
            return;
        }
        icon = made;
    });
    return icon;
}

Icon stockIcon;
Cursor arrowCursor{true};
Cursor otherStockCursor;

}  // namespace

const std::vector<IconImage>* IconImagesOf(HICON handle) {
    const Icon* icon = reinterpret_cast<const Icon*>(handle);
    return icon && !icon->images.empty() ? &icon->images : nullptr;
}

bool IsArrowCursor(HCURSOR cursor) { return reinterpret_cast<const Cursor*>(cursor) == &arrowCursor; }

}  // namespace platform::win32

using namespace platform::win32;

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    // Only the program itself is a module here; no libraries are loaded by name.
    return moduleName ? nullptr : reinterpret_cast<HMODULE>(&programModule);
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    if (!IsIntegerResource(name)) return nullptr;  // icons are only named by number here
    std::uintptr_t id = ResourceId(name);
    if (instance == GetModuleHandleW(nullptr)) {
        return id == kProgramIconId ? reinterpret_cast<HICON>(ProgramIcon()) : nullptr;
    }
    if (!instance && id >= kFirstStockId && id <= kLastStockIconId) return reinterpret_cast<HICON>(&stockIcon);
    return nullptr;
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
    if (instance || !IsIntegerResource(name)) return nullptr;
    std::uintptr_t id = ResourceId(name);
    if (id == ResourceId(IDC_ARROW)) return reinterpret_cast<HCURSOR>(&arrowCursor);
    if (id > kFirstStockId && id <= kLastStockCursorId) return reinterpret_cast<HCURSOR>(&otherStockCursor);
    return nullptr;
}

HANDLE GetStdHandle(DWORD which) {
    // Tokens for the three standard streams; no other part of the layer reads through them.
    static int streams[3];
    switch (which) {
        case STD_INPUT_HANDLE:
            return &streams[0];
        case STD_OUTPUT_HANDLE:
            return &streams[1];
        case STD_ERROR_HANDLE:
            return &streams[2];
        default:
            return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
    }
}
