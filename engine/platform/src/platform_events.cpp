/*
 * Drains SDL's event queue once per Input phase and translates each event into queued calls on the
 * engine's input. Run pumps the queue, Handle picks a handler by event type, and the handler
 * converts positions and ids before queueing. Fingers and the left mouse button share one touch
 * stream, kept apart by id. The handlers share state: the finger table, and flags that pair each
 * mouse press with one ending and each minimise with one resume. After the pump, the drawable size
 * is handed to the Screen if the engine has one.
 */
#include "engine/platform_events.h"

#include <SDL.h>

#include <algorithm>
#include <optional>

#include "engine/assert.h"
#include "engine/screen.h"
#include "engine/window.h"

namespace engine::platform {
namespace {

using input::Key;

// Letters and digits 1 to 9 are mapped by offset, so Key must keep A to Z and Digit1 to Digit9 in
// unbroken order: SDL_SCANCODE_D lies 3 past A and gives Key::A + 3. A key without a mapping gives
// nullopt, which HandleKey drops.
std::optional<Key> KeyOf(SDL_Scancode code) {
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
    // SDL numbers the digit row 1..9, then 0.
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (code - SDL_SCANCODE_1));
    switch (code) {
        case SDL_SCANCODE_0:
            return Key::Digit0;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
            return Key::Return;
        // Both enter keys share Key::Return, so letting go of either one queues a key up for it.
        case SDL_SCANCODE_KP_ENTER:
            return Key::Return;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_AC_BACK:
            return Key::Escape;  // a phone's back button
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftControl;
        case SDL_SCANCODE_RCTRL:
            return Key::RightControl;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        case SDL_SCANCODE_UP:
            return Key::UpArrow;
        case SDL_SCANCODE_DOWN:
            return Key::DownArrow;
        case SDL_SCANCODE_LEFT:
            return Key::LeftArrow;
        case SDL_SCANCODE_RIGHT:
            return Key::RightArrow;
        default:
            return std::nullopt;
    }
}

}  // namespace

// Keeps references to the engine, its input and the window, so all three must outlive this object.
PlatformEvents::PlatformEvents(Engine& engine, Window& window)
    : engine_(engine), window_(window), input_(RequireInput(engine)) {}

void PlatformEvents::Run(FramePhase, float) {
    Pump();
    // The interface lays itself out for the drawable size, whatever resized the window.
    if (auto* screen = engine_.Get<Screen>()) screen->SetSize(window_.DrawableSize());
}

// SDL_PollEvent also collects new events from the system, so this must run on the thread that set
// up SDL's video.
void PlatformEvents::Pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
}

void PlatformEvents::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            engine_.Quit();
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            HandleFinger(event);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            HandleMouse(event);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            HandleKey(event);
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(event);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            input_.QueuePause(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            input_.QueuePause(false);
            break;
        default:
            break;
    }
}

// Only a finger going down may claim an id; motion and lifting look it up and get -1 for an
// unknown finger.
void PlatformEvents::HandleFinger(const SDL_Event& event) {
    const SDL_TouchFingerEvent& finger = event.tfinger;
    const glm::vec2 position = FromNormalised(finger.x, finger.y);
    if (event.type == SDL_FINGERDOWN) {
        input_.QueueTouch(FingerId(finger.touchId, finger.fingerId, true), input::TouchPhase::Began,
                          position);
        return;
    }
    const int id = FingerId(finger.touchId, finger.fingerId, false);
    if (id < 0) return;  // a finger that went down before the window had it
    if (event.type == SDL_FINGERMOTION) {
        input_.QueueTouch(id, input::TouchPhase::Moved, position);
        return;
    }
    input_.QueueTouch(id, input::TouchPhase::Ended, position);
    // Frees the id for reuse: with fingers 1 and 2 down, lifting 1 makes the next new finger 1
    // again, while 2 keeps its id.
    ReleaseFinger(finger.touchId, finger.fingerId);
}

