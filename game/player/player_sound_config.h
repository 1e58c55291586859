#pragma once
/// The player's sounds: footsteps, jumps, landings, death and collecting.

#include <memory>
#include <vector>

#include "engine/asset.h"
#include "engine/audio.h"

namespace parkour {

/// The clips the player and its footstep effector play; a plain record without behaviour.
class PlayerSoundConfigPZ : public engine::Asset {
public:
    using ClipPtr = std::shared_ptr<engine::audio::AudioClip>;

    /// Seconds between footsteps when walking.
    float footStepDelayWalk = 0.5f;
    /// Seconds between footsteps when running.
    float footStepDelayRun = 0.3f;
    std::vector<ClipPtr> footStepWalkSounds;
    std::vector<ClipPtr> footStepRunSounds;
    std::vector<ClipPtr> jumpSounds;
    /// Not played by anything yet.
    std::vector<ClipPtr> actionSounds;
    /// A normal landing.
    std::vector<ClipPtr> landingSounds;
    /// A landing below the hard-landing velocity.
    std::vector<ClipPtr> hardLandingSounds;
    /// Not played by anything yet.
    std::vector<ClipPtr> climbSounds;
    /// Played on death.
    ClipPtr deadSound;
    /// Not played by anything yet.
    ClipPtr SupperJump;
    /// Played on collecting an item and on a skin change.
    ClipPtr Collect;
};

}  // namespace parkour
