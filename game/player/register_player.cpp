#include "player/register_player.h"

#include "engine/type_registry.h"
#include "player/player.h"
#include "player/player_sound_config.h"

namespace parkour {

void RegisterPlayerTypes(engine::TypeRegistry& registry) {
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
    registry.Component<PlayerPZ>("PlayerPZ").Field("soundConfigs", &PlayerPZ::soundConfigs);
}

}  // namespace parkour
