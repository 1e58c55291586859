/*
 * Describes the bots' authored types to the type registry by pairing text names with C++ types,
 * members and enumerators. RegisterBotsTypes is the single entry point: it registers the
 * navigation types first, then the gameplay types, and finishes with the authoring types. The
 * strings are separate from the C++ identifiers, so renaming a member does not rename its field,
 * and changing a string breaks content that still uses the old one.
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

// The navigation components the course and the bots' templates are authored with.
void RegisterNavigationTypes(engine::TypeRegistry& registry) {
    // A plain struct rather than a component: it is registered here because NavSurface below holds
    // one as its `settings` field.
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
    // Gives each avoidance level a text name for the `avoidance` field of NavAgent below. An
    // enumerator added later needs its own pair here before content can name it.
    registry.Enum<engine::NavAvoidance>({{"None", engine::NavAvoidance::None},
                                         {"Low", engine::NavAvoidance::Low},
                                         {"Medium", engine::NavAvoidance::Medium},
                                         {"High", engine::NavAvoidance::High}});
    // These are the authored starting values; the controller can overwrite `speed` later through
    // SetSpeed, and it reads `stoppingDistance` to decide when a target is reached.
    registry.Component<engine::NavAgent>("NavAgent")
        .Field("speed", &engine::NavAgent::speed)
        .Field("acceleration", &engine::NavAgent::acceleration)
        .Field("angularSpeed", &engine::NavAgent::angularSpeed)
        .Field("stoppingDistance", &engine::NavAgent::stoppingDistance)
        .Field("radius", &engine::NavAgent::radius)
        .Field("height", &engine::NavAgent::height)
        .Field("avoidancePriority", &engine::NavAgent::avoidancePriority)
        .Field("avoidance", &engine::NavAgent::avoidance)
        .Field("updatePosition", &engine::NavAgent::updatePosition)
        .Field("updateRotation", &engine::NavAgent::updateRotation);
}

void RegisterAuthoringTypes(engine::TypeRegistry& registry) {
    // Marker types have no fields to list, but they still need an entry so that objects carrying
    // them can be described by name.
    registry.Component<AreaPath>("AreaPath");
    registry.Component<AreaEditorObject>("AreaEditorObject");
    registry.Component<NM_Link_Placer>("NM_Link_Placer");
    registry.Component<OffMeshLinkExtension>("OffMeshLinkExtension")
        .Field("BonusForce", &OffMeshLinkExtension::BonusForce);
    registry.Component<BotMovePointPZ>("BotMovePointPZ").Field("Size", &BotMovePointPZ::Size);
    registry.Component<PrisonParkourAreaPZ>("PrisonParkourAreaPZ")
        .Field("areas", &PrisonParkourAreaPZ::areas);
    registry.Component<NavmeshBakeOnlyPZ>("NavmeshBakeOnlyPZ");
    // The fields shared by the point creators are listed once here, and the two derived creators
    // below refer back to this entry.
    registry.Component<BasePointCreator>("BasePointCreator")
        .Field("pointParents", &BasePointCreator::pointParents)
        .Field("reversePath", &BasePointCreator::reversePath)
        .Field("pointTag", &BasePointCreator::pointTag)
        .Field("drawGizmos", &BasePointCreator::drawGizmos)
        .Field("gizmosSize", &BasePointCreator::gizmosSize);
    // Base links this type to BasePointCreator, so inherited fields such as `reversePath` are not
    // listed again. Only members declared in the derived class belong here.
    registry.Component<SimplePointCreator>("SimplePointCreator")
        .Base<BasePointCreator>()
        .Field("numPoint", &SimplePointCreator::numPoint)
        .Field("points", &SimplePointCreator::points);
    // The count is `numOfPoint` here but `numPoint` in SimplePointCreator, so the two keys are not
    // interchangeable.
    registry.Component<BizierPointCreator>("BizierPointCreator")
        .Base<BasePointCreator>()
        .Field("controlPoints", &BizierPointCreator::controlPoints)
        .Field("numOfPoint", &BizierPointCreator::numOfPoint);
    registry.Component<DisableStaticPZ>("DisableStaticPZ");
}

}  // namespace

void RegisterBotsTypes(engine::TypeRegistry& registry) {
    RegisterNavigationTypes(registry);
    // Only the radius is authored. The on/off switch is runtime state that starts off, so a loaded
    // controller ignores destinations until Active(true) is called.
    registry.Component<NavmeshAgentControllerPZ>("NavmeshAgentControllerPZ")
        .Field("walkRadius", &NavmeshAgentControllerPZ::walkRadius);
    // Registered ahead of BotSuicidePoint, whose field has this type.
    registry.Enum<SuicideType>({{"Fall", SuicideType::Fall}, {"Crash", SuicideType::Crash}});
    registry.Struct<AreaIndex>("AreaIndex")
        .Field("Start", &AreaIndex::Start)
        .Field("End", &AreaIndex::End);
    registry.Struct<BotStartConfig>("BotStartConfig")
        .Field("StageOffset", &BotStartConfig::StageOffset)
        .Field("TotalStage", &BotStartConfig::TotalStage)
        .Field("MinStage", &BotStartConfig::MinStage);
    // The key `SuicideType` starts with a capital while the member is `suicideType`; content has
    // to use the key's spelling.
    registry.Component<BotSuicidePoint>("BotSuicidePoint")
        .Field("SuicideType", &BotSuicidePoint::suicideType)
        .Field("CrashDistance", &BotSuicidePoint::CrashDistance);
    // `NextGroups` holds references to components of this same type, which is how authored groups
    // are chained into a route.
    registry.Component<AreaPointGroup>("AreaPointGroup")
        .Field("Points", &AreaPointGroup::Points)
        .Field("NextGroups", &AreaPointGroup::NextGroups)
        .Field("SuicidePoints", &AreaPointGroup::SuicidePoints);
    // The index and the list of connected bots are left out because they are runtime state, filled
    // through SetIndex and Connect. `FirstPointGroup` may stay unset in content, since Start then
    // looks it up by `areaPointGroupPath`. The spelling `alwayActive` is part of the key.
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
    // Taking these member pointers needs access to the members, so making one of them private in
    // AgentController would stop this function compiling.
    registry.Component<AgentController>("AgentController")
        .Field("baseAcceleration", &AgentController::baseAcceleration)
        .Field("baseAngularSpeed", &AgentController::baseAngularSpeed)
        .Field("maxBoostSpeed", &AgentController::maxBoostSpeed)
        .Field("timeBoostSpeed", &AgentController::timeBoostSpeed)
        .Field("baseJumpTime", &AgentController::baseJumpTime)
        .Field("minJumpTime", &AgentController::minJumpTime)
        .Field("jumpForce", &AgentController::jumpForce)
        .Field("jumpLookSpeed", &AgentController::jumpLookSpeed)
        .Field("isOnOffMeshLink", &AgentController::isOnOffMeshLink)
        .Field("changeAccelAfterOffMeshLink", &AgentController::changeAccelAfterOffMeshLink)
        .Field("accelAfterOffMeshLink", &AgentController::accelAfterOffMeshLink)
        .Field("timeChangeAccel", &AgentController::timeChangeAccel);
    // Registered as an asset, not a component, so the list of names stands apart from any object
    // in the course.
    registry.Asset<NameDatas>("NameDatas").Field("Names", &NameDatas::Names);
    RegisterAuthoringTypes(registry);
}

}  // namespace parkour
