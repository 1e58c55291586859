/*
 * Stamps racers' stage progress with game time and draws bot names at random.
 */
#include "bots/profile_data.h"

#include "engine/engine.h"
#include "engine/random.h"
#include "engine/time.h"

namespace parkour {

namespace {

double GameTimeNow() {
    const engine::Engine* engine = engine::Engine::Current();
    // Without a current engine the stamp is 0, so a profile can still be made then.
    return engine ? engine->GetTime().time : 0.0;
}

}  // namespace

ProfileData::ProfileData(std::string name, int stage, bool isPlayer)
    : Name(std::move(name)), IsPlayer(isPlayer), stage_(stage), lastTimeUpdate_(GameTimeNow()) {}

void ProfileData::SetStage(int stage) {
    stage_ = stage;
    lastTimeUpdate_ = GameTimeNow();
}

std::string NameDatas::GetRandomName() const {
    if (Names.empty()) return "Bot";
    return Names[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(Names.size())))];
}

}  // namespace parkour
