/*
 * Drives two looping motions through the tween library, with a base that ties them to the object's
 * activation. The yo-yo is a routine that starts one tween at a time and waits until it goes
 * inactive; the spin is a single tween that repeats without end. Both keep their tween in
 * `playingTween`, which `Stop` kills and empties. The spin needs `Awake` to have recorded the rest
 * rotation first.
 */
#include "gui/looping_anim.h"

#include <utility>

#include "engine/transform.h"

namespace WLExtension {

using engine::tween::Tween;

// ---- LoopingAnim -------------------------------------------------------------------------

void LoopingAnim::Start() {
    if (autoPlay && !startInEnable) Play();
}

void LoopingAnim::OnEnable() {
    if (startInEnable) Play();
}

void LoopingAnim::OnDisable() {
    Stop();
}

// ---- YoYoAnimation -----------------------------------------------------------------------

void YoYoAnimation::Play() {
    // Without this, two cycles would overwrite `playingTween` and pull the object towards
    // different ends.
    Stop();
    cycle_ = StartRoutine(Cycle());
}

void YoYoAnimation::Stop() {
    playingTween.Kill();
    playingTween = Tween();
    if (cycle_) StopRoutine(cycle_);
    cycle_ = {};
}

void YoYoAnimation::MoveTo(const glm::vec3& to, float seconds) {
    playingTween =
        engine::tween::Move(GetTransform(), to, seconds).SetEase(ease).SetUnscaled(alwayUpdate);
}

engine::Routine YoYoAnimation::Cycle() {
    if (timeDelay > 0.f) co_await engine::WaitForSeconds{timeDelay};

    const engine::Transform& transform = GetTransform();
    const glm::vec3 direction = axis == AnimAxis::X   ? transform.Right()
                                : axis == AnimAxis::Y ? transform.Up()
                                                      : transform.Forward();
    const glm::vec3 offset = direction * distance;
    const glm::vec3 centre = transform.Position();
    // With `distance` 2 at x = 5 along world x, the ends are 4 and 6. The first move goes from 5
    // to 6, so it covers half the path in the whole of `timeDo1`.
    glm::vec3 first = centre - offset * 0.5f;
    glm::vec3 second = centre + offset * 0.5f;
    if (reverse) std::swap(first, second);

    // Each move waits at least one frame, so even zero times never spin within a frame.
    const Tween* move = &playingTween;
    do {
        MoveTo(second, timeDo1);
        co_await engine::WaitWhile([move] { return move->IsActive(); });
        if (useStay && timeStay1 > 0.f) co_await engine::WaitForSeconds{timeStay1};
        MoveTo(first, timeDo2);
        co_await engine::WaitWhile([move] { return move->IsActive(); });
        if (useStay && timeStay2 > 0.f) co_await engine::WaitForSeconds{timeStay2};
    } while (loopType != engine::tween::LoopType::Incremental);
    // Reached only after an incremental pass, which leaves the object at `first`, not at the
    // centre.
    cycle_ = {};
}

// ---- SpinningAnim ------------------------------------------------------------------------

void SpinningAnim::Awake() {
    rootRotation = GetTransform().LocalEulerAngles();
}

void SpinningAnim::Play() {
    // Changed axis flags therefore take effect only after `Stop` and a new `Play`.
    if (playingTween.IsActive()) return;
    const auto turn = [](bool spin, bool reversed) {
        return spin ? (reversed ? -360.f : 360.f) : 0.f;
    };
    const glm::vec3 target = rootRotation + glm::vec3(turn(spinX, reverseX), turn(spinY, reverseY),
                                                      turn(spinZ, reverseZ));
    playingTween = engine::tween::LocalRotate(GetTransform(), target, timeDo,
                                              engine::tween::RotateMode::FastBeyond360)
                       .SetEase(engine::tween::Ease::Linear)
                       .SetLoops(-1, engine::tween::LoopType::Incremental)
                       .SetUnscaled(alwayUpdate);
}

void SpinningAnim::Stop() {
    playingTween.Kill();
    playingTween = Tween();
    // Runs even when no spin was playing, so each deactivation discards other changes to the local
    // rotation.
    GetTransform().SetLocalEulerAngles(rootRotation);
}

}  // namespace WLExtension
