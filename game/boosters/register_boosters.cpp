#include "boosters/register_boosters.h"

#include "boosters/booster_manager.h"
#include "engine/type_registry.h"

namespace parkour {

void RegisterBoostersTypes(engine::TypeRegistry& registry) {
    registry.Asset<VehicleDataPZ>("VehicleDataPZ")
        .Base<WLExtension::BaseData>()
        .Field("AlwayTurnOn", &VehicleDataPZ::AlwayTurnOn)
        .Field("IsFly", &VehicleDataPZ::IsFly)
        .Field("Price", &VehicleDataPZ::Price)
        .Field("TimeUse", &VehicleDataPZ::TimeUse);
    registry.Component<BoosterManagerPZ>("BoosterManagerPZ");
}

}  // namespace parkour
