#pragma once
/// Who races: the player's and the bots' profiles, and the names bots are given.

#include <string>
#include <vector>

#include "engine/resources.h"

namespace parkour {

/// A racer's record: its name, how far it got and whether it is the player.
class ProfileData {
public:
    std::string Name;
    bool IsPlayer = false;

    /// Stamps `LastTimeUpdate` with `gameTime` (the maker's `GetEngine().GetTime().time`).
    ProfileData(std::string name, int stage, bool isPlayer, double gameTime);

    int Stage() const { return stage_; }
    /// Also stamps `LastTimeUpdate` with `gameTime`, seconds of game time now.
    void SetStage(int stage, double gameTime);
    /// When the stage was last written (or the profile made), seconds of game time.
    double LastTimeUpdate() const { return lastTimeUpdate_; }

private:
    int stage_ = 0;
    double lastTimeUpdate_ = 0;
};

/// The names bots race under.
class NameDatas : public engine::Asset {
public:
    std::vector<std::string> Names;
    /// A uniformly random entry of `Names`; "Bot" when there is none.
    std::string GetRandomName() const;
};

}  // namespace parkour
