#pragma once
/// The visual side of a character: which model it wears, which way the model faces, the
/// vehicle it rides and the view it is seen in.

#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "booster_data/booster_data.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/template_ref.h"
#include "engine/transform.h"
#include "engine/tween.h"

namespace parkour {

class CharacterModelPZ;
class SkinDataPZ;

/// Sits on the character; its model hangs under `main`, which is what turns.
class CharacterGraphicPZ : public engine::Component {
public:
    /// Seconds a turn tween takes, and the rate of `UpdateRotation` per second.
    float rotationSpeed = 0.15f;
    /// The model's parent, which turns. Without it the turns and model changes do nothing.
    engine::Ref<engine::Transform> main;
    /// The running turn tween.
    engine::tween::Tween rotateTween;
    /// Where `UpdateRotation` turns toward.
    glm::quat targetRotation{1.f, 0.f, 0.f, 0.f};

    /// The model put on at creation when none hangs among the children yet, so a character
    /// template names its model instead of carrying a copy of it; may be empty.
    engine::TemplateRef<CharacterModelPZ> defaultModel;

    /// Raised by nothing yet.
    static inline engine::Event<bool> OnToggleFly;
    /// Raised when a vehicle is attached.
    static inline engine::Event<VehicleDataPZ*> OnEquipVehicle;
    /// Raised after the old model was recycled by a model change.
    engine::Event<> OnDestroyOldModel;
    /// Raised after a model change spawned the new model.
    engine::Event<CharacterModelPZ*> OnChangeModel;

    /// Held.
    float speed = 0.f;
    /// The view the character is seen in: third person when true. New models take it on.
    bool isTps = true;

    /// The model worn now; the one among the children at creation, else `defaultModel`'s.
    CharacterModelPZ* Model() const { return model_.Get(); }
    /// The attached vehicle, or none.
    const std::shared_ptr<VehicleDataPZ>& CurrentVehicle() const { return currentVehicle_; }
    bool HasVehicle() const { return currentVehicle_ != nullptr; }

    void Awake() override;

    /// Dresses the character in `skin`'s model (see the template overload). A null skin, or
    /// one without a model template, keeps the current model (with a warning).
    void ChangeModel(const SkinDataPZ* skin);
    /// Makes a model from `prefab` under `main` and recycles the old one, raising
    /// `OnDestroyOldModel` then `OnChangeModel`. When no model can be made (no `main`, an
    /// empty template, a template without a model) the current model stays and nothing is
    /// raised. Returns whether the model changed.
    bool ChangeModel(const engine::TemplateRef<CharacterModelPZ>& prefab);
    /// Turns `main` to `rotation` over `rotationSpeed` seconds, killing the running turn
    /// where it stands. Asking again for the rotation the running turn ends in, or for the
    /// one `main` already has, changes nothing.
    void SetTargetRotation(const glm::quat& rotation);
    /// Kills the running turn and sets `main`'s rotation at once.
    void RotateTo(const glm::quat& rotation);
    /// Sets `main`'s rotation, leaving any running turn alone.
    void SetRotation(const glm::quat& rotation);
    /// Turns `main` toward `targetRotation` by Δt × `rotationSpeed` of the way.
    void UpdateRotation();
    /// The model animator's target running speed, metres per second.
    void SetSpeed(float speed);
    /// Attaches `vehicle` to the model and raises `OnEquipVehicle`; nothing without a model.
    /// A null vehicle removes the current one.
    void SetVehicle(std::shared_ptr<VehicleDataPZ> vehicle);
    /// Removes the vehicle from the model; nothing without a model.
    void RemoveVehicle();
    /// Third person (`isTps`) animates on game time, first person on real time.
    void ToggleView(bool isTps);

private:
    void ApplyView();

    engine::Ref<CharacterModelPZ> model_;
    std::shared_ptr<VehicleDataPZ> currentVehicle_;
    glm::quat turnEnd_{1.f, 0.f, 0.f, 0.f};  // where `rotateTween` ends
};

}  // namespace parkour
