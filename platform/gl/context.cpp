#include "platform/gl/context.h"
#include "platform/core/startup_trace.h"

#include "platform/gl/state_cache.h"

#include <SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core/diagnostics.h"

namespace platform::gl {
namespace {

// The one context of the process: either EGL without a surface, or SDL's on a window.
struct Context {
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext egl = EGL_NO_CONTEXT;
    SDL_Window* window = nullptr;
    SDL_GLContext sdl = nullptr;
    bool live = false;
    // On a display, a context asked for before any window lives on this hidden window of its own, so
    // that the same context can move to the first real window with every object made in it.
    SDL_Window* holder = nullptr;
    int swapInterval = 0;      // what the window's swaps wait, in vertical blanks
    int refusedInterval = -1;  // the last interval the window system refused
};

Context current;
bool wantSoftware = false;  // the next context is for a device that asked for the software renderer
ContextInfo info;
// True while `info` describes the current context; code that replaces or destroys the context must
// clear it.
bool infoRead = false;
// The error record outlives a context: creating or destroying one leaves it alone, and ResetErrors
// clears it.
unsigned errorCount = 0;
std::string lastError;

// Runs inside the GL call that caused the message, because ConfigureContext asks for synchronous
// output; plain globals are therefore enough. The total is kept, but only the latest text.
void GLAPIENTRY OnDebugMessage(GLenum, GLenum type, GLuint, GLenum severity, GLsizei length, const GLchar* message,
                               const void*) {
    if (type != GL_DEBUG_TYPE_ERROR && severity != GL_DEBUG_SEVERITY_HIGH) return;
    ++errorCount;
    // The text is copied because GL owns it and may reuse it after the callback returns.
    lastError.assign(message, length >= 0 ? std::size_t(length) : std::strlen(message));
    if (std::getenv("PLATFORM_GL_ERRORS")) std::fprintf(stderr, "GL error: %s\n", lastError.c_str());
}

// Everything every context gets once: error reporting and the Direct3D window conventions.
void ConfigureContext() {
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(OnDebugMessage, nullptr);
    // Texel row 0 is the top row, clip-space +Y is up and depth runs 0..1, as in Direct3D.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    State().Reset();
    // Direct3D encodes writes to sRGB views and nothing else; GL does the same only with this enabled.
    State().FramebufferSrgb(true);
    infoRead = false;
}

// Client extensions belong to EGL itself, so they are queried with no display, before one is
// opened.
bool HasClientExtension(const char* name) { return epoxy_has_egl_extension(EGL_NO_DISPLAY, name); }

// The software device among the EGL devices (Mesa marks it), for a device that asks for software.
EGLDisplay OpenSoftwareDisplay() {
    if (!HasClientExtension("EGL_EXT_device_enumeration") || !HasClientExtension("EGL_EXT_platform_device") ||
        !HasClientExtension("EGL_EXT_device_query"))
        return EGL_NO_DISPLAY;
    EGLDeviceEXT devices[16];
    EGLint count = 0;
    if (!eglQueryDevicesEXT(16, devices, &count)) return EGL_NO_DISPLAY;
    for (EGLint i = 0; i < count; ++i) {
        const char* extensions = eglQueryDeviceStringEXT(devices[i], EGL_EXTENSIONS);
        if (!extensions || !std::strstr(extensions, "EGL_MESA_device_software")) continue;
        EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
        if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
    }
    return EGL_NO_DISPLAY;
}

EGLDisplay OpenHeadlessDisplay(std::string* error) {
    if (wantSoftware) {
        if (EGLDisplay display = OpenSoftwareDisplay(); display != EGL_NO_DISPLAY) return display;
    }
    if (HasClientExtension("EGL_MESA_platform_surfaceless")) {
        EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
    }
    if (HasClientExtension("EGL_EXT_device_enumeration") && HasClientExtension("EGL_EXT_platform_device")) {
        EGLDeviceEXT devices[16];
        EGLint count = 0;
        if (eglQueryDevicesEXT(16, devices, &count)) {
            for (EGLint i = 0; i < count; ++i) {
                EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
                if (display != EGL_NO_DISPLAY && eglInitialize(display, nullptr, nullptr)) return display;
            }
        }
    }
    if (error) *error = "no EGL display without a window system (surfaceless or device platform)";
    return EGL_NO_DISPLAY;
}

constexpr const char* kRequired = "the device needs OpenGL 4.5 core";

// "OpenGL <version> on <renderer>" of the current context.
std::string DescribeVersion() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string("the driver offers OpenGL ") + (version ? version : "(unknown version)") + " on " +
           (renderer ? renderer : "(unknown renderer)");
}

// Empty when the current context is 4.5 core or newer; otherwise what it is and what is needed.
std::string BelowRequired() {
    GLint major = 0, minor = 0, profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    if ((major > 4 || (major == 4 && minor >= 5)) && (profile & GL_CONTEXT_CORE_PROFILE_BIT)) return {};
    return DescribeVersion() + "; " + kRequired;
}

// What an EGL display gives when asked for any desktop GL context, to say why 4.5 core was refused.
std::string ProbeEgl(EGLDisplay display, EGLConfig config) {
    std::string offered = "no desktop OpenGL context at all";
    EGLContext probe = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (probe != EGL_NO_CONTEXT) {
        if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, probe)) {
            offered = DescribeVersion();
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        eglDestroyContext(display, probe);
    }
    return offered + "; " + kRequired;
}

