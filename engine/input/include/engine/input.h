#pragma once
/// Player input as the game reads it each frame: keys pressed this frame, the current touches
/// and the pointer events made from them, named analogue axes fed by on-screen controls or by
/// the simulator's input script, and the application's focus and pause state.
///
/// Keys and axes are looked up by value (`Key`, `AxisId`), never by building a string per
/// query: names are read once, where a script or a setting names them.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/engine.h"
#include "engine/event.h"

namespace engine::input {

/// The keys the game can read.
// clang-format off
enum class Key : std::uint8_t {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Space, Return, Escape, Tab, Backspace,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    UpArrow, DownArrow, LeftArrow, RightArrow,
};
// clang-format on
/// How many keys there are.
inline constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::RightArrow) + 1;

/// The key's name as scripts write it: the enumerator's name ("Space", "LeftControl", "A",
/// "Digit1").
std::string_view KeyName(Key key);
/// The key called `name` (exactly, case-sensitive); nothing for an unknown name.
std::optional<Key> KeyFromName(std::string_view name);

/// A named analogue axis ("Joystick", "Look"): made once from its name, then compared and
/// looked up by a small index. Names are interned for the whole process, so the same name
/// always gives the same id. Making one takes a lock; using one does not.
class AxisId {
public:
    /// The id of `name` (interned on first use). [Limits: at most 65535 names]
    explicit AxisId(std::string_view name);
    /// The name it was made from.
    std::string_view Name() const;
    /// A small dense index (0, 1, 2... in the order names were first seen).
    std::uint16_t Index() const { return index_; }
    friend bool operator==(AxisId a, AxisId b) { return a.index_ == b.index_; }

private:
    std::uint16_t index_;
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger on the screen, in screen pixels from the bottom-left corner.
struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.f};
    glm::vec2 deltaPosition{0.f};
    TouchPhase phase = TouchPhase::Began;
};

enum class PointerEventType : std::uint8_t {
    /// A finger went down.
    Down,
    /// It moved, once it has travelled `kDragThresholdPixels` from where it went down.
    Drag,
    /// It was lifted, or the platform took it away (a cancel).
    Up,
    /// It was lifted without having dragged: a tap (after its `Up`; never after a cancel).
    Click,
};

/// One pointer event of this frame, for interface elements (dispatched in the UI phase).
struct PointerEvent {
    PointerEventType type = PointerEventType::Down;
    /// The finger.
    int pointerId = 0;
    /// Where it is, screen pixels from the bottom-left corner.
    glm::vec2 position{0.f};
    /// For `Drag`: the movement since this pointer's last `Down` or `Drag`; else zero.
    glm::vec2 delta{0.f};
};

/// How far a finger travels from where it went down before it drags (and can no longer
/// click), screen pixels.
inline constexpr float kDragThresholdPixels = 10.f;

/// Collects input between frames and publishes it for one frame at a time, in the Input
/// phase. Events queued before a frame are visible during that frame only (keys, deltas,
/// touch phases, pointer events). Whoever sets the engine up adds it
/// (`engine.AddSubsystem<Input>()`); the game reads it as `engine.Get<Input>()`.
class Input : public Subsystem {
public:
    /// Queues a key press for the next frame: down, and held, for that frame only.
    void QueueKeyPress(Key key);
    /// Queues a key going down: down for the next frame and held from then until released.
    void QueueKeyDown(Key key);
    /// Queues a key coming up: no longer held from the next frame on.
    void QueueKeyUp(Key key);
    /// Sets an axis that holds its value until changed ("Joystick").
    void SetAxis(AxisId axis, glm::vec2 value);
    /// Adds to an axis that resets every frame ("Look").
    void AddDelta(AxisId axis, glm::vec2 delta);
    /// Queues a touch event for the next frame (`Stationary` is ignored: it is not an event).
    void QueueTouch(int fingerId, TouchPhase phase, glm::vec2 position);
    /// Queues the application gaining (true) or losing (false) focus.
    void QueueFocus(bool hasFocus);
    /// Queues the application being paused (true: sent to the background) or resumed.
    void QueuePause(bool paused);

    /// True during the frame after the key was pressed or went down.
    bool GetKeyDown(Key key) const { return keysDown_.test(static_cast<std::size_t>(key)); }
    /// True while the key is held: from the frame after it went down until it came up (a
    /// press, or a down and up between two frames, holds it for that one frame).
    bool GetKey(Key key) const { return keysHeld_.test(static_cast<std::size_t>(key)); }
    /// The held value of `axis`; zero until set.
    glm::vec2 GetAxis(AxisId axis) const;
    /// This frame's sum of deltas of `axis`; zero when none came.
    glm::vec2 GetDelta(AxisId axis) const;
    const std::vector<Touch>& Touches() const { return touches_; }
    /// This frame's pointer events, in the order they happened.
    const std::vector<PointerEvent>& PointerEvents() const { return pointerEvents_; }
    /// Whether the application has focus (true until told otherwise).
    bool HasFocus() const { return hasFocus_; }
    /// Whether the application is paused (false until told otherwise).
    bool IsPaused() const { return paused_; }

    /// Raised in the Input phase with the new state when focus is gained or lost; a queued
    /// state equal to the current one raises nothing.
    Event<bool> OnApplicationFocus;
    /// Raised in the Input phase with the new state when the application is paused or
    /// resumed; a queued state equal to the current one raises nothing.
    Event<bool> OnApplicationPause;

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
    struct QueuedState {
        bool focus;  // else pause
        bool value;
    };
    // What a finger that is down needs for its pointer events.
    struct Pointer {
        int id;
        glm::vec2 downPosition;
        glm::vec2 lastReported;
        bool dragging;
    };
    // A touch that began and ended between two frames shows `Began` for one frame and its
    // end the next, so no tap is lost and no finger is left on the screen.
    struct TouchEnd {
        int fingerId;
        TouchPhase phase;
    };

    void PublishTouches();
    /// Applies one touch event to the touches, then makes its pointer events.
    void ApplyTouch(const QueuedTouch& event);
    void AddPointerEvent(const QueuedTouch& event);
    void PublishStates();

    std::bitset<kKeyCount> queuedKeys_, keysDown_;
    // Keys that went down or came up since the last frame, and those held across frames.
    std::bitset<kKeyCount> queuedDowns_, queuedUps_, keysHeld_, keysStayDown_;
    std::vector<glm::vec2> axes_;
    std::vector<glm::vec2> queuedDeltas_, deltas_;
    std::vector<QueuedTouch> queuedTouches_;
    std::vector<Touch> touches_;
    std::vector<TouchEnd> lateEnds_;
    std::vector<Pointer> pointers_;
    std::vector<PointerEvent> pointerEvents_;
    std::vector<QueuedState> queuedStates_, publishing_;
    bool hasFocus_ = true;
    bool paused_ = false;
};

}  // namespace engine::input
