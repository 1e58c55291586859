/*
 * Describes the player's motor, its tuning assets and the player component to the type registry,
 * pairing string keys with member pointers. Registration runs from the small parts to the whole:
 * cast and climb structs, the controller asset, the climb link and the motor, then the sound and
 * player assets, and last the player component. The registration kind differs with the role:
 * Struct for the cast and climb settings, Asset for the tuning objects, Component for the scene
 * types and Enum for named values. The registry passed in receives all results.
 */
#include "player/register_player.h"

#include "camera/rotator.h"
#include "engine/type_registry.h"
#include "items/items.h"
#include "player/character_controller_config.h"
#include "player/character_graphic.h"
#include "player/player.h"
#include "player/player_config.h"
#include "player/player_sound_config.h"
#include "player/player_triggers.h"
#include "player/simple_character_controller.h"

namespace parkour {
namespace {

// The order goes from value types to their users: the cast and climb structs come before the
// controller asset that holds such settings, and the enum before the link component that has a
// climb type. Keep a new nested type ahead of the type that contains it.
void RegisterMotorTypes(engine::TypeRegistry& registry) {
    registry.Struct<CastConfig>("CastConfig")
        .Field("Layer", &CastConfig::Layer)
        .Field("Distance", &CastConfig::Distance)
        .Field("Radius", &CastConfig::Radius)
        .Field("StartOffset", &CastConfig::StartOffset)
        .Field("Direction", &CastConfig::Direction)
        .Field("GizmosColor", &CastConfig::GizmosColor);
    // Binds the same six keys as CastConfig, with Radius last instead of third. They are still two
    // distinct types with their own member pointers, so a key added to one does not appear in the
    // other.
    registry.Struct<SphereCastConfig>("SphereCastConfig")
        .Field("Layer", &SphereCastConfig::Layer)
        .Field("Distance", &SphereCastConfig::Distance)
        .Field("StartOffset", &SphereCastConfig::StartOffset)
        .Field("Direction", &SphereCastConfig::Direction)
        .Field("GizmosColor", &SphereCastConfig::GizmosColor)
        .Field("Radius", &SphereCastConfig::Radius);
    registry.Struct<ClimbConfig>("ClimbConfig")
        .Field("Layer", &ClimbConfig::Layer)
        .Field("RaycastHeight", &ClimbConfig::RaycastHeight)
        .Field("RaycastZ", &ClimbConfig::RaycastZ)
        .Field("RaycastDistance", &ClimbConfig::RaycastDistance)
        .Field("RaycastRadius", &ClimbConfig::RaycastRadius)
        .Field("HandDistance", &ClimbConfig::HandDistance)
        .Field("BeginOffset", &ClimbConfig::BeginOffset)
        .Field("TargetOffset", &ClimbConfig::TargetOffset)
        .Field("TimeDo", &ClimbConfig::TimeDo)
        .Field("AngleThreshold", &ClimbConfig::AngleThreshold);
    using Config = SCharacterControllerConfig;
    // Its GroundCast drives the motor's ground ray, ClimbConfig its ledge sweep, and Gravity,
    // EnvReduceSpeed and MinFallVelocity its velocity changes. ClimbConfig is here a field key as
    // well as the name of the struct registered above.
    registry.Asset<Config>("SCharacterControllerConfig")
        .Field("CanClimb", &Config::CanClimb)
        .Field("OnlyClimbWhileFalling", &Config::OnlyClimbWhileFalling)
        .Field("CanClimbLadder", &Config::CanClimbLadder)
        .Field("Gravity", &Config::Gravity)
        .Field("MinFallVelocity", &Config::MinFallVelocity)
        .Field("EdgeFallFactor", &Config::EdgeFallFactor)
        .Field("NoSlipDistance", &Config::NoSlipDistance)
        .Field("EnvReduceSpeed", &Config::EnvReduceSpeed)
        .Field("ClimbLadderUpSpeed", &Config::ClimbLadderUpSpeed)
        .Field("ClimbConfig", &Config::ClimbConfig)
        .Field("LadderCast", &Config::LadderCast)
        .Field("GroundCast", &Config::GroundCast);
    // Enum values are bound by text, so content has to use the key exactly as spelled here,
    // "Lader" included.
    registry.Enum<ClimbLinkType>(
        {{"Normal", ClimbLinkType::Normal}, {"Lader", ClimbLinkType::Lader}});
    registry.Component<ClimbLink>("ClimbLink")
        .Field("ClimbType", &ClimbLink::ClimbType)
        .Field("ClimbPoint", &ClimbLink::ClimbPoint);
    using Motor = SimpleCharacterController;
    // Authored references and settings are bound. The public run-time values charVelocity,
    // envForce and climbingPoint are left out, so they start from their C++ initializers.
    registry.Component<Motor>("SimpleCharacterController")
        .Field("drawGizmos", &Motor::drawGizmos)
        .Field("configs", &Motor::configs)
        .Field("controller", &Motor::controller)
        .Field("graphic", &Motor::graphic)
        .Field("root", &Motor::root)
        .Field("normalHeight", &Motor::normalHeight)
        .Field("crouchHeight", &Motor::crouchHeight)
        .Field("minFallVelocity", &Motor::minFallVelocity);
}

// Both types are registered as assets, separate from the component that refers to them, so tuning
// values live in their own objects. The local aliases only shorten the member pointers; the
// registered names are the strings.
void RegisterPlayerConfigs(engine::TypeRegistry& registry) {
    using Sounds = PlayerSoundConfigPZ;
    registry.Asset<Sounds>("PlayerSoundConfigPZ")
        .Field("footStepDelayWalk", &Sounds::footStepDelayWalk)
        .Field("footStepDelayRun", &Sounds::footStepDelayRun)
        .Field("footStepWalkSounds", &Sounds::footStepWalkSounds)
        .Field("footStepRunSounds", &Sounds::footStepRunSounds)
        .Field("jumpSounds", &Sounds::jumpSounds)
        .Field("actionSounds", &Sounds::actionSounds)
        .Field("landingSounds", &Sounds::landingSounds)
        .Field("hardLandingSounds", &Sounds::hardLandingSounds)
        .Field("climbSounds", &Sounds::climbSounds)
        .Field("deadSound", &Sounds::deadSound)
        .Field("SupperJump", &Sounds::SupperJump)
        .Field("Collect", &Sounds::Collect);
    using Config = PlayerConfigPZ;
    registry.Asset<Config>("PlayerConfigPZ")
        .Field("HardLandingVelocity", &Config::HardLandingVelocity)
        .Field("NormalLandingVelocity", &Config::NormalLandingVelocity)
        .Field("JumpForce", &Config::JumpForce)
        .Field("HighJumpForce", &Config::HighJumpForce)
        .Field("FlyVelocityLerpSpeed", &Config::FlyVelocityLerpSpeed)
        .Field("BaseFlyVelocity", &Config::BaseFlyVelocity)
        .Field("ClimbLadderSpeed", &Config::ClimbLadderSpeed)
        .Field("VehicleBoostSpeed", &Config::VehicleBoostSpeed)
        .Field("BaseMoveSpeed", &Config::BaseMoveSpeed)
        .Field("BoostSpeedValue", &Config::BoostSpeedValue)
        .Field("CrouchSpeedPercent", &Config::CrouchSpeedPercent);
}

}  // namespace

void RegisterPlayerTypes(engine::TypeRegistry& registry) {
    RegisterMotorTypes(registry);
    RegisterPlayerConfigs(registry);
    // The player comes after its parts. Keys follow the members' exact spelling, including the
    // leading underscore of _mcamera and the capitals of isTPS.
    registry.Component<PlayerPZ>("PlayerPZ")
        .Field("configs", &PlayerPZ::configs)
        .Field("soundConfigs", &PlayerPZ::soundConfigs)
        .Field("_mcamera", &PlayerPZ::_mcamera)
        .Field("shield", &PlayerPZ::shield)
        .Field("isTPS", &PlayerPZ::isTPS)
        .Field("mover", &PlayerPZ::mover)
        .Field("rotator", &PlayerPZ::rotator)
        .Field("storage", &PlayerPZ::storage)
        .Field("graphic", &PlayerPZ::graphic)
        .Field("triggerManager", &PlayerPZ::triggerManager);
}

}  // namespace parkour
