// SDL2 windows: real windows on a display, their events turned into the system's messages.
#include <SDL.h>
#include <SDL_syswm.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <thread>  // std::this_thread

#include "platform/win32/keys.h"
#include "platform/win32/resources.h"
#include "platform/win32/utf8.h"
#include "platform/win32/window_backend.h"

namespace platform::win32 {
namespace {

SDL_Window* SdlOf(const Window& window) { return static_cast<SDL_Window*>(window.sdlWindow); }

// The display the environment names, for messages: "display ':99'" or "Wayland display 'wayland-0'".
std::string DisplayName() {
    const char* x11 = SDL_getenv("DISPLAY");
    if (x11 && *x11) return "display '" + std::string(x11) + "'";
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    return "Wayland display '" + std::string(wayland ? wayland : "") + "'";
}

class SdlBackend final : public WindowBackend {
    static constexpr int kBoxOpen = 1;  // SDL answers 0 or -1
    static constexpr Uint32 kModalTurnMs = 10;

public:
    ~SdlBackend() override {
        if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Create(Window& window, int x, int y) override {
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
        if (window.style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
        int sdlX = x == CW_USEDEFAULT ? SDL_WINDOWPOS_UNDEFINED : x;
        int sdlY = x == CW_USEDEFAULT ? SDL_WINDOWPOS_UNDEFINED : y;
        // SDL sizes the client area and needs at least one pixel each way.
        SDL_Window* sdl = SDL_CreateWindow(ToUtf8(window.title).c_str(), sdlX, sdlY, std::max(1, window.clientWidth),
                                           std::max(1, window.clientHeight), flags);
        if (!sdl) return false;
        if (const std::vector<IconImage>* icons = IconImagesOf(window.icon)) SetIcon(sdl, *icons);
        if (IsArrowCursor(window.cursor)) SDL_SetCursor(arrow_);
        window.sdlWindow = sdl;
        windows_[SDL_GetWindowID(sdl)] = Entry{window.handle, false};
        return true;
    }

    void Destroy(Window& window) override {
        SDL_Window* sdl = SdlOf(window);
        if (!sdl) return;
        windows_.erase(SDL_GetWindowID(sdl));
        window.sdlWindow = nullptr;
        // A GL context still current on the window keeps it (hidden) until the process ends, as a
        // device outlives its window on the system.
        if (SDL_GL_GetCurrentWindow() == sdl) return;
        SDL_DestroyWindow(sdl);
    }

    void Show(Window& window) override {
        SDL_ShowWindow(SdlOf(window));
        ApplyReportedFrame(window.handle);
    }
    void Hide(Window& window) override { SDL_HideWindow(SdlOf(window)); }
    void Minimize(Window& window) override { SDL_MinimizeWindow(SdlOf(window)); }
    void Maximize(Window& window) override { SDL_MaximizeWindow(SdlOf(window)); }
    void Restore(Window& window) override { SDL_RestoreWindow(SdlOf(window)); }
    void SetClientSize(Window& window, LONG width, LONG height) override {
        SDL_SetWindowSize(SdlOf(window), std::max<LONG>(width, 1), std::max<LONG>(height, 1));
    }

    void Pump() override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_WINDOWEVENT) {
                OnWindowEvent(event.window);
            } else if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
                OnKey(event.key);
            }
            // SDL_QUIT is ignored: closing arrives per window, and signals belong to the launcher.
        }
    }

