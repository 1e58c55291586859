#include "boosters/booster_manager.h"

#include "engine/log.h"

namespace parkour {

void BoosterManagerPZ::ShowVehicle(const VehicleDataPZ* vehicle) {
    if (!vehicle) return;
    engine::Log::Message("[Vehicle] Showing fly vehicle: " + vehicle->ID);
    GrantVehicle(*vehicle, {});
}

void BoosterManagerPZ::GrantVehicle(const VehicleDataPZ& vehicle,
                                    const std::function<void()>& succeeded) {
    engine::Log::Message("[BoosterManager] Vehicle granted: " + vehicle.ID);
    if (succeeded) succeeded();
}

}  // namespace parkour
