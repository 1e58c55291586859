/*
 * Binds string keys to component types and to pointers to their members, so the registry can reach
 * those members by name. One function is visible outside; it passes the caller's registry to two
 * file-local helpers, one for the look and one for triggers and effects. No state is kept here, so
 * everything a call produces ends up in that registry.
 */
#include "player/register_character.h"

#include "engine/type_registry.h"
#include "foundation/recyclable_object.h"
#include "player/character_animator.h"
#include "player/character_graphic.h"
#include "player/character_model.h"
#include "player/kill_zone.h"
#include "player/player.h"
#include "player/player_effector.h"
#include "player/player_triggers.h"

namespace parkour {
namespace {

// Each key is a string separate from the member pointer beside it. Renaming a C++ member forces a
// change to the pointer but not to the key, and a mistyped key still compiles, so check keys
// against the authored content by hand.
void RegisterLookTypes(engine::TypeRegistry& registry) {
    registry.Component<CharacterAnimatorPZ>("CharacterAnimatorPZ")
        .Field("actionTime", &CharacterAnimatorPZ::actionTime)
        .Field("animator", &CharacterAnimatorPZ::animator);
    // This chain also declares a base type, RecyclableObject. The fields that follow are all named
    // through CharacterModelPZ itself.
    registry.Component<CharacterModelPZ>("CharacterModelPZ")
        .Base<WLExtension::RecyclableObject>()
        .Field("animator", &CharacterModelPZ::animator)
        .Field("jetpackSlots", &CharacterModelPZ::jetpackSlots)
        .Field("normalVehicleSlots", &CharacterModelPZ::normalVehicleSlots)
        .Field("footSlots", &CharacterModelPZ::footSlots)
        .Field("hoverBikeSlots", &CharacterModelPZ::hoverBikeSlots)
        .Field("graphics", &CharacterModelPZ::graphics)
        .Field("DieSound", &CharacterModelPZ::DieSound)
        .Field("BackPackSlot", &CharacterModelPZ::BackPackSlot)
        .Field("HandSlot", &CharacterModelPZ::HandSlot)
        .Field("vehicleTweenID", &CharacterModelPZ::vehicleTweenID);
    registry.Component<CharacterGraphicPZ>("CharacterGraphicPZ")
        .Field("rotationSpeed", &CharacterGraphicPZ::rotationSpeed)
        .Field("main", &CharacterGraphicPZ::main)
        .Field("defaultModel", &CharacterGraphicPZ::defaultModel)
        .Field("speed", &CharacterGraphicPZ::speed)
        .Field("isTps", &CharacterGraphicPZ::isTps);
}

void RegisterTriggerTypes(engine::TypeRegistry& registry) {
    registry.Component<PlayerTriggerManagerPZ>("PlayerTriggerManagerPZ")
        .Field("player", &PlayerTriggerManagerPZ::player)
        .Field("stayCaller", &PlayerTriggerManagerPZ::stayCaller)
        .Field("controller", &PlayerTriggerManagerPZ::controller);
    // Registered by name alone: the type becomes known to the registry, but no member is bound
    // here.
    registry.Component<PlayerTriggerAreaPZ>("PlayerTriggerAreaPZ");
    registry.Component<KillZonePZ>("KillZonePZ").Field("canRevive", &KillZonePZ::canRevive);
    registry.Component<ParticlePlayerPZ>("ParticlePlayerPZ")
        .Field("particle", &ParticlePlayerPZ::particle);
    registry.Component<PlayerEffectorPZ>("PlayerEffectorPZ")
        .Field("soundConfigs", &PlayerEffectorPZ::soundConfigs)
        .Field("player", &PlayerEffectorPZ::player)
        .Field("walkCaller", &PlayerEffectorPZ::walkCaller)
        .Field("crouchCaller", &PlayerEffectorPZ::crouchCaller)
        .Field("movingParticle", &PlayerEffectorPZ::movingParticle)
        .Field("speedParticle", &PlayerEffectorPZ::speedParticle)
        .Field("landParticle", &PlayerEffectorPZ::landParticle)
        .Field("jumpParticle", &PlayerEffectorPZ::jumpParticle)
        .Field("jumpBoostParticle", &PlayerEffectorPZ::jumpBoostParticle);
}

}  // namespace

void RegisterCharacterTypes(engine::TypeRegistry& registry) {
    // The helpers register separate sets of types, so a new component belongs in just one of them.
    RegisterLookTypes(registry);
    RegisterTriggerTypes(registry);
}

}  // namespace parkour
