#pragma once
/// A character's model: a recyclable object made from a skin's template, with attachment
/// points for vehicles and carried things.

#include <memory>
#include <string>
#include <vector>

#include "booster_data/booster_data.h"
#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "foundation/recyclable_object.h"

namespace parkour {

class CharacterAnimatorPZ;

/// Live: its graphics shown and at most one vehicle attached, with one vehicle model per
/// attachment point of the vehicle's slot. Recycled: no vehicle, graphics hidden.
class CharacterModelPZ : public WLExtension::RecyclableObject {
public:
    using Slots = std::vector<engine::Ref<engine::Transform>>;

    /// The model's animator; found among its children at creation and on each spawn.
    engine::Ref<CharacterAnimatorPZ> animator;
    /// Attachment points per `VehicleSlot`.
    Slots jetpackSlots;
    Slots normalVehicleSlots;
    Slots footSlots;
    Slots hoverBikeSlots;
    /// The visible parts: shown on spawn, hidden on recycle.
    std::vector<engine::Ref<engine::GameObject>> graphics;
    /// Authored; played by nothing here.
    std::shared_ptr<engine::audio::AudioClip> DieSound;
    /// Attachment points for carried things.
    engine::Ref<engine::Transform> BackPackSlot;
    engine::Ref<engine::Transform> HandSlot;
    /// The vehicle models attached now.
    std::vector<engine::Ref<WLExtension::RecyclableObject>> vehicleModels;
    /// Held.
    std::string vehicleTweenID;
    /// True while vehicle models are attached and shown.
    bool vehicleActive = false;
    /// The attached vehicle, or none.
    std::shared_ptr<VehicleDataPZ> currentVehicle;

    void Awake() override;
    /// Finds the animator, shows the graphics, removes any vehicle, then spawns.
    void OnSpawn() override;

    /// Shows or hides every graphic.
    void ToggleGraphic(bool show);
    /// Replaces the vehicle with `vehicle`: its model under every attachment point of its
    /// slot and the animator switched to its type. A null vehicle only removes the current one.
    void SetVehicle(std::shared_ptr<VehicleDataPZ> vehicle);
    /// Recycles the vehicle models and switches the animator back to on foot.
    void RemoveVehicle();
    /// Shows or hides the attached vehicle models.
    void ActiveVehicle(bool active);
    /// The attachment points of `slot`; null for a value that names none.
    Slots* GetVehicleSlots(VehicleSlot slot);
    CharacterAnimatorPZ* Animator() const { return animator.Get(); }

protected:
    /// Removes any vehicle and hides the graphics.
    void OnRecycled() override;

private:
    void FindAnimator();
};

}  // namespace parkour
