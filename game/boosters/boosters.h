#pragma once
/// The five boosters and what each switches on the player while it runs, the booster list,
/// and the levelled booster values kept for later features.

#include <memory>
#include <string>

#include "booster_data/booster_data.h"
#include "data/base_data.h"

namespace parkour {

/// Runs faster: the player's speed boost with `MoveSpeed` as its running speed.
class SpeedBoosterPZ : public BoosterPZ {
public:
    /// Running speed while it runs, m/s; 0 or less leaves the player's base speed.
    float MoveSpeed = 0.f;

    void Boost(PlayerPZ* player) override;
    void RemoveBoost(PlayerPZ* player) override;
};

/// Shows the player's shield and makes the player invincible while it runs.
class ShieldBoosterPZ : public BoosterPZ {
public:
    void Boost(PlayerPZ* player) override;
    void RemoveBoost(PlayerPZ* player) override;
};

/// Every jump is a high jump while it runs.
class HighJumpBoosterPZ : public BoosterPZ {
public:
    void Boost(PlayerPZ* player) override;
    void RemoveBoost(PlayerPZ* player) override;
};

/// One more jump in the air while it runs.
class DoubleJumpBoosterPZ : public BoosterPZ {
public:
    void Boost(PlayerPZ* player) override;
    void RemoveBoost(PlayerPZ* player) override;
};

/// Names a vehicle; granting it changes nothing on the player.
class VehicleBoosterPZ : public BoosterPZ {
public:
    engine::AssetRef<VehicleDataPZ> Vehicle;

    void Boost(PlayerPZ*) override {}
    void RemoveBoost(PlayerPZ*) override {}
};

/// A list of boosters looked up by ID.
class ListBoosterPZ : public WLExtension::ListBaseData<BoosterPZ> {};

/// A booster value that grows with a level: a base value and an increase per level. Kept for
/// levelled boosters; nothing uses it, and its lookups give the empty value.
template <class T>
struct LevelBooster {
    T BaseValue{};
    T IncreasePerLevel{};
    /// Has no effect: the empty value.
    T GetValue(int /*level*/) const { return T{}; }
    /// Has no effect: empty.
    std::string GetDescription(int /*level*/) const { return {}; }
};

struct FloatBooster : LevelBooster<float> {};
struct IntBooster : LevelBooster<int> {};

}  // namespace parkour
