#pragma once
/// Player input as the game reads it each frame: keys pressed this frame, the current touches,
/// and named analogue axes fed by on-screen controls or by the simulator's input script.

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/engine.h"

namespace engine::input {

enum class TouchPhase { Began, Moved, Stationary, Ended };

/// One finger on the screen, in screen pixels from the bottom-left corner.
struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.f};
    glm::vec2 deltaPosition{0.f};
    TouchPhase phase = TouchPhase::Began;
};

/// Collects input between frames and publishes it for one frame at a time. Events queued
/// before a frame are visible during that frame only (keys, deltas, touch phases).
class Input : public Subsystem {
public:
    /// Queues a key press for the next frame ("Space", "LeftControl", ...).
    void QueueKeyPress(std::string_view key);
    /// Sets an axis that holds its value until changed ("Joystick").
    void SetAxis(std::string_view name, glm::vec2 value);
    /// Adds to an axis that resets every frame ("Look").
    void AddDelta(std::string_view name, glm::vec2 delta);
    /// Queues a touch event for the next frame.
    void QueueTouch(int fingerId, TouchPhase phase, glm::vec2 position);

    /// True during the frame after the key was pressed.
    bool GetKeyDown(std::string_view key) const;
    glm::vec2 GetAxis(std::string_view name) const;
    glm::vec2 GetDelta(std::string_view name) const;
    const std::vector<Touch>& Touches() const { return touches_; }

    PhaseMask Phases() const override { return PhaseBit(FramePhase::Input); }
    int Priority() const override { return priority::kInput; }
    /// Publishes the input queued since the last frame.
    void Run(FramePhase phase, float deltaSeconds) override;

private:
    struct QueuedTouch {
        int fingerId;
        TouchPhase phase;
        glm::vec2 position;
    };
    std::unordered_set<std::string> queuedKeys_, keysDown_;
    std::unordered_map<std::string, glm::vec2> axes_;
    std::unordered_map<std::string, glm::vec2> queuedDeltas_, deltas_;
    std::vector<QueuedTouch> queuedTouches_;
    std::vector<Touch> touches_;
};

}  // namespace engine::input
