// The web build's window: the page's canvas with a WebGL 2 context (OpenGL ES 3.0, drawn by
// the renderer's ES path). The browser shows each frame when the frame callback returns, so
// presenting is a flush; the canvas's drawing buffer follows its size on the page (see
// web_platform_events.cpp).
#include "engine/gl.h"

#include <emscripten/html5.h>

#include "engine/window.h"
#include "web_canvas.h"

namespace engine::platform {
namespace {

const char* GlString(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "?";
}

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE CreateContext() {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    // Screenshots read the frame after it was drawn, within the same callback: no need to
    // keep the buffer beyond it.
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    return emscripten_webgl_create_context(web::kCanvas, &attributes);
}

}  // namespace

bool DisplayAvailable(std::string& why) {
    // The page is the display; whether WebGL 2 is there is known only by asking for it.
    why.clear();
    return true;
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
    if (options.api != GraphicsApi::OpenGLES30) {
        error = "the browser offers OpenGL ES 3.0 (WebGL 2) only";
        return nullptr;
    }
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = CreateContext();
    if (context <= 0) {
        error = "this browser has no WebGL 2";
        return nullptr;
    }
    emscripten_webgl_make_context_current(context);
    std::unique_ptr<Window> window(new Window());
    window->api_ = GraphicsApi::OpenGLES30;
    window->context_ = reinterpret_cast<void*>(static_cast<std::intptr_t>(context));
    // The browser paces the frames itself (its frame callback runs at the display's rate).
    window->vsyncAccepted_ = options.vsync;
    web::FollowPageSize();
    window->description_ = std::string(GlString(GL_VERSION)) + " / " + GlString(GL_RENDERER);
    return window;
}

Window::~Window() {
    const auto context =
        static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<std::intptr_t>(context_));
    if (context > 0) emscripten_webgl_destroy_context(context);
}

glm::ivec2 Window::DrawableSize() const {
    int width = 0, height = 0;
    emscripten_get_canvas_element_size(web::kCanvas, &width, &height);
    return {width, height};
}

void Window::Present() {
    glFlush();
}

void Window::Finish() {
    glFinish();
}

void Window::SetFullscreen(bool fullscreen) {
    // Browsers allow it only inside a touch or key handler: asked now, done on the next one.
    if (fullscreen) {
        emscripten_request_fullscreen(web::kCanvas, EM_TRUE);
    } else {
        emscripten_exit_fullscreen();
    }
}

}  // namespace engine::platform
