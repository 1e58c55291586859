#pragma once
/// The receiver of trigger reports: a component implementing it hears when its object's
/// collider starts or stops overlapping a trigger volume (or, on a trigger, another collider).

namespace engine {

class Collider;

/// Mixed into components that react to trigger volumes. Every such component on either
/// object of an overlapping pair is told, enabled or not (so it can enable itself in
/// response). Reports come from the fixed step; an exit also comes at once when one of the
/// two colliders leaves the world (disabled, deactivated or destroyed) while overlapping.
class TriggerReceiver {
public:
    virtual ~TriggerReceiver() = default;
    /// `other` began overlapping a collider of this object (one of the two is a trigger).
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    /// `other` stopped overlapping; each enter is followed by exactly one exit.
    virtual void OnTriggerExit(Collider& /*other*/) {}
};

}  // namespace engine
