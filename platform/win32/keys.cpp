/*
 * Translates keys between SDL scancodes, virtual-key codes and written names, packs the lParam of
 * key messages and remembers which keys are down. One constant table holds what is known of each
 * key. The lookups scan it from the top and return a pointer to the first matching row, or null,
 * so the pointers stay valid for the whole run and row order decides between rows that share a
 * code. A row found this way is what KeyMessageLParam needs to describe a key press or release.
 * The down state is kept apart from the table, in an array indexed by virtual-key code.
 */
#include "platform/win32/keys.h"

#include <SDL_scancode.h>

#include <array>
#include <cctype>
#include <cstring>

#include "platform/win32/window_system.h"

namespace platform::win32 {
namespace {

// Virtual-key codes beyond those the system names in its header.
constexpr UINT VK_CAPITAL = 0x14;
// The keypad digits follow one another, so the table writes them as offsets: keypad 9 is 0x60 + 9
// = 0x69.
constexpr UINT VK_NUMPAD0 = 0x60;
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
constexpr UINT VK_OEM_1 = 0xBA;  // ;
// The = and + key of the main block, paired below with SDL_SCANCODE_EQUALS; the keypad's plus is
// VK_ADD.
constexpr UINT VK_OEM_PLUS = 0xBB;
constexpr UINT VK_OEM_COMMA = 0xBC;
constexpr UINT VK_OEM_MINUS = 0xBD;
constexpr UINT VK_OEM_PERIOD = 0xBE;
constexpr UINT VK_OEM_2 = 0xBF;  // /
constexpr UINT VK_OEM_3 = 0xC0;  // `
constexpr UINT VK_OEM_4 = 0xDB;  // [
constexpr UINT VK_OEM_5 = 0xDC;  // backslash
constexpr UINT VK_OEM_6 = 0xDD;  // ]
constexpr UINT VK_OEM_7 = 0xDE;  // '

// Left and right Shift, Ctrl and Alt both give the generic code, as WM_KEYDOWN reports them.
constexpr KeyInfo kKeys[] = {
    {VK_LEFT, 0x4B, true, SDL_SCANCODE_LEFT, "LEFT"},
    {VK_UP, 0x48, true, SDL_SCANCODE_UP, "UP"},
    {VK_RIGHT, 0x4D, true, SDL_SCANCODE_RIGHT, "RIGHT"},
    {VK_DOWN, 0x50, true, SDL_SCANCODE_DOWN, "DOWN"},
    {VK_ESCAPE, 0x01, false, SDL_SCANCODE_ESCAPE, "ESCAPE"},
    {VK_RETURN, 0x1C, false, SDL_SCANCODE_RETURN, "RETURN"},
    {VK_RETURN, 0x1C, true, SDL_SCANCODE_KP_ENTER, "KP_ENTER"},
    {VK_SPACE, 0x39, false, SDL_SCANCODE_SPACE, "SPACE"},
    {VK_TAB, 0x0F, false, SDL_SCANCODE_TAB, "TAB"},
    {VK_BACK, 0x0E, false, SDL_SCANCODE_BACKSPACE, "BACK"},
    {VK_INSERT, 0x52, true, SDL_SCANCODE_INSERT, "INSERT"},
    {VK_DELETE, 0x53, true, SDL_SCANCODE_DELETE, "DELETE"},
    {VK_HOME, 0x47, true, SDL_SCANCODE_HOME, "HOME"},
    {VK_END, 0x4F, true, SDL_SCANCODE_END, "END"},
    {VK_PRIOR, 0x49, true, SDL_SCANCODE_PAGEUP, "PRIOR"},
    {VK_NEXT, 0x51, true, SDL_SCANCODE_PAGEDOWN, "NEXT"},
    {VK_SHIFT, 0x2A, false, SDL_SCANCODE_LSHIFT, "SHIFT"},
    {VK_SHIFT, 0x36, false, SDL_SCANCODE_RSHIFT, "RSHIFT"},
    {VK_CONTROL, 0x1D, false, SDL_SCANCODE_LCTRL, "CONTROL"},
    {VK_CONTROL, 0x1D, true, SDL_SCANCODE_RCTRL, "RCONTROL"},
    {VK_MENU, 0x38, false, SDL_SCANCODE_LALT, "MENU"},
    {VK_MENU, 0x38, true, SDL_SCANCODE_RALT, "RMENU"},
    {VK_CAPITAL, 0x3A, false, SDL_SCANCODE_CAPSLOCK, "CAPITAL"},
    {'A', 0x1E, false, SDL_SCANCODE_A, "A"},
    {'B', 0x30, false, SDL_SCANCODE_B, "B"},
    {'C', 0x2E, false, SDL_SCANCODE_C, "C"},
    {'D', 0x20, false, SDL_SCANCODE_D, "D"},
    {'E', 0x12, false, SDL_SCANCODE_E, "E"},
    {'F', 0x21, false, SDL_SCANCODE_F, "F"},
    {'G', 0x22, false, SDL_SCANCODE_G, "G"},
    {'H', 0x23, false, SDL_SCANCODE_H, "H"},
    {'I', 0x17, false, SDL_SCANCODE_I, "I"},
    {'J', 0x24, false, SDL_SCANCODE_J, "J"},
    {'K', 0x25, false, SDL_SCANCODE_K, "K"},
    {'L', 0x26, false, SDL_SCANCODE_L, "L"},
    {'M', 0x32, false, SDL_SCANCODE_M, "M"},
    {'N', 0x31, false, SDL_SCANCODE_N, "N"},
    {'O', 0x18, false, SDL_SCANCODE_O, "O"},
    {'P', 0x19, false, SDL_SCANCODE_P, "P"},
    {'Q', 0x10, false, SDL_SCANCODE_Q, "Q"},
    {'R', 0x13, false, SDL_SCANCODE_R, "R"},
    {'S', 0x1F, false, SDL_SCANCODE_S, "S"},
    {'T', 0x14, false, SDL_SCANCODE_T, "T"},
    {'U', 0x16, false, SDL_SCANCODE_U, "U"},
    {'V', 0x2F, false, SDL_SCANCODE_V, "V"},
    {'W', 0x11, false, SDL_SCANCODE_W, "W"},
    {'X', 0x2D, false, SDL_SCANCODE_X, "X"},
    {'Y', 0x15, false, SDL_SCANCODE_Y, "Y"},
    {'Z', 0x2C, false, SDL_SCANCODE_Z, "Z"},
    {'0', 0x0B, false, SDL_SCANCODE_0, "0"},
    {'1', 0x02, false, SDL_SCANCODE_1, "1"},
    {'2', 0x03, false, SDL_SCANCODE_2, "2"},
    {'3', 0x04, false, SDL_SCANCODE_3, "3"},
    {'4', 0x05, false, SDL_SCANCODE_4, "4"},
    {'5', 0x06, false, SDL_SCANCODE_5, "5"},
    {'6', 0x07, false, SDL_SCANCODE_6, "6"},
    {'7', 0x08, false, SDL_SCANCODE_7, "7"},
    {'8', 0x09, false, SDL_SCANCODE_8, "8"},
    {'9', 0x0A, false, SDL_SCANCODE_9, "9"},
    {VK_F1 + 0, 0x3B, false, SDL_SCANCODE_F1, "F1"},
    {VK_F1 + 1, 0x3C, false, SDL_SCANCODE_F2, "F2"},
    {VK_F1 + 2, 0x3D, false, SDL_SCANCODE_F3, "F3"},
    {VK_F1 + 3, 0x3E, false, SDL_SCANCODE_F4, "F4"},
    {VK_F1 + 4, 0x3F, false, SDL_SCANCODE_F5, "F5"},
    {VK_F1 + 5, 0x40, false, SDL_SCANCODE_F6, "F6"},
    {VK_F1 + 6, 0x41, false, SDL_SCANCODE_F7, "F7"},
    {VK_F1 + 7, 0x42, false, SDL_SCANCODE_F8, "F8"},
    {VK_F1 + 8, 0x43, false, SDL_SCANCODE_F9, "F9"},
    {VK_F1 + 9, 0x44, false, SDL_SCANCODE_F10, "F10"},
    {VK_F1 + 10, 0x57, false, SDL_SCANCODE_F11, "F11"},
    {VK_F1 + 11, 0x58, false, SDL_SCANCODE_F12, "F12"},
    {VK_OEM_1, 0x27, false, SDL_SCANCODE_SEMICOLON, "OEM_1"},
    {VK_OEM_PLUS, 0x0D, false, SDL_SCANCODE_EQUALS, "OEM_PLUS"},
    {VK_OEM_COMMA, 0x33, false, SDL_SCANCODE_COMMA, "OEM_COMMA"},
    {VK_OEM_MINUS, 0x0C, false, SDL_SCANCODE_MINUS, "OEM_MINUS"},
    {VK_OEM_PERIOD, 0x34, false, SDL_SCANCODE_PERIOD, "OEM_PERIOD"},
    {VK_OEM_2, 0x35, false, SDL_SCANCODE_SLASH, "OEM_2"},
    {VK_OEM_3, 0x29, false, SDL_SCANCODE_GRAVE, "OEM_3"},
    {VK_OEM_4, 0x1A, false, SDL_SCANCODE_LEFTBRACKET, "OEM_4"},
    {VK_OEM_5, 0x2B, false, SDL_SCANCODE_BACKSLASH, "OEM_5"},
    {VK_OEM_6, 0x1B, false, SDL_SCANCODE_RIGHTBRACKET, "OEM_6"},
    {VK_OEM_7, 0x28, false, SDL_SCANCODE_APOSTROPHE, "OEM_7"},
    {VK_NUMPAD0 + 0, 0x52, false, SDL_SCANCODE_KP_0, "NUMPAD0"},
    {VK_NUMPAD0 + 1, 0x4F, false, SDL_SCANCODE_KP_1, "NUMPAD1"},
    {VK_NUMPAD0 + 2, 0x50, false, SDL_SCANCODE_KP_2, "NUMPAD2"},
    {VK_NUMPAD0 + 3, 0x51, false, SDL_SCANCODE_KP_3, "NUMPAD3"},
    {VK_NUMPAD0 + 4, 0x4B, false, SDL_SCANCODE_KP_4, "NUMPAD4"},
    {VK_NUMPAD0 + 5, 0x4C, false, SDL_SCANCODE_KP_5, "NUMPAD5"},
    {VK_NUMPAD0 + 6, 0x4D, false, SDL_SCANCODE_KP_6, "NUMPAD6"},
    {VK_NUMPAD0 + 7, 0x47, false, SDL_SCANCODE_KP_7, "NUMPAD7"},
    {VK_NUMPAD0 + 8, 0x48, false, SDL_SCANCODE_KP_8, "NUMPAD8"},
    {VK_NUMPAD0 + 9, 0x49, false, SDL_SCANCODE_KP_9, "NUMPAD9"},
    {VK_MULTIPLY, 0x37, false, SDL_SCANCODE_KP_MULTIPLY, "MULTIPLY"},
    {VK_ADD, 0x4E, false, SDL_SCANCODE_KP_PLUS, "ADD"},
    {VK_SUBTRACT, 0x4A, false, SDL_SCANCODE_KP_MINUS, "SUBTRACT"},
    {VK_DECIMAL, 0x53, false, SDL_SCANCODE_KP_PERIOD, "DECIMAL"},
    {VK_DIVIDE, 0x35, true, SDL_SCANCODE_KP_DIVIDE, "DIVIDE"},
};

// Other names people write for the same keys.
struct Alias {
    const char* alias;
    // Must match a name in kKeys, or the alias finds no key.
    const char* name;
};
// No target here is itself an alias. KeyFromName goes on through this list after a replacement, so
// a target that matched a later alias would be replaced again.
constexpr Alias kAliases[] = {
    {"ESC", "ESCAPE"},    {"ENTER", "RETURN"}, {"BACKSPACE", "BACK"}, {"PAGEUP", "PRIOR"},
    {"PAGEDOWN", "NEXT"}, {"CTRL", "CONTROL"}, {"ALT", "MENU"},       {"DEL", "DELETE"},
};

// Compares without regard to case; neither pointer may be null.
bool SameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        // std::toupper is undefined for negative values other than EOF, which a plain char above
        // 127 can be, hence the casts.
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
    }
    // The loop stops at the end of the shorter name, so the names are equal only if both ended:
    // "F1" against "F10" compares '\0' with '0' and fails.
    return *a == *b;
}

