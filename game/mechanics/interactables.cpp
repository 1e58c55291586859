/*
 * Switches groups of togglers from a button and tracks which interactables are inside a trigger;
 * the two parts share no state. A button either restores a stored use or sets its togglers from
 * its parent's active flag, and later uses, player revives and the auto-close delay all end in the
 * same state setter. The trigger adds an object on entry and removes it on exit or when it is
 * popped. Its references can outlive their objects, so dead entries are purged before the list is
 * changed by an entry or a pop.
 */
#include "mechanics/interactables.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/tween.h"
#include "player/player.h"

namespace parkour {

void MapButtonPZ::Start() {
    // A use stored in an earlier run left every toggler open, and the button is inert now:
    // starting it anew would close the way for good.
    if (UsedInAnEarlierRun()) {
        // `SetState(true)` would not do here, as it closes the inside togglers. Returning without
        // `Init` also leaves the revive handler unsubscribed, so a revive cannot close the way.
        OpenAllAtOnce();
        return;
    }
    Init(IsParentOn());
}

bool MapButtonPZ::UsedInAnEarlierRun() const {
    return saveState && data && data->IsInteracted();
}

void MapButtonPZ::OpenAllAtOnce() {
    for (const engine::Ref<TogglerPZ>& toggler : outsideToggles)
        if (toggler) toggler->SetState(true);
    for (const engine::Ref<TogglerPZ>& toggler : insideToggles)
        if (toggler) toggler->SetState(true);
}

void MapButtonPZ::Init(bool startState) {
    SetState(startState);
    // `Init` is public and may run again; the flag keeps a second call from adding a second
    // handler.
    if (closeWhenPlayerRevive && !reviveSubscribed_) {
        // Tied to this button's life, so a destroyed button hears nothing more.
        PlayerPZ::OnRevive.Add(*this, [this] { SetState(false); });
        reviveSubscribed_ = true;
    }
}

void MapButtonPZ::SetState(bool isOn) {
    for (const engine::Ref<TogglerPZ>& toggler : outsideToggles)
        if (toggler) toggler->SetState(isOn);
    for (const engine::Ref<TogglerPZ>& toggler : insideToggles)
        if (toggler) toggler->SetState(!isOn);
}

bool MapButtonPZ::IsParentOn() const {
    // An unset or destroyed parent counts as off.
    const engine::GameObject* parent = objectParent.Get();
    return parent && parent->ActiveSelf();
}

void MapButtonPZ::BeInteract(PlayerPZ&) {
    // With the parent inactive, `wasOn` is false: outside togglers are set on and inside ones off,
    // then both groups are told to open. With `autoClose`, `timeWaitClose` seconds later the
    // outside ones are set off and the inside ones on. A use that finds the parent active starts
    // no such delay.
    const bool wasOn = IsParentOn();
    SetState(!wasOn);
    for (const engine::Ref<TogglerPZ>& toggler : outsideToggles)
        if (toggler) toggler->Open();
    for (const engine::Ref<TogglerPZ>& toggler : insideToggles)
        if (toggler) toggler->Open();
    if (!wasOn && autoClose)
        engine::tween::DelayedCall(
            timeWaitClose, [this] { FinishTurnOn(); }, false, this);
}

void InteractableTriggerPZ::DropGone() {
    std::erase_if(detectedObjects_, [](const auto& object) { return !object; });
}

bool InteractableTriggerPZ::HasObject() const {
    // Being const, this cannot purge dead references, so it looks for one live entry instead of
    // testing for an empty list.
    return std::any_of(detectedObjects_.begin(), detectedObjects_.end(),
                       [](const auto& object) { return static_cast<bool>(object); });
}

InteractableObjectPZ* InteractableTriggerPZ::PopInteractableItem() {
    // Purging first guarantees that the front entry is alive. The longest-listed object is
    // returned and leaves the list even if it is still inside the trigger, so it is listed again
    // only after another entry event.
    DropGone();
    if (detectedObjects_.empty()) return nullptr;
    InteractableObjectPZ* first = detectedObjects_.front().Get();
    detectedObjects_.erase(detectedObjects_.begin());
    return first;
}

void InteractableTriggerPZ::OnTriggerEnter(engine::Collider& other) {
    auto* object = other.GetComponent<InteractableObjectPZ>();
    if (!object) return;
    DropGone();
    // Repeated entry events for one object keep a single entry, so one exit is enough to remove
    // it.
    const bool listed =
        std::any_of(detectedObjects_.begin(), detectedObjects_.end(),
                    [object](const auto& listedObject) { return listedObject == object; });
    if (!listed) detectedObjects_.emplace_back(object);
}

void InteractableTriggerPZ::OnTriggerExit(engine::Collider& other) {
    auto* object = other.GetComponent<InteractableObjectPZ>();
    if (!object) return;
    std::erase_if(detectedObjects_, [object](const auto& listed) { return listed == object; });
}

}  // namespace parkour