    // Modal as the system's boxes are: SDL's box runs its own loop on a thread of its own, while this one
    // keeps the application's windows served (a size change or a paint request reaches the window
    // procedure); when the box closes, every window is repainted where it was.
    bool ShowMessageBox(Window* owner, const char* text, const char* caption, UINT type) override {
        BoxCall call;
        call.flags = (type & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        call.parent = owner ? SdlOf(*owner) : nullptr;
        call.text = text;
        call.caption = caption;
        // SDL's own thread, so that what SDL keeps per thread (its error text) goes when it ends.
        SDL_Thread* box = SDL_CreateThread(RunBox, "message box", &call);
        if (!box) return false;
        std::atomic<int>& result = call.result;
        const std::atomic<pid_t>& boxThread = call.thread;
        WaitForBoxProcess(boxThread, result);
        while (result == kBoxOpen) {
            ModalTurn();
            SDL_Delay(kModalTurnMs);
        }
        SDL_WaitThread(box, nullptr);
        InvalidateThreadWindows();
        return result == 0;
    }

    // False, with the reason, when SDL cannot show windows on the display the environment names.
    struct BoxCall {
        Uint32 flags = 0;
        SDL_Window* parent = nullptr;
        const char* text = "";
        const char* caption = "";
        std::atomic<int> result{kBoxOpen};
        std::atomic<pid_t> thread{0};
    };

    static int RunBox(void* data) {
        auto* call = static_cast<BoxCall*>(data);
        call->thread = static_cast<pid_t>(syscall(SYS_gettid));
        call->result = SDL_ShowSimpleMessageBox(call->flags, call->caption, call->text, call->parent);
        return 0;
    }

    // On X11, SDL shows the box from a child process forked by the box's thread. A fork while this
    // thread is inside Xlib would leave Xlib's locks taken in the child, so this thread keeps out of the
    // window system until the child exists (or the box is already over).
    static void WaitForBoxProcess(const std::atomic<pid_t>& thread, const std::atomic<int>& result) {
        constexpr int kWaitMs = 2000;
        for (int waited = 0; waited < kWaitMs && result == kBoxOpen; ++waited) {
            if (pid_t tid = thread.load()) {
                std::ifstream children("/proc/self/task/" + std::to_string(tid) + "/children");
                std::string first;
                if (children >> first) return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    bool Start(std::string& reason) {
        // Signals stay with the launcher, which closes the window the normal way.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // Only an X display named: SDL goes to it, not to Wayland or its off-screen driver, so that a
        // display that cannot be opened is seen as such (SDL_VIDEODRIVER, when set, still wins).
        const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
        if (!wayland || !*wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            reason = "cannot open " + DisplayName() + " (SDL: " + SDL_GetError() + ")";
            return false;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) {
            reason = "SDL has no window-system driver for " + DisplayName() + " (only '" +
                     std::string(driver ? driver : "none") + "')";
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        // SDL sets up GLX for its first GL window with a context of its own, which fails while another
        // API's context is current on the thread; doing it now, before any context exists, avoids that.
        if (SDL_GL_LoadLibrary(nullptr) != 0) {
            reason = "cannot load OpenGL for " + DisplayName() + " (SDL: " + SDL_GetError() + ")";
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        started_ = true;
        return true;
    }

private:
    struct Entry {
        HWND handle;
        bool frameApplied;  // the window manager has told its frame and the client size follows it
    };

    // The whole set goes to the window manager, which picks the size it shows (title bar, task list,
    // switcher): on X11 as _NET_WM_ICON, which holds any number of images where SDL gives it one. Other
    // window systems get the largest image through SDL.
    static void SetIcon(SDL_Window* sdl, const std::vector<IconImage>& icons) {
        if (SetX11Icons(sdl, icons)) return;
        const IconImage& icon = icons.front();
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(icon.rgba.data()), icon.width, icon.height,
                                               32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
        if (!surface) return;
        SDL_SetWindowIcon(sdl, surface);
        SDL_FreeSurface(surface);
    }

    // Xlib is SDL's, loaded by SDL itself on X11; the three calls needed come from it by name, so the
    // layer does not link the X libraries.
    static bool SetX11Icons(SDL_Window* sdl, const std::vector<IconImage>& icons) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return false;
        static void* xlib = SDL_LoadObject("libX11.so.6");
        if (!xlib) return false;
        using InternAtom = Atom (*)(Display*, const char*, Bool);
        using ChangeProperty = int (*)(Display*, ::Window, Atom, Atom, int, int, const unsigned char*, int);
        using Flush = int (*)(Display*);
        auto internAtom = reinterpret_cast<InternAtom>(SDL_LoadFunction(xlib, "XInternAtom"));
        auto changeProperty = reinterpret_cast<ChangeProperty>(SDL_LoadFunction(xlib, "XChangeProperty"));
        auto flush = reinterpret_cast<Flush>(SDL_LoadFunction(xlib, "XFlush"));
        if (!internAtom || !changeProperty || !flush) return false;
        // Each image is its width, its height and its pixels as ARGB, one CARDINAL each; Xlib takes
        // 32-bit properties as longs.
        std::vector<long> data;
        for (const IconImage& icon : icons) {
            data.push_back(icon.width);
            data.push_back(icon.height);
            for (std::size_t i = 0; i < icon.rgba.size(); i += 4) {
                const unsigned char* p = &icon.rgba[i];
                data.push_back(long(std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 |
                                    std::uint32_t(p[2])));
            }
        }
        Display* display = info.info.x11.display;
        const Atom netWmIcon = internAtom(display, "_NET_WM_ICON", False);
        const Atom cardinal = internAtom(display, "CARDINAL", False);
        changeProperty(display, info.info.x11.window, netWmIcon, cardinal, 32, PropModeReplace,
                       reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
        flush(display);
        return true;
    }

    std::shared_ptr<Window> WindowOf(Uint32 id, Entry** entry = nullptr) {
        auto it = windows_.find(id);
        if (it == windows_.end()) return nullptr;
        if (entry) *entry = &it->second;
        auto window = FindWindow(it->second.handle);
        return window && !window->destroying ? window : nullptr;
    }

    // The outer size is what CreateWindowExW asked for; once the window manager reports its frame,
    // the client area is that size less the real frame instead of the usual one.
    void ApplyReportedFrame(HWND handle) {
        auto window = FindWindow(handle);
        SDL_Window* sdl = window ? SdlOf(*window) : nullptr;
        if (!sdl) return;
        Entry& entry = windows_[SDL_GetWindowID(sdl)];
        if (entry.frameApplied || window->sizeKind != SIZE_RESTORED) return;
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(sdl, &top, &left, &bottom, &right) != 0) return;
        if (top + left + bottom + right == 0) return;  // no frame reported (yet)
        entry.frameApplied = true;
        LONG width = std::max(window->outerWidth - left - right, 0);
        LONG height = std::max(window->outerHeight - top - bottom, 0);
        if (width == window->clientWidth && height == window->clientHeight) return;
        SetClientSize(*window, width, height);
        ApplyClientSize(window, width, height, SIZE_RESTORED);
    }

    void OnWindowEvent(const SDL_WindowEvent& event) {
        Entry* entry = nullptr;
        auto window = WindowOf(event.windowID, &entry);
        if (!window) return;
        int width = 0, height = 0;
        switch (event.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                if (window->sizeKind != SIZE_MINIMIZED)
                    ApplyClientSize(window, event.data1, event.data2, window->sizeKind);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                ApplyClientSize(window, 0, 0, SIZE_MINIMIZED);
                break;
            case SDL_WINDOWEVENT_MAXIMIZED:
                SDL_GetWindowSize(SdlOf(*window), &width, &height);
                ApplyClientSize(window, width, height, SIZE_MAXIMIZED);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                SDL_GetWindowSize(SdlOf(*window), &width, &height);
                ApplyClientSize(window, width, height, SIZE_RESTORED);
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                InvalidateClient(*window);
                break;
            case SDL_WINDOWEVENT_CLOSE:
                // The close button: the system menu's close, which sends WM_CLOSE.
                Send(window, WM_CLOSE, 0, 0);
                return;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                SetKeyboardWindow(window->handle);
                break;
            default:
                break;
        }
        if (!entry->frameApplied) ApplyReportedFrame(window->handle);
    }

    void OnKey(const SDL_KeyboardEvent& event) {
        const KeyInfo* key = KeyFromSdlScancode(event.keysym.scancode);
        auto window = WindowOf(event.windowID);
        if (!key || !window) return;
        bool down = event.state == SDL_PRESSED;
        bool alt = (event.keysym.mod & KMOD_ALT) != 0 || key->virtualKey == VK_MENU;
        PostKey(window->handle, *key, down, alt, event.repeat != 0);
    }

    std::map<Uint32, Entry> windows_;
    SDL_Cursor* arrow_ = nullptr;
    bool started_ = false;
};

}  // namespace

std::unique_ptr<WindowBackend> MakeSdlBackend(std::string& reason) {
    auto backend = std::make_unique<SdlBackend>();
    if (!backend->Start(reason)) return nullptr;
    return backend;
}

}  // namespace platform::win32