// All keys start as up. Left and right Shift share the VK_SHIFT entry, as do the two Ctrl and the
// two Alt keys, so the latest record for either side stands.
std::array<bool, 256> keysDown{};

}  // namespace

// Each scancode has one row, so left and right keys stay distinct here even where their
// virtual-key code is the same. A key without a row gives null, which the caller must check.
const KeyInfo* KeyFromSdlScancode(int scancode) {
    for (const KeyInfo& key : kKeys) {
        if (key.sdlScancode == scancode) return &key;
    }
    return nullptr;
}

// Where keys share a code the first row wins: VK_RETURN gives the main Enter key and VK_SHIFT,
// VK_CONTROL and VK_MENU the left one. Reordering those rows changes the scan code callers get.
// Letters must be upper case: 'a' is 0x61, the code of keypad 1.
const KeyInfo* KeyFromVirtualKey(UINT virtualKey) {
    for (const KeyInfo& key : kKeys) {
        if (key.virtualKey == virtualKey) return &key;
    }
    return nullptr;
}

// Accepts table names and aliases in any case: "esc" becomes "ESCAPE" and finds the VK_ESCAPE row.
// Null, empty and unknown names give null.
const KeyInfo* KeyFromName(const char* name) {
    if (!name) return nullptr;
    for (const Alias& alias : kAliases) {
        if (SameName(alias.alias, name)) name = alias.name;
    }
    for (const KeyInfo& key : kKeys) {
        if (SameName(key.name, name)) return &key;
    }
    return nullptr;
}

