// The kinds of tween and the factories that start them.
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "tween_state.h"

namespace engine::tween {
namespace {

using detail::TweenState;

// Blends so that progress 1 gives exactly `end` (start + change * 1 may miss it by a bit).
template <class T>
T Blend(const T& start, const T& end, float progress) {
    // Progress above 1 runs on past the end along the same line, which incremental loops need:
    // start 2, end 5, progress 2 gives 2 * -1 + 5 * 2 = 8, one more step of 3.
    return start * (1.f - progress) + end * progress;
}

// Tweens of a transform reach it through their target reference, never through a pointer
// that could outlive it.
class TransformTween : public TweenState {
protected:
    // The cast is unchecked and holds because the factories for these tweens only take a
    // Transform&. Callers test the result for null each time, as the target can die between steps.
    Transform* Target() const { return static_cast<Transform*>(target.Get()); }
};

// Moves in world or local space. The space is fixed at construction, since Capture and Apply must
// read and write the same one.
class MoveTween : public TransformTween {
public:
    MoveTween(const glm::vec3& to, bool local) : to_(to), local_(local) {}

protected:
    void Capture() override {
        Transform* t = Target();
        if (!t) return;
        start_ = local_ ? t->LocalPosition() : t->Position();
        // The relative flag is read here, not in the constructor, so the offset is added to
        // wherever the target stands when its start values are captured.
        end_ = relative ? start_ + to_ : to_;
    }
    void Apply(float progress, float) override {
        Transform* t = Target();
        if (!t) return;
        const glm::vec3 position = Blend(start_, end_, progress);
        if (local_) {
            t->SetLocalPosition(position);
        } else {
            t->SetPosition(position);
        }
    }

private:
    glm::vec3 to_;
    bool local_;
    glm::vec3 start_{0.f};
    glm::vec3 end_{0.f};
};

// Turns by one of two methods chosen in Capture: blending euler angles, which can pass full turns,
// or turning about one fixed axis, which takes the short way.
class RotateTween : public TransformTween {
public:
    RotateTween(const glm::vec3& to, bool local, RotateMode mode)
        : to_(to), local_(local), mode_(mode) {}

protected:
    void Capture() override {
        Transform* t = Target();
        if (!t) return;
        startRotation_ = local_ ? t->LocalRotation() : t->Rotation();
        // Relative turns and beyond-360 turns interpolate the euler angles themselves.
        byEuler_ = relative || mode_ == RotateMode::FastBeyond360;
        if (byEuler_) {
            // A quaternion cannot tell 720 degrees from 0, so angles must be blended as numbers:
            // from y 0 to y 720, progress 0.5 gives 360, two full turns in all.
            startEuler_ = QuatToEuler(startRotation_);
            endEuler_ = relative ? startEuler_ + to_ : to_;
            return;
        }
        endRotation_ = EulerToQuat(to_);
        // Delta is the turn that, multiplied on the left of the start rotation, gives the end
        // rotation. Apply must keep that same order.
        glm::quat delta = endRotation_ * glm::inverse(startRotation_);
        // A quaternion and its negative are the same rotation, and a negative w means more than
        // half a turn. A 270 degree turn has w about -0.707; negated, it becomes 90 degrees about
        // the opposite axis.
        if (delta.w < 0) delta = -delta;  // the short way round
        // Rounding can push w slightly above 1, where acos would return NaN.
        angle_ = 2.f * std::acos(std::clamp(delta.w, -1.f, 1.f));
        const glm::vec3 axis(delta.x, delta.y, delta.z);
        const float length = glm::length(axis);
        // With almost no turn the vector part is near zero and has no usable direction, so
        // dividing by its length is avoided and an arbitrary unit axis stands in.
        axis_ = length > 1e-6f ? axis / length : glm::vec3(0, 1, 0);
        if (length <= 1e-6f) angle_ = 0;
    }
    void Apply(float progress, float) override {
        Transform* t = Target();
        if (!t) return;
        glm::quat rotation;
        if (byEuler_) {
            rotation = EulerToQuat(Blend(startEuler_, endEuler_, progress));
        } else if (progress == 1.f) {
            // Sets the exact goal instead of the product below, which may miss it by rounding.
            rotation = endRotation_;
        } else {
            // Scaling the angle alone keeps the axis fixed. Progress above 1 keeps turning: an
            // angle of 90 degrees at progress 2 gives 180.
            rotation = glm::angleAxis(angle_ * progress, axis_) * startRotation_;
        }
        if (local_) {
            t->SetLocalRotation(rotation);
        } else {
            t->SetRotation(rotation);
        }
    }

private:
    glm::vec3 to_;
    bool local_;
    RotateMode mode_;
    bool byEuler_ = false;
    glm::quat startRotation_{1.f, 0.f, 0.f, 0.f};
    glm::quat endRotation_{1.f, 0.f, 0.f, 0.f};
    glm::vec3 startEuler_{0.f};
    glm::vec3 endEuler_{0.f};
    glm::vec3 axis_{0.f, 1.f, 0.f};
    float angle_ = 0;
};

class ScaleTween : public TransformTween {
public:
    explicit ScaleTween(const glm::vec3& to) : to_(to) {}

protected:
    void Capture() override {
        Transform* t = Target();
        if (!t) return;
        start_ = t->LocalScale();
        // A relative scale is added, not multiplied: start 2 with 1 gives 3.
        end_ = relative ? start_ + to_ : to_;
    }
    void Apply(float progress, float) override {
        if (Transform* t = Target()) t->SetLocalScale(Blend(start_, end_, progress));
    }

private:
    glm::vec3 to_;
    glm::vec3 start_{1.f};
    glm::vec3 end_{1.f};
};

// Adds a row of parabolic hops to an eased straight line in world space.
class JumpTween : public TransformTween {
public:
    JumpTween(const glm::vec3& end, float power, int jumps)
        : to_(end), power_(power), jumps_(jumps) {}

protected:
    void Capture() override {
        Transform* t = Target();
        if (!t) return;
        start_ = t->Position();
        end_ = relative ? start_ + to_ : to_;
    }
    void Apply(float progress, float cycleRaw) override {
        Transform* t = Target();
        if (!t) return;
        // The hops follow linear time so they are evenly spaced whatever the ease of the line.
        const float hops = cycleRaw * static_cast<float>(jumps_);
        // The fraction of the current hop. With 2 jumps, cycleRaw 0.25 gives hops 0.5 and phase
        // 0.5, the top of the first hop; cycleRaw 1 gives phase 0, so the jump lands exactly on
        // the end.
        const float phase = hops - std::floor(hops);
        // The factor 4 makes the peak equal to power_, because phase * (1 - phase) is at most
        // 0.25.
        const float height = power_ * 4.f * phase * (1.f - phase);
        t->SetPosition(Blend(start_, end_, progress) + glm::vec3(0.f, height, 0.f));
    }

private:
    glm::vec3 to_;
    float power_;
    int jumps_;
    glm::vec3 start_{0.f};
    glm::vec3 end_{0.f};
};

// Feeds a blended number to a callback. The start is given rather than read from an object, so a
// target is optional and only ties the tween to that object's lifetime.
class ValueTween : public TweenState {
public:
    ValueTween(float from, float to, Function<void(float)> onValue)
        : from_(from),
          to_(to),
          onValue_(onValue ? detail::MakeState<Function<void(float)>>(std::move(onValue))
                           : nullptr) {}

