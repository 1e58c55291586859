/*
 * Dresses a character in a model and passes heading, speed, vehicle and view on to it. A model
 * change builds the new model under `main`, recycles the old one, clears the vehicle and reapplies
 * the view before listeners hear of it. Turns act on `main` alone, so they outlast a model change.
 * The view is remembered here, so it can be set before there is a model.
 */
#include "player/character_graphic.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "data/skin_data.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "player/character_animator.h"
#include "player/character_model.h"

namespace parkour {

void CharacterGraphicPZ::Awake() {
    if (!model_) model_ = GetGameObject().GetComponentInChildren<CharacterModelPZ>();
    if (!model_ && defaultModel) ChangeModel(defaultModel);
}

void CharacterGraphicPZ::ChangeModel(const SkinDataPZ* skin) {
    if (!skin) {
        engine::Log::Warning("CharacterGraphicPZ on \"" + Name() +
                             "\": no skin to change to; the model stays");
        return;
    }
    if (!skin->ModelPrefab) {
        engine::Log::Warning("CharacterGraphicPZ on \"" + Name() + "\": skin \"" + skin->ID +
                             "\" has no model template; the model stays");
        return;
    }
    ChangeModel(skin->ModelPrefab);
}

bool CharacterGraphicPZ::ChangeModel(const engine::TemplateRef<CharacterModelPZ>& prefab) {
    if (!main || !prefab) return false;
    // Made before the old model goes, so a template that builds no model leaves the
    // character dressed instead of bare.
    CharacterModelPZ* made = engine::Instantiate(prefab, main.Get());
    if (!made) return false;

    // Shows whether recycling or a listener destroyed this component; its members must not be
    // touched after that.
    engine::Ref<CharacterGraphicPZ> self(this);
    if (CharacterModelPZ* old = model_.Get()) {
        old->Recycle();
        OnDestroyOldModel.Invoke();
        if (!self) return false;
    }
    model_ = made;
    made->GetTransform().SetLocalPosition(glm::vec3(0.f));
    made->GetTransform().SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    // This finds the model's animator, so it has to come before ApplyView. It also strips the
    // model's vehicle, and the record here is cleared to match: a vehicle does not carry over to
    // the new model.
    made->OnSpawn();
    currentVehicle_.reset();
    ApplyView();
    OnChangeModel.Invoke(made);
    return true;
}

namespace {

// Rotations this close count as one turn's end (about a tenth of a degree apart).
bool SameTurn(const glm::quat& a, const glm::quat& b) {
    // A quaternion and its negation are the same rotation, so the sign is dropped: identity
    // against its negation gives -1 and still matches.
    return std::abs(glm::dot(a, b)) > 1.f - 1e-6f;
}

}  // namespace

void CharacterGraphicPZ::SetTargetRotation(const glm::quat& rotation) {
    if (!main) return;
    // Running one way asks for the same turn every frame: the running turn (or the rotation
    // it ended in) already answers it, and a new tween each frame would allocate.
    const glm::quat heading = rotateTween.IsActive() ? turnEnd_ : main->Rotation();
    if (SameTurn(heading, rotation)) return;
    rotateTween.Kill();
    rotateTween = engine::tween::Rotate(*main, engine::QuatToEuler(rotation), rotationSpeed);
    turnEnd_ = rotation;
}

void CharacterGraphicPZ::RotateTo(const glm::quat& rotation) {
    if (!main) return;
    rotateTween.Kill();
    main->SetRotation(rotation);
}

void CharacterGraphicPZ::SetRotation(const glm::quat& rotation) {
    if (main) main->SetRotation(rotation);
}

void CharacterGraphicPZ::UpdateRotation() {
    if (!main) return;
    // Here `rotationSpeed` is a rate: at 0.15, a 0.02 s frame covers 0.003 of the remaining turn.
    const float t = std::clamp(GetTime().deltaTime * rotationSpeed, 0.f, 1.f);
    main->SetRotation(glm::slerp(main->Rotation(), targetRotation, t));
}

void CharacterGraphicPZ::SetSpeed(float value) {
    CharacterModelPZ* model = Model();
    if (model && model->Animator()) model->Animator()->targetMoveSpeed = value;
}

void CharacterGraphicPZ::SetVehicle(std::shared_ptr<VehicleDataPZ> vehicle) {
    CharacterModelPZ* model = Model();
    if (!model) return;
    if (!vehicle) {
        RemoveVehicle();
        return;
    }
    // Passed as a copy, since the pointer is moved into the record next; the event comes last so
    // listeners already see the new vehicle.
    model->SetVehicle(vehicle);
    currentVehicle_ = std::move(vehicle);
    OnEquipVehicle.Invoke(currentVehicle_.get());
}

void CharacterGraphicPZ::RemoveVehicle() {
    CharacterModelPZ* model = Model();
    if (!model) return;
    model->RemoveVehicle();
    currentVehicle_.reset();
}

void CharacterGraphicPZ::ToggleView(bool tps) {
    isTps = tps;
    ApplyView();
}

void CharacterGraphicPZ::ApplyView() {
    CharacterModelPZ* model = Model();
    if (model && model->Animator()) model->Animator()->SetUnscale(!isTps);
}

}  // namespace parkour
