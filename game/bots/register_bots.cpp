#include "bots/register_bots.h"

#include "bots/navmesh_agent_controller.h"
#include "bots/parkour_area.h"
#include "engine/nav.h"
#include "engine/type_registry.h"

namespace parkour {

namespace {

// The navigation components the course and the bots' templates are authored with.
void RegisterNavigationTypes(engine::TypeRegistry& registry) {
    registry.Struct<engine::NavBuildSettings>("NavBuildSettings")
        .Field("agentRadius", &engine::NavBuildSettings::agentRadius)
        .Field("agentHeight", &engine::NavBuildSettings::agentHeight)
        .Field("maxClimb", &engine::NavBuildSettings::maxClimb)
        .Field("maxSlope", &engine::NavBuildSettings::maxSlope)
        .Field("cellSize", &engine::NavBuildSettings::cellSize);
    registry.Component<engine::NavSurface>("NavSurface")
        .Field("settings", &engine::NavSurface::settings);
    registry.Component<engine::NavLink>("NavLink")
        .Field("startPoint", &engine::NavLink::startPoint)
        .Field("endPoint", &engine::NavLink::endPoint)
        .Field("radius", &engine::NavLink::radius)
        .Field("bidirectional", &engine::NavLink::bidirectional);
    registry.Component<engine::NavObstacle>("NavObstacle")
        .Field("center", &engine::NavObstacle::center)
        .Field("size", &engine::NavObstacle::size);
    registry.Component<engine::NavAgent>("NavAgent")
        .Field("speed", &engine::NavAgent::speed)
        .Field("acceleration", &engine::NavAgent::acceleration)
        .Field("angularSpeed", &engine::NavAgent::angularSpeed)
        .Field("stoppingDistance", &engine::NavAgent::stoppingDistance)
        .Field("radius", &engine::NavAgent::radius)
        .Field("height", &engine::NavAgent::height)
        .Field("avoidancePriority", &engine::NavAgent::avoidancePriority)
        .Field("updatePosition", &engine::NavAgent::updatePosition)
        .Field("updateRotation", &engine::NavAgent::updateRotation);
}

}  // namespace

void RegisterBotsTypes(engine::TypeRegistry& registry) {
    RegisterNavigationTypes(registry);
    registry.Component<NavmeshAgentControllerPZ>("NavmeshAgentControllerPZ")
        .Field("walkRadius", &NavmeshAgentControllerPZ::walkRadius);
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
