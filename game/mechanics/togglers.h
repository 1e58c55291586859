#pragma once
/// Level objects with an open and a closed state, switched at once or animated, and groups
/// of them that report once when every member has finished.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "engine/tween.h"
#include "items/items.h"

namespace parkour {

/// Base of every toggler. A toggler remembers nothing; its state is what the scene shows.
class TogglerPZ : public engine::Component {
public:
    using Finish = engine::Function<void()>;

    virtual void SetState(bool isOpen) = 0;
    virtual void Open(Finish finish = {}) = 0;
    virtual void Close(Finish finish = {}) = 0;
};

/// Animates one transform between a closed and an open pose.
class TransformTogglerPZ : public TogglerPZ {
public:
    engine::Ref<engine::Transform> main;
    /// Seconds per animation; a speed in units per second with `setSpeedBase`.
    float timeOpen = 1.f;
    bool setSpeedBase = false;
    engine::tween::Ease ease = engine::tween::Ease::OutQuad;
    TransformConfigs closeConfig;
    TransformConfigs openConfig;

    std::string toggleID() const { return GetGameObject().Name() + "_TogglerState"; }

    void SetState(bool isOpen) override;
    void Open(Finish finish = {}) override;
    void Close(Finish finish = {}) override;
    /// The duration an animation to `pose` takes from where `main` stands now.
    float DurationTo(const TransformConfigs& pose) const;

    void OnDestroy() override;

private:
    void AnimateTo(const TransformConfigs& pose, Finish finish);
};

/// Shows one object while open and another while closed.
class GroupTogglerPZ : public TogglerPZ {
public:
    engine::Ref<engine::GameObject> onGroup;
    engine::Ref<engine::GameObject> offGroup;

    void SetState(bool isOpen) override;
    void Open(Finish finish = {}) override;
    void Close(Finish finish = {}) override;
};

/// Authored as a toggler but does nothing; it never reports finishing.
class ActiveTogglerPZ : public TogglerPZ {
public:
    bool activeOnOpen = true;

    void SetState(bool) override {}
    void Open(Finish = {}) override {}
    void Close(Finish = {}) override {}
};

/// Many togglers switched with one call. Empty entries count as finished at once.
class TogglerGroupPZ : public engine::Component {
public:
    std::vector<engine::Ref<TogglerPZ>> toggles;

    void SetState(bool state);
    /// Opens every member without waiting for any of them.
    void Open();
    /// Opens every member; `finish` runs once all entries have finished.
    void Open(TogglerPZ::Finish finish);
    void Close(TogglerPZ::Finish finish);

private:
    void Run(bool open, TogglerPZ::Finish finish);
};

/// A canvas group's fade; authored, with no behaviour.
class ToggleAlphaGroup : public engine::Component {};

}  // namespace parkour