// The same for a window: the context SDL makes with its default attributes.
std::string ProbeSdl(SDL_Window* window) {
    std::string offered = "no OpenGL context at all";
    SDL_GL_ResetAttributes();
    if (SDL_GLContext probe = SDL_GL_CreateContext(window)) {
        if (SDL_GL_MakeCurrent(window, probe) == 0) {
            offered = DescribeVersion();
            SDL_GL_MakeCurrent(window, nullptr);
        }
        SDL_GL_DeleteContext(probe);
    }
    return offered + "; " + kRequired;
}

// A display that was initialised but gives no context, or was opened only to be asked for its
// renderer, is left initialised: terminating the last display unloads the driver, whose one-off state
// (its LLVM and gallium set-up) then goes with the only pointers to it, and the next attempt would
// load the driver again. Only the display of a context is terminated, with the context.
bool CreateHeadless(std::string* error) {
    EGLDisplay display = OpenHeadlessDisplay(error);
    if (display == EGL_NO_DISPLAY) return false;
    if (!epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context") || !eglBindAPI(EGL_OPENGL_API)) {
        if (error) *error = "EGL display cannot make a desktop GL context current without a surface";
        return false;
    }
    EGLConfig config = nullptr;
    if (!epoxy_has_egl_extension(display, "EGL_KHR_no_config_context")) {
        const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        EGLint found = 0;
        if (!eglChooseConfig(display, configAttributes, &config, 1, &found) || found < 1) config = nullptr;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 4,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 5,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_CONTEXT_OPENGL_DEBUG,
                                 EGL_TRUE,
                                 EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        if (error) *error = "no OpenGL 4.5 core context (headless, EGL): " + ProbeEgl(display, config);
        return false;
    }
    if (std::string below = BelowRequired(); !below.empty()) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, context);
        if (error) *error = "no OpenGL 4.5 core context (headless, EGL): " + below;
        return false;
    }
    current = Context{display, context, nullptr, nullptr, true, nullptr};
    return true;
}

bool CreateOnWindow(SDL_Window* window, std::string* error) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        std::string refused = SDL_GetError();
        if (error) *error = "no OpenGL 4.5 core context on the window (" + refused + "): " + ProbeSdl(window);
        return false;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        if (error) *error = std::string("cannot make the window's context current: ") + SDL_GetError();
        SDL_GL_DeleteContext(context);
        return false;
    }
    if (std::string below = BelowRequired(); !below.empty()) {
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(context);
        if (error) *error = "no OpenGL 4.5 core context on the window: " + below;
        return false;
    }
    SDL_GL_SetSwapInterval(0);  // presentation never waits for the vertical blank
    current = Context{EGL_NO_DISPLAY, EGL_NO_CONTEXT, window, context, true, nullptr};
    return true;
}

// True when SDL shows windows on a display (the window system was chosen and is not headless).
bool OnDisplay() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0;
}

// A windowless context on a display: SDL's, on a hidden window. Mixing it with an EGL context made
// first is what GLX refuses (BadAccess), and one context then serves both the adapter query and the
// devices, before and after their window exists.
bool CreateOnHolder(std::string* error) {
    SDL_Window* holder = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!holder) {
        if (error) *error = std::string("cannot make a hidden window for the context: ") + SDL_GetError();
        return false;
    }
    if (!CreateOnWindow(holder, error)) {
        SDL_DestroyWindow(holder);
        return false;
    }
    current.holder = holder;
    return true;
}