void PlatformEvents::HandleMouse(const SDL_Event& event) {
    // Touch screens also send mouse events made from the first finger: the finger counts.
    if (event.type == SDL_MOUSEMOTION) {
        // Movement counts only during a press, so plain hovering queues nothing.
        if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) return;
        input_.QueueTouch(0, input::TouchPhase::Moved, FromWindow(event.motion.x, event.motion.y));
        return;
    }
    const SDL_MouseButtonEvent& button = event.button;
    if (button.which == SDL_TOUCH_MOUSEID || button.button != SDL_BUTTON_LEFT) return;
    const glm::vec2 position = FromWindow(button.x, button.y);
    if (event.type == SDL_MOUSEBUTTONDOWN) {
        mouseDown_ = true;
        input_.QueueTouch(0, input::TouchPhase::Began, position);
    } else if (mouseDown_) {
        // Reached only while a press is open. If losing focus has already cancelled it, the late
        // release is dropped and the press does not end twice.
        mouseDown_ = false;
        input_.QueueTouch(0, input::TouchPhase::Ended, position);
    }
}

void PlatformEvents::HandleKey(const SDL_Event& event) {
    const SDL_KeyboardEvent& key = event.key;
    // Holding F3 or F11 toggles once. Their repeats and releases pass on to KeyOf, which has no
    // mapping for them, so they end there.
    if (event.type == SDL_KEYDOWN && key.repeat == 0) {
        if (key.keysym.scancode == SDL_SCANCODE_F3) {
            if (onToggleFrameStats) onToggleFrameStats();
            return;
        }
        if (key.keysym.scancode == SDL_SCANCODE_F11) {
            if (onToggleFullscreen) {
                onToggleFullscreen();
            } else {
                fullscreen_ = !fullscreen_;
                window_.SetFullscreen(fullscreen_);
            }
            return;
        }
    }
    const std::optional<Key> mapped = KeyOf(key.keysym.scancode);
    if (!mapped) return;
    if (event.type == SDL_KEYUP) {
        input_.QueueKeyUp(*mapped);
    } else if (key.repeat == 0) {
        input_.QueueKeyDown(*mapped);
    }
}

void PlatformEvents::HandleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            input_.QueueFocus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A button held while the window lost focus is never seen going up: let it go.
            if (mouseDown_) {
                mouseDown_ = false;
                // The position is only a filler, not where the pointer was. The cancel is queued
                // ahead of the focus loss.
                input_.QueueTouch(0, input::TouchPhase::Canceled, glm::vec2(0.f));
            }
            input_.QueueFocus(false);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            input_.QueuePause(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            // Maximising a window that was not minimised also arrives here, and the flag keeps it
            // from queueing a resume that no pause preceded.
            if (minimised_) input_.QueuePause(false);
            minimised_ = false;
            break;
        default:
            break;
    }
}

// The added half aims at the middle of a window unit, and y is flipped. With a 1280x720 window and
// a 2560x1440 drawable the scale is 2, so (0, 0) becomes (1, 1439) and (0, 719) becomes (1, 1). A
// window size of zero falls back to a scale of 1 instead of dividing by it.
glm::vec2 PlatformEvents::FromWindow(int x, int y) const {
    int width = 0, height = 0;
    SDL_GetWindowSize(window_.Native(), &width, &height);
    const glm::vec2 drawable = window_.DrawableSize();
    // Drawable pixels can outnumber window units (high-density displays).
    const glm::vec2 scale =
        width > 0 && height > 0
            ? drawable / glm::vec2(static_cast<float>(width), static_cast<float>(height))
            : glm::vec2(1.f);
    return {(static_cast<float>(x) + 0.5f) * scale.x,
            drawable.y - (static_cast<float>(y) + 0.5f) * scale.y};
}

// Touch coordinates are fractions of the window, so no half unit is added: (0.25, 0.25) on a
// 1280x720 drawable gives (320, 540).
glm::vec2 PlatformEvents::FromNormalised(float x, float y) const {
    const glm::vec2 drawable = window_.DrawableSize();
    return {x * drawable.x, (1.f - y) * drawable.y};
}

}  // namespace engine::platform
