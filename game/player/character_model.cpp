/*
 * Manages a character model's visible parts and the vehicle pieces attached to it. SetVehicle
 * clears the old vehicle, puts one copy of the new one in each filled slot of the matching list
 * and tells the animator its type. Spawning and recycling both remove the vehicle, so a reused
 * model starts on foot.
 */
#include "player/character_model.h"

#include <utility>

#include "engine/resources.h"
#include "player/character_animator.h"

namespace parkour {

void CharacterModelPZ::Awake() {
    if (!animator) FindAnimator();
}

void CharacterModelPZ::OnSpawn() {
    // Comes before RemoveVehicle, which writes the on-foot type to the animator found here.
    FindAnimator();
    ToggleGraphic(true);
    RemoveVehicle();
    RecyclableObject::OnSpawn();
}

void CharacterModelPZ::OnRecycled() {
    RemoveVehicle();
    ToggleGraphic(false);
}

void CharacterModelPZ::FindAnimator() {
    // A recycled model is inactive when it spawns again, so inactive children count.
    animator = GetGameObject().GetComponentInChildren<CharacterAnimatorPZ>(true);
}

void CharacterModelPZ::ToggleGraphic(bool show) {
    for (const auto& graphic : graphics) {
        if (graphic) graphic->SetActive(show);
    }
}

void CharacterModelPZ::SetVehicle(std::shared_ptr<VehicleDataPZ> vehicle) {
    // The parameter holds its own share of the vehicle, so passing the current one again survives
    // the reset done here.
    RemoveVehicle();
    if (!vehicle) return;
    currentVehicle = std::move(vehicle);
    Slots* slots = GetVehicleSlots(currentVehicle->Slot);
    // With no slots or no model template, the vehicle stays recorded but inactive, and the
    // animator keeps the on-foot type just written.
    if (!slots || !currentVehicle->Model) return;
    for (const auto& slot : *slots) {
        if (!slot) continue;
        auto* model = engine::Instantiate(currentVehicle->Model, slot.Get());
        if (!model) continue;
        model->OnSpawn();
        model->GetTransform().SetLocalPosition(glm::vec3(0.f));
        model->GetTransform().SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
        model->OnSpawn();
        vehicleModels.emplace_back(model);
    }
    vehicleActive = true;
    if (animator) animator->ChangeVehicle(currentVehicle->Type);
}

void CharacterModelPZ::RemoveVehicle() {
    // Taken first: a model's recycle hook may reach back into this list.
    std::vector<engine::Ref<WLExtension::RecyclableObject>> attached = std::move(vehicleModels);
    vehicleModels.clear();
    for (const auto& model : attached) {
        if (model) model->Recycle();
    }
    vehicleActive = false;
    currentVehicle.reset();
    // Runs even when nothing was attached, so each call fires the state-change trigger. During
    // SetVehicle the new type then replaces this one in the same call.
    if (animator) animator->ChangeVehicle(VehicleType::Foot);
}

void CharacterModelPZ::ActiveVehicle(bool active) {
    vehicleActive = active;
    // Only hides or shows the pieces; they stay attached and the animator keeps its vehicle type.
    for (const auto& model : vehicleModels) {
        if (model) model->GetGameObject().SetActive(active);
    }
}

CharacterModelPZ::Slots* CharacterModelPZ::GetVehicleSlots(VehicleSlot slot) {
    switch (slot) {
        case VehicleSlot::Normal:
            return &normalVehicleSlots;
        case VehicleSlot::Foot:
            return &footSlots;
        case VehicleSlot::Jetpack:
            return &jetpackSlots;
        case VehicleSlot::HoverBike:
            return &hoverBikeSlots;
    }
    return nullptr;
}

}  // namespace parkour