// Moves the current SDL context to `window`; false when GLX cannot draw there with it.
bool MoveTo(SDL_Window* window) {
    if (SDL_GL_MakeCurrent(window, current.sdl) != 0) {
        SDL_GL_MakeCurrent(current.window, current.sdl);
        return false;
    }
    SDL_GL_SetSwapInterval(current.swapInterval);
    current.window = window;
    if (current.holder) {
        SDL_DestroyWindow(current.holder);
        current.holder = nullptr;
    }
    return true;
}

}  // namespace

bool IsSoftwareRenderer(const std::string& renderer) {
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR"})
        if (renderer.find(name) != std::string::npos) return true;
    return false;
}

bool CreateSoftwareContext(std::string* error) {
    if (current.live) return true;
    wantSoftware = true;
    bool made = CreateContext(nullptr, error);
    wantSoftware = false;
    return made;
}

bool CreateContext(void* sdlWindow, std::string* error) {
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    if (current.live) {
        // A headless device draws only into its own framebuffers, so any context serves it.
        if (!window || current.window == window) return true;
        if (current.sdl && MoveTo(window)) return true;
        DestroyContext();
    }
    std::string reason;
    bool made = window        ? CreateOnWindow(window, &reason)
                : OnDisplay() ? CreateOnHolder(&reason)
                              : CreateHeadless(&reason);
    if (made) {
        ConfigureContext();
        TraceStartup("GL context");
        return true;
    }
    // Said once: without a context nothing draws, and later attempts fail the same way.
    static bool told = false;
    if (!told) Notify("%s", reason.c_str());
    told = true;
    if (error) *error = reason;
    return false;
}

void DestroyContext() {
    if (!current.live) return;
    if (current.sdl) {
        SDL_GL_MakeCurrent(current.window, nullptr);
        SDL_GL_DeleteContext(current.sdl);
        if (current.holder) SDL_DestroyWindow(current.holder);
    } else {
        eglMakeCurrent(current.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(current.display, current.egl);
        eglTerminate(current.display);
    }
    current = Context{};
    infoRead = false;
    State().Invalidate();
}

bool HasContext() { return current.live; }

void* ContextWindow() { return current.holder ? nullptr : current.window; }

void SetSwapInterval(int interval) {
    // Asked of the window system only when it changes (Present calls this every frame), and a refused
    // interval only once.
    if (!current.live || !current.sdl || interval == current.swapInterval || interval == current.refusedInterval)
        return;
    if (SDL_GL_SetSwapInterval(interval) == 0) {
        current.swapInterval = interval;
        current.refusedInterval = -1;
        return;
    }
    current.refusedInterval = interval;
    Diagnose(
        "Present: SyncInterval %d: the window system cannot wait for vertical blanks (SDL: %s); frames are "
        "shown at once",
        interval, SDL_GetError());
}

int SwapInterval() { return current.live && current.sdl ? SDL_GL_GetSwapInterval() : 0; }

bool CanMoveToWindow() { return current.live && current.sdl; }

bool MoveToWindow(void* sdlWindow) {
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    if (!window || !CanMoveToWindow()) return false;
    return current.window == window || MoveTo(window);
}

void SwapWindow() {
    if (current.live && current.window) SDL_GL_SwapWindow(current.window);
}

namespace {

// Mesa's renderer query through GLX, for SDL's context on an X display: the video memory in MiB,
// whether it is system memory, and the PCI identifiers (all ones where the driver has none).
void QueryMesaRenderer(ContextInfo& described) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!current.sdl || !driver || SDL_strcmp(driver, "x11") != 0 || !glXGetCurrentContext()) return;
    Display* display = glXGetCurrentDisplay();
    if (!display || !epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_query_renderer")) return;
    unsigned values[3] = {};  // the widest answer is three values
    if (glXQueryCurrentRendererIntegerMESA(GLX_RENDERER_VIDEO_MEMORY_MESA, values))
        described.dedicatedVideoMemory = std::uint64_t(values[0]) << 20;
    if (glXQueryCurrentRendererIntegerMESA(GLX_RENDERER_UNIFIED_MEMORY_ARCHITECTURE_MESA, values))
        described.unifiedMemory = values[0] != 0;
    if (glXQueryCurrentRendererIntegerMESA(GLX_RENDERER_VENDOR_ID_MESA, values) && values[0] != 0xFFFFFFFFu)
        described.vendorId = values[0];
    if (glXQueryCurrentRendererIntegerMESA(GLX_RENDERER_DEVICE_ID_MESA, values) && values[0] != 0xFFFFFFFFu)
        described.deviceId = values[0];
}

// What the current context reports about itself; `own` is the process's context (not a probe of an
// EGL device), the only one the window system's renderer query can speak for.
ContextInfo DescribeCurrent(bool own) {
    ContextInfo described;
    described.renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    described.vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    if (own) QueryMesaRenderer(described);
    // The vendors' own queries give the dedicated memory proper; they win over Mesa's figure.
    if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
        GLint kilobytes = 0;
        glGetIntegerv(GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX, &kilobytes);
        described.dedicatedVideoMemory = std::uint64_t(kilobytes) * 1024;
    } else if (epoxy_has_gl_extension("GL_ATI_meminfo") && described.dedicatedVideoMemory == 0) {
        // The closest this extension comes to a size: the free texture memory of the pool, in kilobytes.
        GLint values[4] = {};
        glGetIntegerv(GL_TEXTURE_FREE_MEMORY_ATI, values);
        described.dedicatedVideoMemory = std::uint64_t(values[0]) * 1024;
    }
    return described;
}

