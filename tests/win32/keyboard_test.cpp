// Keys as the keyboard delivers them: messages, virtual-key codes, lParam bits, and the characters
// TranslateMessage makes of them.
#include "tests/win32/recorder.h"

namespace win32test {
namespace {

// Follows a key through two steps: DeliverKey queues a key message for the shown window, and
// TranslateMessage turns a key message into a character message on the same queue. The tests take
// the results off with PeekMessageW and compare window, message and arguments. The constants here
// are fields of a key message's lParam, combined with the scan code to spell out the expected
// values. The lookup of keys by name is checked separately and needs no window.
constexpr DWORD kRepeatOne = 1;
constexpr DWORD kExtended = 1u << 24;
constexpr DWORD kAlt = 1u << 29;
constexpr DWORD kWasDown = 1u << 30;
constexpr DWORD kReleased = 1u << 31;

// The scan code occupies bits 16 to 23. Left arrow down is 1 | 0x4B0000 | 0x1000000 = 0x014B0001,
// and its release adds bits 30 and 31 for 0xC14B0001.
DWORD ScanCode(DWORD scan) { return scan << 16; }

// Arrow keys carry the extended bit, and Alt turns the message into its WM_SYS form as well as
// setting bit 29. A release always has the was-down bit, whereas a press has it only on
// auto-repeat.
TEST_F(WindowTest, DeliveredKeysBecomeKeyMessagesWithTheirLParam) {
    HWND w = CreateShown();
    // Delivered keys go to the keyboard window, so the cases mean nothing unless showing w has
    // made it that window.
    ASSERT_EQ(platform::win32::KeyboardWindow(), w);
    struct Case {
        const char* name;
        UINT key;
        bool down, alt, repeat;
        UINT message;
        DWORD lParam;
    };
    const Case cases[] = {
        {"left down", VK_LEFT, true, false, false, WM_KEYDOWN, kRepeatOne | ScanCode(0x4B) | kExtended},
        {"left auto-repeat", VK_LEFT, true, false, true, WM_KEYDOWN,
         kRepeatOne | ScanCode(0x4B) | kExtended | kWasDown},
        {"left up", VK_LEFT, false, false, false, WM_KEYUP,
         kRepeatOne | ScanCode(0x4B) | kExtended | kWasDown | kReleased},
        {"A down", 'A', true, false, false, WM_KEYDOWN, kRepeatOne | ScanCode(0x1E)},
        {"escape down", VK_ESCAPE, true, false, false, WM_KEYDOWN, kRepeatOne | ScanCode(0x01)},
        {"Alt+F4 down", VK_F4, true, true, false, WM_SYSKEYDOWN, kRepeatOne | ScanCode(0x3E) | kAlt},
        {"Alt+F4 up", VK_F4, false, true, false, WM_SYSKEYUP,
         kRepeatOne | ScanCode(0x3E) | kAlt | kWasDown | kReleased},
        {"Alt+up arrow", VK_UP, true, true, false, WM_SYSKEYDOWN, kRepeatOne | ScanCode(0x48) | kExtended | kAlt},
    };
    for (const Case& c : cases) {
        platform::win32::DeliverKey(c.key, c.down, c.alt, c.repeat);
        MSG msg;
        // Removing the message leaves the queue ready for the next case.
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << c.name;
        EXPECT_EQ(msg.hwnd, w) << c.name;
        EXPECT_EQ(msg.message, c.message) << c.name;
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>(c.key)) << c.name;
        // LPARAM is signed and may be wider than 32 bits, so only the low 32 bits are compared;
        // this matters for releases, which set bit 31.
        EXPECT_EQ(static_cast<DWORD>(msg.lParam), c.lParam) << c.name;
    }
}

// An unknown name gives 0, which is no key code. The whole name has to match, so LEFTX is not
// LEFT, and the function keys tried run from F1 to F12 with F13 refused.
TEST(KeyNames, NamesGiveVirtualKeyCodesInAnyCase) {
    struct Case {
        const char* name;
        UINT key;
    };
    const Case cases[] = {
        {"LEFT", VK_LEFT},
        {"right", VK_RIGHT},
        {"Up", VK_UP},
        {"DOWN", VK_DOWN},
        {"a", 'A'},
        {"Z", 'Z'},
        {"0", '0'},
        {"9", '9'},
        {"F1", VK_F1},
        {"f12", VK_F1 + 11},
        {"ESCAPE", VK_ESCAPE},
        {"esc", VK_ESCAPE},
        {"RETURN", VK_RETURN},
        {"enter", VK_RETURN},
        {"SPACE", VK_SPACE},
        {"PRIOR", VK_PRIOR},
        {"NEXT", VK_NEXT},
        {"MENU", VK_MENU},
        {"nope", 0},
        {"", 0},
        {"LEFTX", 0},
        {"F13", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::win32::VirtualKeyFromName(c.name), c.key) << c.name;
}

// The return value tells whether the message was a key message, not whether a character came of
// it: the left arrow and a key release return TRUE yet post nothing. Letter key codes equal the
// capitals, so 'A' without Shift yields 'a'.
TEST_F(WindowTest, TranslateMakesCharactersOfCharacterKeys) {
    HWND w = CreateShown();
    struct Case {
        UINT message;
        WPARAM key;
        BOOL result;
        UINT charMessage;  // 0: none posted
        WPARAM character;
    };
    const Case cases[] = {
        {WM_KEYDOWN, 'A', TRUE, WM_CHAR, 'a'},
        {WM_KEYDOWN, '7', TRUE, WM_CHAR, '7'},
        {WM_KEYDOWN, VK_RETURN, TRUE, WM_CHAR, '\r'},
        {WM_SYSKEYDOWN, 'X', TRUE, WM_SYSCHAR, 'x'},
        {WM_KEYDOWN, VK_LEFT, TRUE, 0, 0},
        {WM_KEYUP, 'A', TRUE, 0, 0},
        {WM_CHAR, 'A', FALSE, 0, 0},
        {WM_PAINT, 0, FALSE, 0, 0},
    };
    for (const Case& c : cases) {
        MSG key{w, c.message, c.key, 1, 0, {0, 0}};
        EXPECT_EQ(TranslateMessage(&key), c.result) << c.message << " " << c.key;
        MSG msg;
        // The range takes in both WM_CHAR and WM_SYSCHAR, so a character of the wrong kind is
        // found and reported by the comparison below.
        BOOL posted = PeekMessageW(&msg, nullptr, WM_CHAR, WM_SYSCHAR, PM_REMOVE);
        if (!c.charMessage) {
            EXPECT_FALSE(posted) << c.message << " " << c.key;
            continue;
        }
        ASSERT_TRUE(posted) << c.message << " " << c.key;
        EXPECT_EQ(msg.message, c.charMessage);
        EXPECT_EQ(msg.wParam, c.character);
        EXPECT_EQ(msg.hwnd, w);
    }
}

// The key message says nothing about Shift, so the translation must happen between the press and
// the release of Shift.
TEST_F(WindowTest, ShiftHeldGivesCapitals) {
    HWND w = CreateShown();
    platform::win32::DeliverKey(VK_SHIFT, true, false, false);
    MSG key{w, WM_KEYDOWN, 'Q', 1, 0, {0, 0}};
    TranslateMessage(&key);
    platform::win32::DeliverKey(VK_SHIFT, false, false, false);
    MSG msg;
    // The filter skips the two Shift key messages that are also waiting in the queue.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('Q'));
}

TEST_F(WindowTest, KeysWaitForAShownWindow) {
    Create();  // never shown: no keyboard window
    EXPECT_EQ(platform::win32::KeyboardWindow(), nullptr);
    platform::win32::DeliverKey(VK_LEFT, true, false, false);
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
}  // namespace win32test
