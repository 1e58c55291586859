// The web build's events: the page's touches, mouse and keys, focus and visibility, heard
// through Emscripten's html5 callbacks and queued into the engine's input as they come (the
// input hands them to the game at the next frame's Input phase, as on the desktop).
#include "engine/platform_events.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "engine/assert.h"
#include "engine/screen.h"
#include "engine/window.h"
#include "web_canvas.h"

namespace engine::platform {
namespace web {
namespace {

// The canvas's size on the page and its drawing buffer's, asked of the page only after it
// resized (asking lays the page out: tens of microseconds a frame otherwise), and once in a
// while in case a change came without a resize event.
struct PageSize {
    double cssWidth = 0, cssHeight = 0;
    glm::ivec2 buffer{1, 1};
    bool stale = true;
    int framesSinceAsked = 0;
};
constexpr int kFramesBetweenChecks = 30;

PageSize& Cached() {
    static PageSize size;
    return size;
}

// The drawing buffer's pixels per CSS pixel: the screen's own up to 2. A phone's 3 would draw
// 2.25 times the pixels of 2 for a picture few can tell apart at arm's length.
double BufferPixelRatio() {
    return std::clamp(emscripten_get_device_pixel_ratio(), 0.5, kMostPixelRatio);
}

const PageSize& Refresh() {
    PageSize& size = Cached();
    emscripten_get_element_css_size(kCanvas, &size.cssWidth, &size.cssHeight);
    const double ratio = BufferPixelRatio();
    size.buffer = {std::max(1, static_cast<int>(std::lround(size.cssWidth * ratio))),
                   std::max(1, static_cast<int>(std::lround(size.cssHeight * ratio)))};
    int current[2] = {0, 0};
    emscripten_get_canvas_element_size(kCanvas, &current[0], &current[1]);
    if (current[0] != size.buffer.x || current[1] != size.buffer.y)
        emscripten_set_canvas_element_size(kCanvas, size.buffer.x, size.buffer.y);
    size.stale = false;
    size.framesSinceAsked = 0;
    return size;
}

const PageSize& Current() {
    const PageSize& size = Cached();
    return size.stale ? Refresh() : size;
}

}  // namespace

void PageResized() {
    Cached().stale = true;
}

glm::ivec2 FollowPageSize() {
    PageSize& size = Cached();
    if (++size.framesSinceAsked >= kFramesBetweenChecks) size.stale = true;
    return Current().buffer;
}

glm::vec2 FromCssPixels(double x, double y) {
    const PageSize& size = Current();
    const double scaleX = size.cssWidth > 0 ? size.buffer.x / size.cssWidth : 1.0;
    const double scaleY = size.cssHeight > 0 ? size.buffer.y / size.cssHeight : 1.0;
    return {static_cast<float>(x * scaleX), static_cast<float>(size.buffer.y - y * scaleY)};
}

}  // namespace web

namespace {

using input::Key;

// By the key's position ("KeyW" is where W is on a US keyboard, whatever the layout says).
std::optional<Key> KeyOf(std::string_view code) {
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<Key>(static_cast<int>(Key::A) + (code[3] - 'A'));
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (code[5] - '0'));
    struct Named {
        std::string_view code;
        Key key;
    };
    static constexpr Named kNamed[] = {
        {"Space", Key::Space},
        {"Enter", Key::Return},
        {"NumpadEnter", Key::Return},
        {"Escape", Key::Escape},
        {"Tab", Key::Tab},
        {"Backspace", Key::Backspace},
        {"ShiftLeft", Key::LeftShift},
        {"ShiftRight", Key::RightShift},
        {"ControlLeft", Key::LeftControl},
        {"ControlRight", Key::RightControl},
        {"AltLeft", Key::LeftAlt},
        {"AltRight", Key::RightAlt},
        {"ArrowUp", Key::UpArrow},
        {"ArrowDown", Key::DownArrow},
        {"ArrowLeft", Key::LeftArrow},
        {"ArrowRight", Key::RightArrow},
    };
    for (const Named& named : kNamed)
        if (named.code == code) return named.key;
    return std::nullopt;
}

}  // namespace

