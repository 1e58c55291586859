#pragma once
/// Boosters: timed helps for the player, and the vehicles they can grant. This holds the
/// booster manager's vehicle path and its announcement event; offering and running boosters
/// come with the booster rules.

#include <functional>
#include <string>

#include "boosters/vehicle_kinds.h"
#include "data/base_data.h"
#include "engine/event.h"
#include "engine/template_ref.h"
#include "foundation/recyclable_object.h"
#include "foundation/singleton.h"

namespace parkour {

/// A timed help (speed, shield, jumps, vehicle).
class BoosterPZ : public WLExtension::BaseData {};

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

class BoosterManagerPZ : public WLExtension::Singleton<BoosterManagerPZ> {
public:
    /// Raised with true when a booster starts and false when it ends; the booster may be empty.
    static inline engine::Event<BoosterPZ*, bool> OnUpdateBoosterState;

    /// Grants a vehicle: logs the request and the grant. No vehicle is attached this way.
    void ShowVehicle(const VehicleDataPZ* vehicle);

private:
    void GrantVehicle(const VehicleDataPZ& vehicle, const std::function<void()>& succeeded);
};

}  // namespace parkour