// True when the EGL device is Mesa's software renderer, which a software context of our own already is:
// the device would answer with our own renderer, and a context made only to ask costs tens of ms.
bool IsOwnSoftwareDevice(EGLDeviceEXT device, const ContextInfo& own) {
    if (!IsSoftwareRenderer(own.renderer) || !HasClientExtension("EGL_EXT_device_query")) return false;
    const char* extensions = eglQueryDeviceStringEXT(device, EGL_EXTENSIONS);
    return extensions && std::strstr(extensions, "EGL_MESA_device_software") != nullptr;
}

// Opens a short-lived context on each EGL device to ask for its renderer; the device that is our own
// software renderer answers with `own` without one.
std::vector<ContextInfo> DescribeEglDevices(const ContextInfo& own) {
    std::vector<ContextInfo> found;
    if (!HasClientExtension("EGL_EXT_device_enumeration") || !HasClientExtension("EGL_EXT_platform_device"))
        return found;
    EGLDeviceEXT devices[16];
    EGLint count = 0;
    if (!eglQueryDevicesEXT(16, devices, &count)) return found;
    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           4,       EGL_CONTEXT_MINOR_VERSION, 5, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    for (EGLint i = 0; i < count; ++i) {
        if (IsOwnSoftwareDevice(devices[i], own)) {
            found.push_back(own);
            continue;
        }
        EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) continue;
        if (epoxy_has_egl_extension(display, "EGL_KHR_surfaceless_context") &&
            epoxy_has_egl_extension(display, "EGL_KHR_no_config_context") && eglBindAPI(EGL_OPENGL_API)) {
            EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
            if (context != EGL_NO_CONTEXT) {
                if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
                    found.push_back(DescribeCurrent(false));
                eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
                eglDestroyContext(display, context);
            }
        }
    }
    return found;
}

void MakeCurrentAgain() {
    if (!current.live) return;
    if (current.sdl)
        SDL_GL_MakeCurrent(current.window, current.sdl);
    else
        eglMakeCurrent(current.display, EGL_NO_SURFACE, EGL_NO_SURFACE, current.egl);
}

}  // namespace

const std::vector<ContextInfo>& Renderers() {
    static std::vector<ContextInfo> renderers;
    static bool enumerated = false;
    if (enumerated) return renderers;
    enumerated = true;
    const ContextInfo own = Info();
    if (!own.renderer.empty()) renderers.push_back(own);
    std::vector<ContextInfo> devices = DescribeEglDevices(own);
    MakeCurrentAgain();
    bool ownSkipped = false;
    for (auto& device : devices) {
        // The context's own renderer is usually among the devices; it is listed once, first.
        if (!ownSkipped && device.renderer == own.renderer) {
            ownSkipped = true;
            continue;
        }
        renderers.push_back(std::move(device));
    }
    TraceStartup("GL renderers of the adapters");
    return renderers;
}

const ContextInfo& Info() {
    if (infoRead) return info;
    if (!current.live && !CreateContext(nullptr, nullptr)) {
        info = ContextInfo{};
        return info;
    }
    info = DescribeCurrent(true);
    infoRead = true;
    return info;
}

unsigned ErrorCount() { return errorCount; }
std::string LastError() { return lastError; }
void ResetErrors() {
    errorCount = 0;
    lastError.clear();
}

}  // namespace platform::gl
