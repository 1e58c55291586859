#include "mechanics/togglers.h"

#include <algorithm>

#include <glm/geometric.hpp>

namespace parkour {

namespace tw = engine::tween;

namespace {
// A lower limit in seconds for speed-based durations; a plain timeOpen is used as it stands.
constexpr float kShortestAnimation = 0.1f;

void Apply(engine::Transform& target, const TransformConfigs& pose) {
    target.SetLocalPosition(pose.Position);
    target.SetLocalEulerAngles(pose.Angle);
    target.SetLocalScale(pose.Scale);
}
}  // namespace

void TransformTogglerPZ::SetState(bool isOpen) {
    if (engine::Transform* target = main.Get()) Apply(*target, isOpen ? openConfig : closeConfig);
}

void TransformTogglerPZ::Open(Finish finish) {
    AnimateTo(openConfig, std::move(finish));
}

void TransformTogglerPZ::Close(Finish finish) {
    AnimateTo(closeConfig, std::move(finish));
}

float TransformTogglerPZ::DurationTo(const TransformConfigs& pose) const {
    const engine::Transform* target = main.Get();
    if (!setSpeedBase || !target) return timeOpen;
    // A speed of zero or less would never arrive; such a toggler takes the shortest time.
    if (timeOpen <= 0.f) return kShortestAnimation;
    // Only the distance moved counts. With timeOpen 2, a way of 6 units takes 3 seconds, while 0.1
    // units would take 0.05 and is raised to 0.1. A pose that only turns or scales also gets 0.1.
    const float distance = glm::distance(target->LocalPosition(), pose.Position);
    return std::max(distance / timeOpen, kShortestAnimation);
}

void TransformTogglerPZ::AnimateTo(const TransformConfigs& pose, Finish finish) {
    engine::Transform* target = main.Get();
    if (!target) return;
    // An interrupted animation stops where it stands and never reports.
    tw::KillAll(*target);
    // Measured from where the target stands now, so in speed mode turning back halfway takes half
    // the time.
    const float duration = DurationTo(pose);
    tw::LocalMove(*target, pose.Position, duration).SetEase(ease);
    tw::Scale(*target, pose.Scale, duration).SetEase(ease);
    tw::Tween turn = tw::LocalRotate(*target, pose.Angle, duration, tw::RotateMode::Fast);
    turn.SetEase(ease);
    // The three tweens share one duration, so hanging the callback on the turn alone reports the
    // end of all of them, and just once.
    if (finish) turn.OnComplete(std::move(finish));
}

void TransformTogglerPZ::OnDestroy() {
    // The target can be another object that outlives this toggler, so its tweens are stopped here.
    if (engine::Transform* target = main.Get()) tw::KillAll(*target);
}

void GroupTogglerPZ::SetState(bool isOpen) {
    if (engine::GameObject* on = onGroup.Get()) on->SetActive(isOpen);
    if (engine::GameObject* off = offGroup.Get()) off->SetActive(!isOpen);
}

void GroupTogglerPZ::Open(Finish finish) {
    SetState(true);
    // The swap is immediate, so the callback runs before Open returns; Run has to cope with that.
    if (finish) finish();
}

void GroupTogglerPZ::Close(Finish finish) {
    SetState(false);
    if (finish) finish();
}

void TogglerGroupPZ::SetState(bool state) {
    for (const engine::Ref<TogglerPZ>& toggler : toggles)
        if (toggler) toggler->SetState(state);
}

void TogglerGroupPZ::Open() {
    for (const engine::Ref<TogglerPZ>& toggler : toggles)
        if (toggler) toggler->Open();
}

void TogglerGroupPZ::Open(TogglerPZ::Finish finish) {
    Run(true, std::move(finish));
}

void TogglerGroupPZ::Close(TogglerPZ::Finish finish) {
    Run(false, std::move(finish));
}

void TogglerGroupPZ::Run(bool open, TogglerPZ::Finish finish) {
    if (toggles.empty()) {
        if (finish) finish();
        return;
    }
    // Shared by the members' callbacks, which may outlive this call and this group.
    struct Count {
        std::size_t done = 0;
        std::size_t total = 0;
        TogglerPZ::Finish finish;
    };
    // From the block pool, as the copy of the list below: a door opening allocates nothing.
    auto count = std::allocate_shared<Count>(engine::PoolAllocator<Count>{},
                                             Count{0, toggles.size(), std::move(finish)});
    auto countOne = [count] {
        if (++count->done == count->total && count->finish) count->finish();
    };
    // A copy, so a member's callback that edits the list does not disturb this walk.
    const std::vector<engine::Ref<TogglerPZ>, engine::PoolAllocator<engine::Ref<TogglerPZ>>>
        members(toggles.begin(), toggles.end());
    for (const engine::Ref<TogglerPZ>& toggler : members) {
        if (!toggler) {
            countOne();
        } else if (open) {
            toggler->Open(countOne);
        } else {
            toggler->Close(countOne);
        }
    }
}

}  // namespace parkour
