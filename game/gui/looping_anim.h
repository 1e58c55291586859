#pragma once
/// Looping animations of scene objects and widgets: a base that starts and stops them with
/// their object, a yo-yo move along one local axis and an endless spin.

#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/routine.h"
#include "engine/tween.h"

namespace WLExtension {

/// Base of the looping animations: starts on the first frame or on every activation, and
/// stops whenever the object is deactivated.
class LoopingAnim : public engine::Component {
public:
    /// Play on the first frame (unless `startInEnable` is set).
    bool autoPlay = true;
    /// Play every time the object is activated, instead of on the first frame.
    bool startInEnable = false;

    /// Starts the animation; does nothing in the base.
    virtual void Play() {}
    /// Stops the animation; does nothing in the base.
    virtual void Stop() {}

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    LoopingAnim() = default;
};

/// The object's local axis a yo-yo moves along.
enum class AnimAxis { X = 0, Y = 1, Z = 2 };
/// Where the path sits around the start point; the path is always centred on it.
enum class AnimPivot { Positive = 0, Center = 1, Negative = 2 };

/// Moves the object back and forth along one of its axes, centred on where it stood when the
/// animation started, with optional pauses at the two ends.
class YoYoAnimation : public LoopingAnim {
public:
    /// Go to the other end first.
    bool reverse = false;
    /// Length of the whole path, metres.
    float distance = 1.f;
    /// Length of the outward move, seconds.
    float timeDo1 = 1.f;
    /// Length of the return move, seconds.
    float timeDo2 = 1.f;
    /// Wait before the first move, seconds of game time.
    float timeDelay = 0.f;
    /// Pause at the ends (for the times below when above 0).
    bool useStay = false;
    /// Pause after the outward move, seconds of game time.
    float timeStay1 = 0.f;
    /// Pause after the return move, seconds of game time.
    float timeStay2 = 0.f;
    /// Size of the end markers drawn in the editor.
    float gizmosSize = 0.2f;
    /// Easing of each move.
    engine::tween::Ease ease = engine::tween::Ease::OutQuad;
    /// The local axis of the path: right, up or forward.
    AnimAxis axis = AnimAxis::X;
    /// Not used: the path is always centred.
    AnimPivot pivot = AnimPivot::Center;
    /// Restart and yo-yo repeat the out-and-back forever; incremental makes it once.
    engine::tween::LoopType loopType = engine::tween::LoopType::Restart;
    /// Moves run on real time (they go on while the game is paused).
    bool alwayUpdate = false;
    /// The move under way, if any.
    engine::tween::Tween playingTween;

    /// Stops any cycle under way and starts a new one centred on the current position.
    void Play() override;
    /// Kills the move under way (without completing it) and ends the cycle; the object stays
    /// where it is.
    void Stop() override;

private:
    engine::Routine Cycle();
    /// Starts a move to `to` over `seconds` as `playingTween`.
    void MoveTo(const glm::vec3& to, float seconds);

    engine::RoutineHandle cycle_;
};

/// Spins the object endlessly about the chosen local axes, one full turn per `timeDo`.
class SpinningAnim : public LoopingAnim {
public:
    /// Axes to spin about.
    bool spinX = false;
    bool spinY = false;
    bool spinZ = false;
    /// Spin the other way about that axis.
    bool reverseX = false;
    bool reverseY = false;
    bool reverseZ = false;
    /// Spin on real time (it goes on while the game is paused).
    bool alwayUpdate = false;
    /// Length of one full turn, seconds.
    float timeDo = 1.f;
    /// The running spin, if any.
    engine::tween::Tween playingTween;
    /// Local euler angles when the component was created, degrees.
    glm::vec3 rootRotation{0.f};

    void Awake() override;
    /// Starts the spin unless one is playing.
    void Play() override;
    /// Kills the spin and puts the object back at `rootRotation`.
    void Stop() override;
};

}  // namespace WLExtension
