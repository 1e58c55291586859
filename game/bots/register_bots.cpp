#include "bots/register_bots.h"

#include "bots/parkour_area.h"
#include "engine/type_registry.h"

namespace parkour {

void RegisterBotsTypes(engine::TypeRegistry& registry) {
    registry.Component<AreaPointGroup>("AreaPointGroup")
        .Field("Points", &AreaPointGroup::Points)
        .Field("NextGroups", &AreaPointGroup::NextGroups);
    registry.Component<ParkourArea>("ParkourArea")
        .Field("areaPointGroupPath", &ParkourArea::areaPointGroupPath)
        .Field("alwayActive", &ParkourArea::alwayActive)
        .Field("FirstPointGroup", &ParkourArea::FirstPointGroup)
        .Field("minFrontDistance", &ParkourArea::minFrontDistance)
        .Field("drawGizmos", &ParkourArea::drawGizmos)
        .Field("Skip", &ParkourArea::Skip);
}

}  // namespace parkour
