/*
 * Keeps a racer's stage together with the game time it was written, and draws bot names at random.
 */
#include "bots/profile_data.h"

#include "engine/random.h"

namespace parkour {

ProfileData::ProfileData(std::string name, int stage, bool isPlayer, double gameTime)
    : Name(std::move(name)), IsPlayer(isPlayer), stage_(stage), lastTimeUpdate_(gameTime) {}

void ProfileData::SetStage(int stage, double gameTime) {
    stage_ = stage;
    // Stamped even when `stage` equals the old value.
    lastTimeUpdate_ = gameTime;
}

std::string NameDatas::GetRandomName() const {
    if (Names.empty()) return "Bot";
    return Names[static_cast<std::size_t>(
        engine::Random::Range(0, static_cast<int>(Names.size())))];
}

}  // namespace parkour
