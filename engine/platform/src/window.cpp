// libepoxy's header comes before any SDL header that could pull in the system's GL one.
#include <epoxy/gl.h>

#include "engine/window.h"

#include <SDL.h>

#include <algorithm>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>
#endif

#include "third_party_allocations.h"

#if defined(__SANITIZE_ADDRESS__)
// Allocations the graphics driver and its shader compiler keep for the life of the process
// are not leaks of ours (see third_party_allocations.h).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libLLVM\n"
           "leak:libEGL_mesa\n"
           "leak:libGLX_mesa\n"
           "leak:libgallium\n"
           "leak:swrast_dri\n"
           "leak:libdbus-1\n";
}
#endif

namespace engine::platform {

void detail::PinDriverLibraries() {
#if defined(__SANITIZE_ADDRESS__)
    // Every library loaded now stays: the driver pulls in many (its compiler, the GL dispatch
    // with its thread-local state, the display's), and one unloaded under a thread that used
    // it leaves thread-local storage behind that the leak checker cannot read at exit.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && *name) dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
#endif
}

namespace {

constexpr int kMaxWindowSide = 16384;

const char* GlString(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "?";
}

void RequestContext(GraphicsApi api) {
    const bool es = api == GraphicsApi::OpenGLES30;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
}

const char* ApiName(GraphicsApi api) {
    return api == GraphicsApi::OpenGLES30 ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
}

}  // namespace

bool DisplayAvailable(std::string& why) {
    detail::ThirdPartyAllocations thirdParty;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        if (why.empty()) why = "no video driver could start";
        return false;
    }
    // SDL falls back on its invisible drivers when it finds no display; only someone who
    // asked for one by name gets it.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    const bool invisible = driver == "offscreen" || driver == "dummy" || driver == "evdev";
    if (invisible && !(asked && driver == asked)) {
        why =
            "no X11 or Wayland display was found (DISPLAY and WAYLAND_DISPLAY are unset or "
            "unreachable); SDL offers only its invisible \"" +
            driver + "\" driver";
        return false;
    }
    return true;
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    if (options.width < 1 || options.height < 1 || options.width > kMaxWindowSide ||
        options.height > kMaxWindowSide) {
        error = "window size " + std::to_string(options.width) + "x" +
                std::to_string(options.height) + " is out of range";
        return nullptr;
    }
    detail::ThirdPartyAllocations thirdParty;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Window> window(new Window());
    window->api_ = options.api;
    RequestContext(options.api);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         options.width, options.height, flags);
    if (!window->window_) {
        error = std::string("the window cannot be created: ") + SDL_GetError();
        return nullptr;  // the destructor gives the video subsystem back
    }
    window->context_ = SDL_GL_CreateContext(window->window_);
    if (!window->context_) {
        error = std::string("no ") + ApiName(options.api) + " context: " + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(window->window_, window->context_);
    const int version = epoxy_gl_version();
    const bool es = !epoxy_is_desktop_gl();
    if (es != (options.api == GraphicsApi::OpenGLES30) || version < (es ? 30 : 33)) {
        error = std::string("asked for ") + ApiName(options.api) + ", got " + GlString(GL_VERSION);
        return nullptr;
    }
    detail::PinDriverLibraries();
    window->vsyncAccepted_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    window->description_ = std::string(GlString(GL_VERSION)) + " / " + GlString(GL_RENDERER);
    return window;
}

Window::~Window() {
    detail::PinDriverLibraries();  // also what drawing loaded since the window opened
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::DrawableSize() const {
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    return {width, height};
}

void Window::Present() {
    SDL_GL_SwapWindow(window_);
    // An offscreen window's swap does nothing (its surface has one buffer), so the driver
    // would queue every frame's drawing for ever; a flush hands the frame over each time.
    glFlush();
}

void Window::Finish() {
    glFinish();
}

void Window::SetFullscreen(bool fullscreen) {
    SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

}  // namespace engine::platform