// The callbacks, with the events' object as their user data.
struct WebEvents {
    static EM_BOOL Touch(int type, const EmscriptenTouchEvent* event, void* self) {
        auto& events = *static_cast<PlatformEvents*>(self);
        for (int i = 0; i < event->numTouches; ++i) {
            const EmscriptenTouchPoint& touch = event->touches[i];
            if (!touch.isChanged) continue;
            const glm::vec2 at = web::FromCssPixels(touch.targetX, touch.targetY);
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                events.input_.QueueTouch(events.FingerId(0, touch.identifier, true),
                                         input::TouchPhase::Began, at);
                continue;
            }
            const int id = events.FingerId(0, touch.identifier, false);
            if (id < 0) continue;  // a finger that went down before the game heard touches
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                events.input_.QueueTouch(id, input::TouchPhase::Moved, at);
                continue;
            }
            events.input_.QueueTouch(id,
                                     type == EMSCRIPTEN_EVENT_TOUCHCANCEL
                                         ? input::TouchPhase::Canceled
                                         : input::TouchPhase::Ended,
                                     at);
            events.ReleaseFinger(0, touch.identifier);
        }
        return EM_TRUE;  // no scrolling, zooming or mouse events made from the touch
    }

    static EM_BOOL Mouse(int type, const EmscriptenMouseEvent* event, void* self) {
        auto& events = *static_cast<PlatformEvents*>(self);
        const glm::vec2 at = web::FromCssPixels(event->targetX, event->targetY);
        if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
            if (events.mouseDown_) events.input_.QueueTouch(0, input::TouchPhase::Moved, at);
            return EM_FALSE;
        }
        if (event->button != 0) return EM_FALSE;  // the left button is the finger
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
            events.mouseDown_ = true;
            events.input_.QueueTouch(0, input::TouchPhase::Began, at);
        } else if (events.mouseDown_) {
            events.mouseDown_ = false;
            events.input_.QueueTouch(0, input::TouchPhase::Ended, at);
        }
        return EM_TRUE;
    }

    static EM_BOOL KeyEvent(int type, const EmscriptenKeyboardEvent* event, void* self) {
        auto& events = *static_cast<PlatformEvents*>(self);
        const std::string_view code(event->code);
        if (type == EMSCRIPTEN_EVENT_KEYDOWN && !event->repeat && code == "F3") {
            if (events.onToggleFrameStats) events.onToggleFrameStats();
            return EM_TRUE;
        }
        const std::optional<Key> key = KeyOf(code);
        if (!key) return EM_FALSE;  // the browser's own keys keep working
        if (type == EMSCRIPTEN_EVENT_KEYUP) {
            events.input_.QueueKeyUp(*key);
        } else if (!event->repeat) {
            events.input_.QueueKeyDown(*key);
        }
        return EM_TRUE;  // Space and the arrows do not scroll the page
    }

    static EM_BOOL Focus(int type, const EmscriptenFocusEvent*, void* self) {
        auto& events = *static_cast<PlatformEvents*>(self);
        const bool gained = type == EMSCRIPTEN_EVENT_FOCUS;
        if (!gained && events.mouseDown_) {
            // A button held while the page lost focus is never seen going up: let it go.
            events.mouseDown_ = false;
            events.input_.QueueTouch(0, input::TouchPhase::Canceled, glm::vec2(0.f));
        }
        events.input_.QueueFocus(gained);
        return EM_FALSE;
    }

    static EM_BOOL Visibility(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
        auto& events = *static_cast<PlatformEvents*>(self);
        const bool hidden = event->hidden != 0;
        if (hidden != events.minimised_) events.input_.QueuePause(hidden);
        events.minimised_ = hidden;
        return EM_FALSE;
    }

    static EM_BOOL Resize(int, const EmscriptenUiEvent*, void*) {
        web::PageResized();
        return EM_FALSE;
    }

    static EM_BOOL FullscreenChange(int, const EmscriptenFullscreenChangeEvent*, void*) {
        web::PageResized();
        return EM_FALSE;
    }

    static void Listen(PlatformEvents* self, bool on) {
        const char* canvas = web::kCanvas;
        const char* page = EMSCRIPTEN_EVENT_TARGET_WINDOW;
        void* data = on ? self : nullptr;
        emscripten_set_touchstart_callback(canvas, data, EM_TRUE, on ? Touch : nullptr);
        emscripten_set_touchmove_callback(canvas, data, EM_TRUE, on ? Touch : nullptr);
        emscripten_set_touchend_callback(canvas, data, EM_TRUE, on ? Touch : nullptr);
        emscripten_set_touchcancel_callback(canvas, data, EM_TRUE, on ? Touch : nullptr);
        emscripten_set_mousedown_callback(canvas, data, EM_TRUE, on ? Mouse : nullptr);
        // Up and move on the page: a drag that leaves the canvas still ends.
        emscripten_set_mouseup_callback(page, data, EM_TRUE, on ? Mouse : nullptr);
        emscripten_set_mousemove_callback(page, data, EM_TRUE, on ? Mouse : nullptr);
        emscripten_set_keydown_callback(page, data, EM_TRUE, on ? KeyEvent : nullptr);
        emscripten_set_keyup_callback(page, data, EM_TRUE, on ? KeyEvent : nullptr);
        emscripten_set_focus_callback(page, data, EM_TRUE, on ? Focus : nullptr);
        emscripten_set_blur_callback(page, data, EM_TRUE, on ? Focus : nullptr);
        emscripten_set_visibilitychange_callback(data, EM_TRUE, on ? Visibility : nullptr);
        emscripten_set_resize_callback(page, data, EM_TRUE, on ? Resize : nullptr);
        emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, data, EM_TRUE,
                                                 on ? FullscreenChange : nullptr);
    }
};

PlatformEvents::PlatformEvents(Engine& engine, Window& window)
    : engine_(engine), window_(window), input_(RequireInput(engine)) {
    WebEvents::Listen(this, true);
}

PlatformEvents::~PlatformEvents() {
    WebEvents::Listen(this, false);
}

void PlatformEvents::Run(FramePhase, float) {
    Pump();
    // The interface lays itself out for the drawable size, whatever resized the page.
    if (auto* screen = engine_.Get<Screen>()) screen->SetSize(web::FollowPageSize());
}

void PlatformEvents::Pump() {
    // The browser delivered the events between frames already.
}

}  // namespace engine::platform