// Builds the bit layout Windows defines for key messages. A first press of the left arrow (scan
// code 0x4B, extended) gives 0x014B0001, and its release 0xC14B0001.
LPARAM KeyMessageLParam(const KeyInfo& key, bool down, bool altHeld, bool repeat) {
    DWORD value = 1;  // repeat count
    // The mask keeps the scan code within bits 16 to 23, clear of the flags above.
    value |= (key.scanCode & 0xFF) << 16;
    if (key.extended) value |= 1u << 24;
    // DefWindowProcW tests this bit before it treats F4 as a request to close.
    if (altHeld) value |= 1u << 29;
    // Bit 30 says the key was already down before this message, which holds for a release as well
    // as for a repeat.
    if (!down || repeat) value |= 1u << 30;
    if (!down) value |= 1u << 31;
    // The value is unsigned until this cast, so with a 64-bit LPARAM a release is still a positive
    // number; test bit 31, not the sign.
    return static_cast<LPARAM>(value);
}

// Codes of 256 and above are dropped, as they would write past the array. The state is only as
// current as the last call made here; nothing asks the keyboard itself.
void RecordKeyState(UINT virtualKey, bool down) {
    if (virtualKey < keysDown.size()) keysDown[virtualKey] = down;
}

// The range test must come first, because operator[] does not check its index; a code out of range
// counts as up.
bool IsKeyDown(UINT virtualKey) { return virtualKey < keysDown.size() && keysDown[virtualKey]; }

// Zero means the name is unknown, and no row uses that code. The side of the key is lost: "SHIFT"
// and "RSHIFT" both give 0x10, so use KeyFromName where the scan code matters.
UINT VirtualKeyFromName(const char* name) {
    const KeyInfo* key = KeyFromName(name);
    return key ? key->virtualKey : 0;
}

}  // namespace platform::win32
