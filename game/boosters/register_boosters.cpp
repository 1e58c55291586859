#include "boosters/register_boosters.h"

#include "boosters/booster_manager.h"
#include "engine/type_registry.h"

namespace parkour {

void RegisterBoostersTypes(engine::TypeRegistry& registry) {
    registry.Enum<VehicleType>({{"Foot", VehicleType::Foot},
                                {"Jetpack", VehicleType::Jetpack},
                                {"Crouch", VehicleType::Crouch}});
    registry.Enum<VehicleSlot>({{"Normal", VehicleSlot::Normal},
                                {"Foot", VehicleSlot::Foot},
                                {"Jetpack", VehicleSlot::Jetpack},
                                {"HoverBike", VehicleSlot::HoverBike}});
    registry.Asset<VehicleDataPZ>("VehicleDataPZ")
        .Base<WLExtension::BaseData>()
        .Field("Type", &VehicleDataPZ::Type)
        .Field("Slot", &VehicleDataPZ::Slot)
        .Field("Model", &VehicleDataPZ::Model)
        .Field("AlwayTurnOn", &VehicleDataPZ::AlwayTurnOn)
        .Field("IsFly", &VehicleDataPZ::IsFly)
        .Field("Price", &VehicleDataPZ::Price)
        .Field("TimeUse", &VehicleDataPZ::TimeUse);
    registry.Component<BoosterManagerPZ>("BoosterManagerPZ");
}

}  // namespace parkour
