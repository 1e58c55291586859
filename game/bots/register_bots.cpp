/*
 * Describes the bots' components, structs, enums and one asset to the type registry, pairing each
 * name used in content with the member that receives the value. `RegisterBotsTypes` is the entry
 * point: it runs the navigation types first, then the course's own types, and the authoring types
 * last. Some numeric fields carry a check, which answers null for an acceptable value and a
 * complaint otherwise, as `SlopeDegrees` does. The strings must match the authored content, so
 * renaming a C++ member is harmless to content only while its string stays the same.
 */
#include "bots/register_bots.h"

#include "bots/agent_controller.h"
#include "bots/area_authoring.h"
#include "bots/navmesh_agent_controller.h"
#include "bots/parkour_area.h"
#include "bots/profile_data.h"
#include "engine/nav.h"
#include "engine/type_registry.h"

namespace parkour {

namespace {

using engine::content_limits::AboveZero;
using engine::content_limits::NotNegative;
using engine::content_limits::NotNegativeEach;

// What a surface's build takes (it refuses the whole build otherwise).
const char* SlopeDegrees(float degrees) {
    // Both ends are accepted: 0 and 90 return null, while 90.5 returns the complaint.
    return degrees < 0.f || degrees > 90.f ? "is not within 0..90 degrees" : nullptr;
}

// The navigation components the course and the bots' templates are authored with. Sizes,
// speeds and distances out of their limits are content errors, never the agents' asserts.
void RegisterNavigationTypes(engine::TypeRegistry& registry) {
    using engine::NavAgent;
    // A radius or climb of zero is accepted, but the height and the cell size must be above zero.
    registry.Struct<engine::NavBuildSettings>("NavBuildSettings")
        .Field("agentRadius", &engine::NavBuildSettings::agentRadius, NotNegative)
        .Field("agentHeight", &engine::NavBuildSettings::agentHeight, AboveZero)
        .Field("maxClimb", &engine::NavBuildSettings::maxClimb, NotNegative)
        .Field("maxSlope", &engine::NavBuildSettings::maxSlope, SlopeDegrees)
        .Field("cellSize", &engine::NavBuildSettings::cellSize, AboveZero);
    registry.Component<engine::NavSurface>("NavSurface")
        .Field("settings", &engine::NavSurface::settings);
    // The radius is written through its setter, while the end points and the direction flag are
    // stored straight into the link.
    registry.Component<engine::NavLink>("NavLink")
        .Field("startPoint", &engine::NavLink::startPoint)
        .Field("endPoint", &engine::NavLink::endPoint)
        .Property("radius", &engine::NavLink::Radius, &engine::NavLink::SetRadius, NotNegative)
        .Field("bidirectional", &engine::NavLink::bidirectional);
    // The size is checked by component: (1, 0, 2) is accepted, (1, -1, 2) is not.
    registry.Component<engine::NavObstacle>("NavObstacle")
        .Property("center", &engine::NavObstacle::Center, &engine::NavObstacle::SetCenter)
        .Property("size", &engine::NavObstacle::Size, &engine::NavObstacle::SetSize,
                  NotNegativeEach);
    // These spellings are the ones content can use for the agent's `avoidance` below; a new
    // enumerator needs an entry here before content can name it.
    registry.Enum<engine::NavAvoidance>({{"None", engine::NavAvoidance::None},
                                         {"Low", engine::NavAvoidance::Low},
                                         {"Medium", engine::NavAvoidance::Medium},
                                         {"High", engine::NavAvoidance::High}});
    // The movement and size values go through the agent's setters, whereas the avoidance and
    // update fields are written directly. A speed of 0 passes the check, and
    // `NavmeshAgentControllerPZ::SpeedPercent` answers 0 for it instead of dividing.
    registry.Component<NavAgent>("NavAgent")
        .Property("speed", &NavAgent::Speed, &NavAgent::SetSpeed, NotNegative)
        .Property("acceleration", &NavAgent::Acceleration, &NavAgent::SetAcceleration, NotNegative)
        .Property("angularSpeed", &NavAgent::AngularSpeed, &NavAgent::SetAngularSpeed, NotNegative)
        .Property("stoppingDistance", &NavAgent::StoppingDistance, &NavAgent::SetStoppingDistance,
                  NotNegative)
        .Property("radius", &NavAgent::Radius, &NavAgent::SetRadius, NotNegative)
        .Property("height", &NavAgent::Height, &NavAgent::SetHeight, NotNegative)
        .Field("avoidancePriority", &NavAgent::avoidancePriority)
        .Field("avoidance", &NavAgent::avoidance)
        .Field("updatePosition", &NavAgent::updatePosition)
        .Field("updateRotation", &NavAgent::updateRotation);
}

// Several of these types have no fields at all; they are registered so that content can still name
// them on an object.
void RegisterAuthoringTypes(engine::TypeRegistry& registry) {
    registry.Component<AreaPath>("AreaPath");
    registry.Component<AreaEditorObject>("AreaEditorObject");
    registry.Component<NM_Link_Placer>("NM_Link_Placer");
    // No limit is attached to the force, so a negative value is taken as written.
    registry.Component<OffMeshLinkExtension>("OffMeshLinkExtension")
        .Field("BonusForce", &OffMeshLinkExtension::BonusForce);
    registry.Component<BotMovePointPZ>("BotMovePointPZ").Field("Size", &BotMovePointPZ::Size);
    registry.Component<PrisonParkourAreaPZ>("PrisonParkourAreaPZ")
        .Field("areas", &PrisonParkourAreaPZ::areas);
    registry.Component<NavmeshBakeOnlyPZ>("NavmeshBakeOnlyPZ");
    registry.Component<BasePointCreator>("BasePointCreator")
        .Field("pointParents", &BasePointCreator::pointParents)
        .Field("reversePath", &BasePointCreator::reversePath)
        .Field("pointTag", &BasePointCreator::pointTag)
        .Field("drawGizmos", &BasePointCreator::drawGizmos)
        .Field("gizmosSize", &BasePointCreator::gizmosSize);
    // `Base` brings in the fields described for `BasePointCreator`, so only this class's own
    // fields are listed. A field shared by the makers belongs in the base registration above.
    registry.Component<SimplePointCreator>("SimplePointCreator")
        .Base<BasePointCreator>()
        .Field("numPoint", &SimplePointCreator::numPoint)
        .Field("points", &SimplePointCreator::points);
    // The count is keyed `numOfPoint` here but `numPoint` in `SimplePointCreator`; the two keys
    // are not interchangeable.
    registry.Component<BizierPointCreator>("BizierPointCreator")
        .Base<BasePointCreator>()
        .Field("controlPoints", &BizierPointCreator::controlPoints)
        .Field("numOfPoint", &BizierPointCreator::numOfPoint);
    registry.Component<DisableStaticPZ>("DisableStaticPZ");
}

}  // namespace

void RegisterBotsTypes(engine::TypeRegistry& registry) {
    RegisterNavigationTypes(registry);
    // The radius scales the random offset in `RandomMove` and is also the sampling distance, hence
    // the refusal of negative values. Zero is allowed and leaves the wanted point at the given
    // position.
    registry.Component<NavmeshAgentControllerPZ>("NavmeshAgentControllerPZ")
        .Field("walkRadius", &NavmeshAgentControllerPZ::walkRadius, NotNegative);
    // Content picks the way of leaving the course by name, so a new `SuicideType` value has to be
    // added here as well as to the enum.
    registry.Enum<SuicideType>({{"Fall", SuicideType::Fall}, {"Crash", SuicideType::Crash}});
    registry.Struct<AreaIndex>("AreaIndex")
        .Field("Start", &AreaIndex::Start)
        .Field("End", &AreaIndex::End);
    registry.Struct<BotStartConfig>("BotStartConfig")
        .Field("StageOffset", &BotStartConfig::StageOffset)
        .Field("TotalStage", &BotStartConfig::TotalStage)
        .Field("MinStage", &BotStartConfig::MinStage);
    // The key `SuicideType` starts with a capital although the member is `suicideType`; content
    // has to use the key's spelling.
    registry.Component<BotSuicidePoint>("BotSuicidePoint")
        .Field("SuicideType", &BotSuicidePoint::suicideType)
        .Field("CrashDistance", &BotSuicidePoint::CrashDistance);
    registry.Component<AreaPointGroup>("AreaPointGroup")
        .Field("Points", &AreaPointGroup::Points)
        .Field("NextGroups", &AreaPointGroup::NextGroups)
        .Field("SuicidePoints", &AreaPointGroup::SuicidePoints);
    // The area's index and its connected bots are left out because they are run-time state, set
    // through `SetIndex`, `Connect` and `Disconnect`. `FirstPointGroup` may stay unset in content,
    // in which case `ParkourArea::Start` searches under `areaPointGroupPath`.
    registry.Component<ParkourArea>("ParkourArea")
        .Field("areaPointGroupPath", &ParkourArea::areaPointGroupPath)
        .Field("alwayActive", &ParkourArea::alwayActive)
        .Field("FirstPointGroup", &ParkourArea::FirstPointGroup)
        .Field("links", &ParkourArea::links)
        .Field("obstacles", &ParkourArea::obstacles)
        .Field("surfaces", &ParkourArea::surfaces)
        .Field("minFrontDistance", &ParkourArea::minFrontDistance)
        .Field("drawGizmos", &ParkourArea::drawGizmos)
        .Field("Skip", &ParkourArea::Skip);
    // Negative values are refused for the accelerations, the angular speed and the boost speed;
    // the times and the jump values carry no check.
    registry.Component<AgentController>("AgentController")
        .Field("baseAcceleration", &AgentController::baseAcceleration, NotNegative)
        .Field("baseAngularSpeed", &AgentController::baseAngularSpeed, NotNegative)
        .Field("maxBoostSpeed", &AgentController::maxBoostSpeed, NotNegative)
        .Field("timeBoostSpeed", &AgentController::timeBoostSpeed)
        .Field("baseJumpTime", &AgentController::baseJumpTime)
        .Field("minJumpTime", &AgentController::minJumpTime)
        .Field("jumpForce", &AgentController::jumpForce)
        .Field("jumpLookSpeed", &AgentController::jumpLookSpeed)
        .Field("isOnOffMeshLink", &AgentController::isOnOffMeshLink)
        .Field("changeAccelAfterOffMeshLink", &AgentController::changeAccelAfterOffMeshLink)
        .Field("accelAfterOffMeshLink", &AgentController::accelAfterOffMeshLink, NotNegative)
        .Field("timeChangeAccel", &AgentController::timeChangeAccel);
    // An asset rather than a component, so it is not attached to an object. An empty list is
    // workable, since `GetRandomName` then answers "Bot".
    registry.Asset<NameDatas>("NameDatas").Field("Names", &NameDatas::Names);
    RegisterAuthoringTypes(registry);
}

}  // namespace parkour
