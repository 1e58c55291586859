// Agents: the crowd, plus the hand-over at links (the crowd would slide across by itself).

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assert.h"
#include "engine/engine_access.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "nav_internal.h"

namespace engine {

using namespace nav_detail;

namespace {

// Upper limit on the corners PathCorners fetches in one call; a longer route is cut off at this
// many, and RemainingDistance then measures the shortened list.
constexpr int kMaxCorners = 256;

// Height is left out, so a difference between the agent's position and a corner's height on a
// slope or step cannot hold up an arrival or a link take-over.
float Distance2D(const glm::vec3& a, const glm::vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

unsigned char AvoidanceSlot(NavAvoidance avoidance) {
    switch (avoidance) {
        case NavAvoidance::Low:
            return kAvoidLow;
        case NavAvoidance::Medium:
            return kAvoidMedium;
        default:
            return kAvoidHigh;
    }
}

dtCrowdAgentParams ParamsOf(const NavAgent& agent) {
    dtCrowdAgentParams p{};
    p.radius = std::max(0.01f, agent.Radius());
    p.height = std::max(0.01f, agent.Height());
    p.maxAcceleration = agent.Acceleration();
    p.maxSpeed = agent.Speed();
    // Others and walls within this range are steered round: fewer with a lower quality.
    p.collisionQueryRange = p.radius * (agent.avoidance == NavAvoidance::High ? 12.f : 6.f);
    p.pathOptimizationRange = p.radius * 30.f;
    // Less important agents (higher numbers) keep further out of the others' way.
    const int priority = std::clamp(agent.avoidancePriority, 0, 99);
    p.separationWeight = 0.5f + 2.5f * static_cast<float>(priority) / 99.f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS |
                    DT_CROWD_OPTIMIZE_TOPO;
    if (agent.avoidance != NavAvoidance::None) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = AvoidanceSlot(agent.avoidance);
    p.queryFilterType = 0;
    return p;
}

// Surfaces may overlap (a guard's floor inside the course's), and Detour counts a point over
// any polygon within its climb height as on it, taking the first such polygon of the surface
// built last. An agent's target goes to the surface it stands on instead (the other may be
// reachable only over a link), then to the lowest layer: never to whichever was rebuilt last.
dtPolyRef TargetPoly(const WorldParts& parts, const NavAgent& agent, int crowdIndex,
                     const glm::vec3& point, glm::vec3& nearest) {
    constexpr int kMaxCandidates = 128;
    dtPolyRef candidates[kMaxCandidates];
    int count = 0;
    parts.query->queryPolygons(Ptr(point), parts.crowd->getQueryHalfExtents(), &parts.filter,
                               candidates, &count, kMaxCandidates);
    constexpr unsigned int kNoTile = ~0u;
    unsigned int ownTile = kNoTile;
    if (crowdIndex >= 0 && !agent.IsOnOffMeshLink()) {
        const dtPolyRef standing = parts.crowd->getAgent(crowdIndex)->corridor.getFirstPoly();
        if (parts.mesh->isValidPolyRef(standing)) ownTile = parts.mesh->decodePolyIdTile(standing);
    }
    dtPolyRef best = 0;
    float bestScore = 0.f;
    bool bestOwn = false;
    int bestLayer = 0;
    for (int i = 0; i < count; ++i) {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        float closest[3];
        bool over = false;
        if (dtStatusFailed(parts.mesh->getTileAndPolyByRef(candidates[i], &tile, &poly)) ||
            dtStatusFailed(
                parts.query->closestPointOnPoly(candidates[i], Ptr(point), closest, &over)))
            continue;
        const glm::vec3 offset = point - Vec(closest);
        const float above = std::abs(offset.y) - tile->header->walkableClimb;
        const float score = over ? (above > 0.f ? above * above : 0.f) : glm::dot(offset, offset);
        const bool own = parts.mesh->decodePolyIdTile(candidates[i]) == ownTile;
        const int layer = tile->header->layer;
        const bool better =
            !best || score < bestScore ||
            (score == bestScore && (own > bestOwn || (own == bestOwn && layer < bestLayer)));
        if (!better) continue;
        best = candidates[i];
        bestScore = score;
        bestOwn = own;
        bestLayer = layer;
        nearest = Vec(closest);
    }
    return best;
}

// When the crowd's avoidance kept to the wanted velocity, nothing in reach needed steering
// round: the next frames skip it (the agent walks at the wanted velocity, as the avoidance
// had it) and the one after looks again. While it steers round something it runs every frame.
constexpr int kAvoidanceRestFrames = 2;
constexpr float kSteeringBelow = 0.01f;  // m/s between the wanted and the avoiding velocity

void NoteAvoidance(const dtCrowdAgent& ag, int& rest) {
    if (!(ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE)) return;  // skipped or off
    const float dx = ag.nvel[0] - ag.dvel[0];
    const float dz = ag.nvel[2] - ag.dvel[2];
    const bool steered = dx * dx + dz * dz >= kSteeringBelow * kSteeringBelow;
    rest = steered || ag.state != DT_CROWDAGENT_STATE_WALKING ? 0 : kAvoidanceRestFrames;
}

// The corners ahead can end at a link only at the first link on the corridor, at one of its
// ends: false when there is none, or both are further than `reach`, so most frames need no
// corners. True when in doubt (a polygon gone with a rebuild).
bool LinkAheadWithin(const dtNavMesh& mesh, const dtPathCorridor& corridor, const glm::vec3& from,
                     float reach) {
    const dtPolyRef* path = corridor.getPath();
    for (int i = 0; i < corridor.getPathCount(); ++i) {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        if (dtStatusFailed(mesh.getTileAndPolyByRef(path[i], &tile, &poly))) return true;
        if (poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION) continue;
        for (int v = 0; v < 2; ++v)
            if (Distance2D(from, Vec(&tile->verts[poly->verts[v] * 3])) <= reach) return true;
        return false;
    }
    return false;
}

// Stops the agent and drops its cached corners and neighbours. With ncorners at zero, the arrival
// test in UpdateAgents, which wants exactly one corner, cannot fire on stale data while the agent
// is at a link.
void ClearMotion(dtCrowdAgent& ag) {
    ag.ncorners = 0;
    ag.nneis = 0;
    for (int i = 0; i < 3; ++i) ag.dvel[i] = ag.nvel[i] = ag.vel[i] = 0.f;
}

}  // namespace

NavAgent::NavAgent() = default;
NavAgent::~NavAgent() = default;

void NavAgent::OnEnable() {
    EngineAccess::Registry<NavAgent>(GetEngine()).Add(*this, entry_);
    if (NavWorld* world = GetEngine().Get<NavWorld>()) world->parts_->engine = &GetEngine();
}

void NavAgent::OnDisable() {
    entry_.Leave();
    NavWorld* world = GetEngine().Get<NavWorld>();
    // The crowd slot must be given back before the index is forgotten. An index of -1 means "not
    // in the crowd" throughout. The destination is kept here, so an agent enabled again resumes
    // its route once PlaceAgent has run.
    if (world && crowdIndex_ >= 0) world->parts_->crowd->removeAgent(crowdIndex_);
    crowdIndex_ = -1;
    approaching_ = onLink_ = false;
    crossing_ = {};
}

bool NavAgent::SetDestination(const glm::vec3& destination) {
    if (!ENGINE_ASSERT(IsFinite(destination),
                       "NavAgent::SetDestination: the destination is not finite"))
        return false;
    NavWorld* world = GetEngine().Get<NavWorld>();
    if (!world) return false;
    WorldParts& parts = *world->parts_;
    glm::vec3 nearest;
    const dtPolyRef ref = TargetPoly(parts, *this, crowdIndex_, destination, nearest);
    if (!ref) return false;
    destination_ = nearest;
    targetRef_ = ref;
    hasDestination_ = true;
    waitingForWay_ = false;
    avoidanceRest_ = 0;  // a new way: look round before walking it
    if (crowdIndex_ >= 0 && !stopped_)
        parts.crowd->requestMoveTarget(crowdIndex_, ref, Ptr(destination_));
    return true;
}

void NavAgent::ResetPath() {
    hasDestination_ = false;
    waitingForWay_ = false;
    NavWorld* world = GetEngine().Get<NavWorld>();
    if (world && crowdIndex_ >= 0) world->parts_->crowd->resetMoveTarget(crowdIndex_);
}

void NavAgent::SetStopped(bool stopped) {
    if (stopped_ == stopped) return;
    stopped_ = stopped;
    NavWorld* world = GetEngine().Get<NavWorld>();
    if (!world || crowdIndex_ < 0) return;
    if (stopped)
        world->parts_->crowd->resetMoveTarget(crowdIndex_);
    else if (hasDestination_) {
        waitingForWay_ = false;
        world->parts_->crowd->requestMoveTarget(crowdIndex_, targetRef_, Ptr(destination_));
    }
}

bool NavAgent::Warp(const glm::vec3& position) {
    if (!ENGINE_ASSERT(IsFinite(position), "NavAgent::Warp: the position is not finite"))
        return false;
    NavWorld* world = GetEngine().Get<NavWorld>();
    NavHit hit;
    if (!world || !world->SamplePosition(position, 2.f, hit)) return false;
    if (crowdIndex_ >= 0) world->parts_->crowd->removeAgent(crowdIndex_);
    crowdIndex_ = -1;
    approaching_ = onLink_ = false;
    crossing_ = {};
    GetTransform().SetPosition(hit.position);
    world->parts_->engine = &GetEngine();
    world->PlaceAgent(*this);
    return crowdIndex_ >= 0;
}

// A refused value keeps the old one; the crowd reads the new ones at its next update.
void NavAgent::SetSpeed(float metresPerSecond) {
    if (ENGINE_ASSERT(IsLength(metresPerSecond),
                      "NavAgent::SetSpeed: the speed is negative or not finite"))
        speed_ = metresPerSecond;
}

void NavAgent::SetAcceleration(float metresPerSecondSquared) {
    if (ENGINE_ASSERT(IsLength(metresPerSecondSquared),
                      "NavAgent::SetAcceleration: the acceleration is negative or not finite"))
        acceleration_ = metresPerSecondSquared;
}

void NavAgent::SetAngularSpeed(float degreesPerSecond) {
    if (ENGINE_ASSERT(IsLength(degreesPerSecond),
                      "NavAgent::SetAngularSpeed: the turning speed is negative or not finite"))
        angularSpeed_ = degreesPerSecond;
}

void NavAgent::SetStoppingDistance(float metres) {
    if (ENGINE_ASSERT(IsLength(metres),
                      "NavAgent::SetStoppingDistance: the distance is negative or not finite"))
        stoppingDistance_ = metres;
}

void NavAgent::SetRadius(float metres) {
    if (ENGINE_ASSERT(IsLength(metres),
                      "NavAgent::SetRadius: the radius is negative or not finite"))
        radius_ = metres;
}

void NavAgent::SetHeight(float metres) {
    if (ENGINE_ASSERT(IsLength(metres),
                      "NavAgent::SetHeight: the height is negative or not finite"))
        height_ = metres;
}

// The game calls this when its crossing is done. It also works during the walk to the link's
// start, and then skips the rest of that walk. False means there was no link to complete.
bool NavAgent::CompleteOffMeshLink() {
    NavWorld* world = GetEngine().Get<NavWorld>();
    if (!world || crowdIndex_ < 0 || !(onLink_ || approaching_)) return false;
    dtCrowdAgent* ag = world->parts_->crowd->getEditableAgent(crowdIndex_);
    const glm::vec3 end = crossing_.end;
    // TakeOverAtLink has already advanced the corridor past the link, so putting the agent at the
    // link's end brings position and corridor together again before the crowd resumes steering.
    for (int i = 0; i < 3; ++i) ag->npos[i] = Ptr(end)[i];
    ClearMotion(*ag);
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    approaching_ = onLink_ = false;
    crossing_ = {};
    if (updatePosition) GetTransform().SetPosition(end);
    return true;
}

float NavAgent::RemainingDistance() const {
    // On the stack: bots ask every frame.
    std::array<glm::vec3, kMaxCorners + 1> corners;
    const std::size_t count = PathCorners(corners);
    float length = 0.f;
    for (std::size_t i = 1; i < count; ++i) length += glm::length(corners[i] - corners[i - 1]);
    return length;
}

std::vector<glm::vec3> NavAgent::PathCorners() const {
    std::array<glm::vec3, kMaxCorners + 1> corners;
    const std::size_t count = PathCorners(corners);
    return std::vector<glm::vec3>(corners.begin(), corners.begin() + count);
}

std::size_t NavAgent::PathCorners(std::span<glm::vec3> out) const {
    NavWorld* world = GetEngine().Get<NavWorld>();
    if (!world || crowdIndex_ < 0 || !hasDestination_ || stopped_ || out.empty()) return 0;
    const dtCrowdAgent* ag = world->parts_->crowd->getAgent(crowdIndex_);
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->corridor.getPathCount() == 0) return 0;
    const bool crossing = approaching_ || onLink_;
    std::size_t written = 0;
    if (crossing) out[written++] = Vec(ag->npos);
    const int room = static_cast<int>(std::min<std::size_t>(kMaxCorners, out.size() - written));
    if (room == 0) return written;
    float verts[kMaxCorners * 3];
    int count = 0;
    float from[3];
    for (int i = 0; i < 3; ++i) from[i] = crossing ? Ptr(crossing_.start)[i] : ag->npos[i];
    world->parts_->query->findStraightPath(from, ag->corridor.getTarget(), ag->corridor.getPath(),
                                           ag->corridor.getPathCount(), verts, nullptr, nullptr,
                                           &count, room);
    for (int i = 0; i < count; ++i) out[written++] = Vec(verts + 3 * i);
    return written;
}

bool NavAgent::PathPending() const {
    if (!hasDestination_ || stopped_) return false;
    NavWorld* world = GetEngine().Get<NavWorld>();
    // An agent waiting for a place in the crowd still has its request ahead of it, so it counts as
    // pending.
    if (!world || crowdIndex_ < 0) return hasDestination_;
    const unsigned char state = world->parts_->crowd->getAgent(crowdIndex_)->targetState;
    return state == DT_CROWDAGENT_TARGET_REQUESTING ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

NavStatus NavAgent::PathStatus() const {
    NavWorld* world = GetEngine().Get<NavWorld>();
    if (!world || crowdIndex_ < 0 || !hasDestination_) return NavStatus::Failed;
    const dtCrowdAgent* ag = world->parts_->crowd->getAgent(crowdIndex_);
    if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED ||
        ag->targetState == DT_CROWDAGENT_TARGET_NONE)
        return NavStatus::Failed;
    // A corridor that ends on another polygon than the requested one means the search stopped at
    // the closest point it could reach.
    if (ag->partial || ag->corridor.getLastPoly() != targetRef_) return NavStatus::Partial;
    return NavStatus::Complete;
}

glm::vec3 NavAgent::Velocity() const {
    NavWorld* world = GetEngine().Get<NavWorld>();
    // The crowd does not drive an agent at a link, so it has no crowd velocity to report, even
    // while TakeOverAtLink is walking it to the start.
    if (!world || crowdIndex_ < 0 || approaching_ || onLink_) return glm::vec3(0.f);
    return Vec(world->parts_->crowd->getAgent(crowdIndex_)->vel);
}

bool NavAgent::IsOnNavMesh() const {
    NavWorld* world = GetEngine().Get<NavWorld>();
    return world && crowdIndex_ >= 0 &&
           world->parts_->crowd->getAgent(crowdIndex_)->state != DT_CROWDAGENT_STATE_INVALID;
}

// World side.

void NavWorld::PlaceAgent(NavAgent& agent) {
    NavHit hit;
    if (!SamplePosition(agent.GetTransform().Position(), 2.f, hit)) return;
    const dtCrowdAgentParams params = ParamsOf(agent);
    agent.avoidanceRest_ = 0;
    agent.crowdIndex_ = parts_->crowd->addAgent(Ptr(hit.position), &params);
    if (agent.crowdIndex_ < 0) {
        if (!parts_->warnedFull)
            Log::Warning("navigation: the crowd is full (" + std::to_string(parts_->maxAgents) +
                         " agents); agent '" + agent.Name() + "' waits");
        parts_->warnedFull = true;
        return;
    }
    if (agent.hasDestination_ && !agent.stopped_) {
        agent.waitingForWay_ = false;
        parts_->crowd->requestMoveTarget(agent.crowdIndex_, agent.targetRef_,
                                         Ptr(agent.destination_));
    }
}

void NavWorld::RequestDestinationAgain(NavAgent& agent) {
    if (!agent.hasDestination_ || agent.stopped_ || agent.onLink_ || agent.approaching_) return;
    // A whole path is searched again by the crowd itself; a partial one was cut short to
    // where the mesh ended and would be searched again only to there. A target whose surface
    // was rebuilt is found again here, on the agent's own surface (see TargetPoly).
    const bool partial =
        agent.waitingForWay_ || parts_->crowd->getAgent(agent.crowdIndex_)->partial;
    if (!partial && parts_->mesh->isValidPolyRef(agent.targetRef_)) return;
    agent.waitingForWay_ = false;
    glm::vec3 nearest;
    const dtPolyRef ref =
        TargetPoly(*parts_, agent, agent.crowdIndex_, agent.destination_, nearest);
    if (!ref) return;
    agent.targetRef_ = ref;
    parts_->crowd->requestMoveTarget(agent.crowdIndex_, ref, Ptr(agent.destination_));
}

// Before the crowd moves: an agent whose next corner starts a link leaves the crowd and
// walks to the link's start itself, then waits there for the game.
void NavWorld::TakeOverAtLink(NavAgent& agent, float deltaSeconds) {
    dtCrowdAgent* ag = parts_->crowd->getEditableAgent(agent.crowdIndex_);
    if (agent.approaching_) {
        const glm::vec3 pos = Vec(ag->npos);
        const glm::vec3 to = agent.crossing_.start - pos;
        const float distance = glm::length(to);
        const float step = agent.speed_ * deltaSeconds;
        const glm::vec3 next =
            distance <= step ? agent.crossing_.start : pos + to * (step / distance);
        for (int i = 0; i < 3; ++i) ag->npos[i] = Ptr(next)[i];
        if (distance <= step) {
            agent.approaching_ = false;
            agent.onLink_ = true;
        }
        return;
    }
    if (ag->state != DT_CROWDAGENT_STATE_WALKING || ag->targetState != DT_CROWDAGENT_TARGET_VALID)
        return;
    // The crowd starts its own crossing within 2.25 radii; take over before it can.
    const float reach = ag->params.radius * 2.25f + ag->params.maxSpeed * deltaSeconds * 2.f + 0.1f;
    if (!LinkAheadWithin(*parts_->mesh, ag->corridor, Vec(ag->npos), reach)) return;
    float verts[3 * 3];
    unsigned char flags[3];
    dtPolyRef polys[3];
    const int count =
        ag->corridor.findCorners(verts, flags, polys, 3, parts_->query, &parts_->filter);
    if (count == 0 || !(flags[count - 1] & DT_STRAIGHTPATH_OFFMESH_CONNECTION)) return;
    const glm::vec3 corner = Vec(verts + 3 * (count - 1));
    if (Distance2D(Vec(ag->npos), corner) > reach) return;
    const dtPolyRef linkRef = polys[count - 1];
    dtPolyRef refs[2];
    float start[3], end[3];
    if (!ag->corridor.moveOverOffmeshConnection(linkRef, refs, start, end, parts_->query)) return;
    ag->state = DT_CROWDAGENT_STATE_OFFMESH;
    ClearMotion(*ag);
    agent.approaching_ = true;
    agent.crossing_.start = Vec(start);
    agent.crossing_.end = Vec(end);
    agent.crossing_.link = Ref<NavLink>();
    if (const dtOffMeshConnection* con = parts_->mesh->getOffMeshConnectionByRef(linkRef)) {
        if (con->userId < parts_->links.size()) agent.crossing_.link = parts_->links[con->userId];
    }
    TakeOverAtLink(agent, deltaSeconds);  // the first step of the walk to the start
}

void NavWorld::UpdateAgents(float deltaSeconds) {
    if (!parts_->engine) return;
    auto& registry = EngineAccess::Registry<NavAgent>(*parts_->engine);
    if (registry.Empty()) return;
    const bool meshChanged = parts_->meshChanged;
    parts_->meshChanged = false;
    registry.ForEach([&](NavAgent& agent) {
        // An agent whose ground went away is placed again once there is new ground.
        if (meshChanged && agent.crowdIndex_ >= 0 && !agent.onLink_ && !agent.approaching_ &&
            parts_->crowd->getAgent(agent.crowdIndex_)->state == DT_CROWDAGENT_STATE_INVALID) {
            parts_->crowd->removeAgent(agent.crowdIndex_);
            agent.crowdIndex_ = -1;
        }
        const bool placedNow = agent.crowdIndex_ < 0;
        if (placedNow) PlaceAgent(agent);
        if (agent.crowdIndex_ < 0) return;
        // A changed mesh (an obstacle taken away) may open the way to where a partial path
        // stopped short: search again.
        if (meshChanged && !placedNow) RequestDestinationAgain(agent);
        dtCrowdAgentParams params = ParamsOf(agent);
        if (agent.avoidanceRest_ > 0) {
            --agent.avoidanceRest_;
            params.updateFlags &= ~DT_CROWD_OBSTACLE_AVOIDANCE;
        }
        parts_->crowd->updateAgentParameters(agent.crowdIndex_, &params);
        if (!agent.onLink_) TakeOverAtLink(agent, deltaSeconds);
    });
    parts_->crowd->update(deltaSeconds, nullptr);
    registry.ForEach([&](NavAgent& agent) {
        if (agent.crowdIndex_ < 0) return;
        const dtCrowdAgent* ag = parts_->crowd->getAgent(agent.crowdIndex_);
        // Within the stopping distance of the path's end, it stands. Only the destination
        // itself is an arrival: the end of a partial path (a shut gate) is where the agent
        // waits, keeping its destination for when a changed mesh opens the way.
        if (agent.hasDestination_ && !agent.stopped_ && agent.stoppingDistance_ > 0.f &&
            ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->ncorners == 1 &&
            (ag->cornerFlags[0] & DT_STRAIGHTPATH_END) &&
            Distance2D(Vec(ag->npos), Vec(ag->cornerVerts)) <= agent.stoppingDistance_) {
            const bool arrived = !ag->partial && ag->corridor.getLastPoly() == ag->targetRef;
            parts_->crowd->resetMoveTarget(agent.crowdIndex_);
            agent.hasDestination_ = !arrived;
            agent.waitingForWay_ = !arrived;
        }
        NoteAvoidance(*ag, agent.avoidanceRest_);
        if (agent.onLink_) return;  // the game moves it now
        Transform& transform = agent.GetTransform();
        if (agent.updatePosition) transform.SetPosition(Vec(ag->npos));
        const glm::vec3 velocity = Vec(ag->vel);
        if (agent.updateRotation && velocity.x * velocity.x + velocity.z * velocity.z > 1e-4f) {
            const glm::quat facing = glm::quatLookAtLH(
                glm::normalize(glm::vec3(velocity.x, 0.f, velocity.z)), glm::vec3(0, 1, 0));
            const glm::quat current = transform.Rotation();
            const float angle = glm::degrees(glm::angle(glm::inverse(current) * facing));
            const float turn = agent.angularSpeed_ * deltaSeconds;
            transform.SetRotation(angle <= turn ? facing
                                                : glm::slerp(current, facing, turn / angle));
        }
    });
}

}  // namespace engine
