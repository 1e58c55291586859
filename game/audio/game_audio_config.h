#pragma once
/// The clips of the game's common sound effects.

#include <memory>

#include "engine/asset.h"
#include "engine/audio.h"

namespace parkour {

/// Clips for common effects, held by the game configuration; a plain record without behaviour.
class GameAudioConfigPZ : public engine::Asset {
public:
    /// A spring launching the player.
    std::shared_ptr<engine::audio::AudioClip> Spring;
    /// Something breaking.
    std::shared_ptr<engine::audio::AudioClip> Break;
    /// An item collected.
    std::shared_ptr<engine::audio::AudioClip> Collect;
    /// A door opening.
    std::shared_ptr<engine::audio::AudioClip> DoorOpen;
    /// A bump into something.
    std::shared_ptr<engine::audio::AudioClip> Bonk;
    /// A button pressed in the level.
    std::shared_ptr<engine::audio::AudioClip> ButtonPress;
};

}  // namespace parkour