    void Release() override {
        TweenState::Release();
        // The value callback may capture the tween's own handle, so it must be dropped along with
        // the base callbacks or the two would keep each other alive.
        onValue_.reset();
    }

protected:
    void Capture() override { end_ = relative ? from_ + to_ : to_; }
    void Apply(float progress, float) override {
        if (!onValue_ || !*onValue_) return;
        const auto keep = onValue_;  // the call may release this tween's callbacks
        (*keep)(Blend(from_, end_, progress));
    }

private:
    float from_;
    float to_;
    float end_ = 0;
    std::shared_ptr<Function<void(float)>> onValue_;
};

class FillTween : public TweenState {
public:
    explicit FillTween(float to) : to_(to) {}

protected:
    ui::Image* Target() const { return static_cast<ui::Image*>(target.Get()); }
    void Capture() override {
        ui::Image* image = Target();
        if (!image) return;
        start_ = image->FillAmount();
        end_ = relative ? start_ + to_ : to_;
    }
    void Apply(float progress, float) override {
        if (ui::Image* image = Target()) image->SetFillAmount(Blend(start_, end_, progress));
    }

private:
    float to_;
    float start_ = 0;
    float end_ = 0;
};

double Seconds(float seconds) {
    // Negative and NaN durations both fail the comparison and become 0.
    return seconds > 0 ? seconds : 0.0;
}

// The engine whose frame drives tweens of `object`.
Engine* EngineOf(const Object* object) {
    if (const auto* component = dynamic_cast<const Component*>(object)) {
        return &component->GetEngine();
    }
    if (const auto* transform = dynamic_cast<const Transform*>(object)) {
        return &transform->GetGameObject().GetEngine();
    }
    if (const auto* gameObject = dynamic_cast<const GameObject*>(object)) {
        return &gameObject->GetEngine();
    }
    // Also reached for a null object, since each dynamic_cast of null yields null.
    return Engine::Current();
}

// Common path of the factories: finds the manager, fills in duration and target, then hands the
// state over. Settings made on the state beforehand are kept, but its duration is overwritten.
template <class T>
Tween Start(std::shared_ptr<T> state, Object* target, float duration) {
    Engine* engine = EngineOf(target);
    TweenManager* manager = engine ? engine->Get<TweenManager>() : nullptr;
    if (!manager) {
        Log::Error(engine ? "A tween was made on an engine without a tween manager; it does nothing"
                          : "A tween was made with no engine running; it does nothing");
        return {};
    }
    state->duration = Seconds(duration);
    // Without a target hasTarget stays false, so TargetLost does not mistake a tween that never
    // had one for one whose target died.
    if (target) {
        state->target = Ref<Object>(target);
        state->hasTarget = true;
    }
    return manager->Run(std::move(state));
}

}  // namespace

Tween Move(Transform& target, const glm::vec3& to, float duration) {
    return Start(detail::MakeState<MoveTween>(to, false), &target, duration);
}

Tween LocalMove(Transform& target, const glm::vec3& to, float duration) {
    return Start(detail::MakeState<MoveTween>(to, true), &target, duration);
}

Tween Rotate(Transform& target, const glm::vec3& eulerDegrees, float duration, RotateMode mode) {
    return Start(detail::MakeState<RotateTween>(eulerDegrees, false, mode), &target, duration);
}

Tween LocalRotate(Transform& target, const glm::vec3& eulerDegrees, float duration,
                  RotateMode mode) {
    return Start(detail::MakeState<RotateTween>(eulerDegrees, true, mode), &target, duration);
}

Tween Scale(Transform& target, const glm::vec3& to, float duration) {
    return Start(detail::MakeState<ScaleTween>(to), &target, duration);
}

Tween Scale(Transform& target, float to, float duration) {
    return Scale(target, glm::vec3(to), duration);
}

Tween Jump(Transform& target, const glm::vec3& end, float jumpPower, int numJumps, float duration) {
    // At least one hop is forced, since 0 would flatten the arc into a plain line.
    return Start(detail::MakeState<JumpTween>(end, jumpPower, std::max(1, numJumps)), &target,
                 duration);
}

Tween Value(float from, float to, float duration, Function<void(float)> onValue, Object* target) {
    return Start(detail::MakeState<ValueTween>(from, to, std::move(onValue)), target, duration);
}

Tween Fill(ui::Image& image, float to, float duration) {
    return Start(detail::MakeState<FillTween>(to), &image, duration);
}

Tween DelayedCall(float delay, Function<void()> fn, bool unscaled, Object* target) {
    // The wait is the tween's one cycle, so `fn` runs at its end, before any completion.
    auto state = detail::MakeState<detail::CallbackState>(std::move(fn));
    state->ease = Ease::Linear;
    state->unscaled = unscaled;
    // The delay is passed as the duration, so the state's own delay field stays 0.
    return Start(std::move(state), target, delay);
}

Sequence NewSequence(Object* target) {
    // The length starts at 0 because the timeline is still empty.
    Tween tween = Start(detail::MakeState<detail::SequenceState>(), target, 0.f);
    return Sequence(tween.State());
}

// Looks up the manager the same way Start does, so it asks the one that runs this object's tweens.
// Returns 0 when there is none.
int KillAll(Object& target, bool complete) {
    Engine* engine = EngineOf(&target);
    TweenManager* manager = engine ? engine->Get<TweenManager>() : nullptr;
    return manager ? manager->KillAll(target, complete) : 0;
}

int KillAll(Engine& engine, bool complete) {
    TweenManager* manager = engine.Get<TweenManager>();
    return manager ? manager->KillAll(complete) : 0;
}

}  // namespace engine::tween
