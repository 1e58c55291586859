#include "engine/engine_types.h"

#include "engine/anim.h"
#include "engine/physics.h"
#include "engine/type_registry.h"
#include "engine/ui.h"

namespace engine {
namespace {

void RegisterPhysicsTypes(TypeRegistry& registry) {
    // Colliders share "isTrigger" through their abstract base.
    registry.Component<Collider>("Collider")
        .Property("isTrigger", &Collider::IsTrigger, &Collider::SetIsTrigger);
    registry.Component<BoxCollider>("BoxCollider")
        .Base<Collider>()
        .Property("center", &BoxCollider::Center, &BoxCollider::SetCenter)
        .Property("size", &BoxCollider::Size, &BoxCollider::SetSize);
    registry.Component<SphereCollider>("SphereCollider")
        .Base<Collider>()
        .Property("center", &SphereCollider::Center, &SphereCollider::SetCenter)
        .Property("radius", &SphereCollider::Radius, &SphereCollider::SetRadius);
    registry.Component<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>()
        .Property("center", &CapsuleCollider::Center, &CapsuleCollider::SetCenter)
        .Property("radius", &CapsuleCollider::Radius, &CapsuleCollider::SetRadius)
        .Property("height", &CapsuleCollider::Height, &CapsuleCollider::SetHeight);
    registry.Component<MeshCollider>("MeshCollider")
        .Base<Collider>()
        .Field("vertices", &MeshCollider::vertices)
        .Field("indices", &MeshCollider::indices);
    registry.Component<CharacterController>("CharacterController")
        .Property("center", &CharacterController::Center, &CharacterController::SetCenter)
        .Property("radius", &CharacterController::Radius, &CharacterController::SetRadius)
        .Property("height", &CharacterController::Height, &CharacterController::SetHeight)
        .Property("slopeLimit", &CharacterController::SlopeLimit,
                  &CharacterController::SetSlopeLimit)
        .Property("stepOffset", &CharacterController::StepOffset,
                  &CharacterController::SetStepOffset);
    registry.Component<Rigidbody>("Rigidbody").Field("velocity", &Rigidbody::velocity);
}

void RegisterAnimationTypes(TypeRegistry& registry) {
    using anim::Animator;
    using anim::AnimatorParameter;
    using anim::ParticleSystem;
    registry.Enum<anim::AnimatorParameterType>({{"Float", anim::AnimatorParameterType::Float},
                                                {"Int", anim::AnimatorParameterType::Int},
                                                {"Bool", anim::AnimatorParameterType::Bool},
                                                {"Trigger", anim::AnimatorParameterType::Trigger}});
    registry.Enum<anim::AnimatorUpdateMode>(
        {{"Normal", anim::AnimatorUpdateMode::Normal},
         {"UnscaledTime", anim::AnimatorUpdateMode::UnscaledTime}});
    registry.Struct<AnimatorParameter>("AnimatorParameter")
        .Field("name", &AnimatorParameter::name)
        .Field("type", &AnimatorParameter::type)
        .Field("defaultFloat", &AnimatorParameter::defaultFloat)
        .Field("defaultInt", &AnimatorParameter::defaultInt)
        .Field("defaultBool", &AnimatorParameter::defaultBool);
    registry.Component<Animator>("Animator")
        .Field("parameters", &Animator::parameters)
        .Field("speed", &Animator::speed)
        .Property("updateMode", &Animator::UpdateMode, &Animator::SetUpdateMode);
    registry.Component<ParticleSystem>("ParticleSystem")
        .Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("useUnscaledTime", &ParticleSystem::useUnscaledTime)
        .Field("rateOverTime", &ParticleSystem::rateOverTime)
        .Field("burstCount", &ParticleSystem::burstCount)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("maxParticles", &ParticleSystem::maxParticles);
}

}  // namespace

void RegisterEngineTypes(TypeRegistry& registry) {
    RegisterPhysicsTypes(registry);
    RegisterAnimationTypes(registry);
    registry.Enum<ui::FillMethod>({{"Horizontal", ui::FillMethod::Horizontal},
                                   {"Vertical", ui::FillMethod::Vertical},
                                   {"Radial360", ui::FillMethod::Radial360}});
    registry.Component<ui::Canvas>("Canvas").Field("sortOrder", &ui::Canvas::sortOrder);
    registry.Component<ui::RectTransform>("RectTransform")
        .Field("anchor", &ui::RectTransform::anchor)
        .Field("pivot", &ui::RectTransform::pivot)
        .Field("size", &ui::RectTransform::size);
    registry.Component<ui::Image>("Image")
        .Field("sprite", &ui::Image::sprite)
        .Field("color", &ui::Image::color)
        .Field("filled", &ui::Image::filled)
        .Field("fillMethod", &ui::Image::fillMethod)
        .Property("fillAmount", &ui::Image::FillAmount, &ui::Image::SetFillAmount);
    registry.Component<ui::Text>("Text")
        .Field("text", &ui::Text::text)
        .Field("fontSize", &ui::Text::fontSize)
        .Field("color", &ui::Text::color);
    registry.Component<ui::Button>("Button").Field("interactable", &ui::Button::interactable);
}

}  // namespace engine
