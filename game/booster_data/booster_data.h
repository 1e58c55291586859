#pragma once
/// What the rest of the game knows of boosters without running them: the booster and vehicle
/// data assets and the event that announces a booster starting or ending. The booster manager
/// and the booster buttons, which work on the player and the rooms, live with the boosters.

#include <string>

#include "booster_data/vehicle_kinds.h"
#include "data/base_data.h"
#include "engine/event.h"
#include "engine/template_ref.h"
#include "foundation/recyclable_object.h"

namespace parkour {

class PlayerPZ;

/// A timed help for the player (speed, shield, jumps, vehicle): what it does to the player
/// while it runs, for how long, and its price on a booster button.
class BoosterPZ : public WLExtension::BaseData {
public:
    /// Authoring text.
    std::string Usage;
    /// Seconds of game time it runs once granted.
    int TimeUse = 0;
    /// Price shown on the booster's reward button.
    int Price = 0;

    /// Applies the effect to `player`; nothing for an empty player.
    virtual void Boost(PlayerPZ* player) = 0;
    /// Takes the effect off `player` again; nothing for an empty player.
    virtual void RemoveBoost(PlayerPZ* player) = 0;
};

/// A vehicle the player can be granted (jetpack, hover bike).
class VehicleDataPZ : public WLExtension::BaseData {
public:
    /// How the character animates with it.
    VehicleType Type = VehicleType::Foot;
    /// Which attachment points of the character model receive `Model`.
    VehicleSlot Slot = VehicleSlot::Normal;
    /// The vehicle's model, made once under every attachment point of `Slot`.
    engine::TemplateRef<WLExtension::RecyclableObject> Model;
    bool AlwayTurnOn = false;
    /// True for flying vehicles.
    bool IsFly = false;
    /// Price on its reward button.
    int Price = 0;
    /// Running time, seconds.
    int TimeUse = 0;
};

/// Holds the booster announcement, so that rooms can raise it without standing on the
/// booster manager; the manager derives from it, so it reads as
/// `BoosterManagerPZ::OnUpdateBoosterState` too.
class BoosterStateEventPZ {
public:
    /// Raised with true when a booster starts and false when it ends; the booster may be empty.
    static inline engine::Event<BoosterPZ*, bool> OnUpdateBoosterState;
};

}  // namespace parkour
