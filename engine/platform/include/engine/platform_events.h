#pragma once
/// Turns the window's SDL events into the engine's input, at the start of each frame (the
/// Input phase, before the input is published):
///  - fingers become touches (and so pointer events) with small ids from 1 up, the lowest free
///    one for each new finger; the left mouse button is pointer 0;
///  - keys become pressed and held keys (by their position on the keyboard, so W/A/S/D work on
///    any layout); F3 and F11 go to the window's own handlers (frame readout, fullscreen);
///  - losing and regaining focus become focus notifications; minimising, restoring and the
///    phone's background and foreground become pause notifications;
///  - closing the window asks the engine to quit;
///  - the engine's `Screen` (when it has one) follows the window's drawable size.
/// Positions are drawable pixels from the bottom-left corner, as the interface expects.
///
/// The web build hears the page's events instead (touches, the mouse and keys on the canvas and
/// the page, focus, the page's visibility as pause) and follows the canvas's size on the page
/// times the device pixel ratio.

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/engine.h"
#include "engine/input.h"

union SDL_Event;

namespace engine::platform {

class Window;

class PlatformEvents : public Subsystem {
public:
    /// Feeds `engine`'s input (its `input::Input`, which must exist) from `window`'s events.
    PlatformEvents(Engine& engine, Window& window);

    PhaseMask Phases() const override { return PhaseBit(FramePhase::Input); }
    int Priority() const override { return priority::kPlatformEvents; }
    void Run(FramePhase phase, float deltaSeconds) override;

    /// Reads every waiting event.
    void Pump();
    /// Applies one event (what `Pump` does for each).
    void Handle(const SDL_Event& event);

    /// Called when F3 is pressed (the frame-time readout).
    std::function<void()> onToggleFrameStats;
    /// Called when F11 is pressed; by default the window switches fullscreen.
    std::function<void()> onToggleFullscreen;

    /// Fingers currently down.
    std::size_t FingersDown() const { return fingers_.size(); }

#if defined(__EMSCRIPTEN__)
    /// Stops hearing the page's events.
    ~PlatformEvents() override;
    PlatformEvents(const PlatformEvents&) = delete;
    PlatformEvents& operator=(const PlatformEvents&) = delete;

private:
    friend struct WebEvents;
#else
private:
#endif
    struct Finger {
        std::int64_t touchId;
        std::int64_t sdlFinger;
        int id;
    };

    void HandleFinger(const SDL_Event& event);
    void HandleMouse(const SDL_Event& event);
    void HandleKey(const SDL_Event& event);
    void HandleWindowEvent(const SDL_Event& event);
    /// The small id of an SDL finger; a new one takes the lowest free id.
    int FingerId(std::int64_t touchId, std::int64_t sdlFinger, bool create);
    void ReleaseFinger(std::int64_t touchId, std::int64_t sdlFinger);
    /// The engine's input, which the events feed; asserted to be there.
    static input::Input& RequireInput(Engine& engine);
    /// From window coordinates (top-left origin) to drawable pixels from the bottom left.
    glm::vec2 FromWindow(int x, int y) const;
    /// From normalised touch coordinates (0..1, top-left origin).
    glm::vec2 FromNormalised(float x, float y) const;

    Engine& engine_;
    Window& window_;
    input::Input& input_;
    std::vector<Finger> fingers_;
    bool mouseDown_ = false;
    bool minimised_ = false;
    bool fullscreen_ = false;
};

}  // namespace engine::platform
