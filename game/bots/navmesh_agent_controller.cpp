/*
 * Steers a navigation agent on behalf of a controller. Everything goes through `Agent()`, which
 * looks the component up again for as long as the cached reference is empty. Wandering and direct
 * orders both end in `SetDestination`, which drops them unless the controller is switched on and
 * the agent stands on the mesh. The controller begins switched off, so `Active(true)` has to come
 * before the first destination.
 */
#include "bots/navmesh_agent_controller.h"

#include <glm/geometric.hpp>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/random.h"

namespace parkour {

void NavmeshAgentControllerPZ::Awake() {
    agent = GetComponent<engine::NavAgent>();
}

engine::NavAgent* NavmeshAgentControllerPZ::Agent() const {
    if (!agent) agent = GetComponent<engine::NavAgent>();
    return agent.Get();
}

bool NavmeshAgentControllerPZ::IsReachTarget() const {
    const engine::NavAgent* navAgent = Agent();
    // While a path is pending the answer is false, whatever the remaining distance reads.
    return navAgent && !navAgent->PathPending() &&
           navAgent->RemainingDistance() <= navAgent->StoppingDistance();
}

bool NavmeshAgentControllerPZ::IsMoving() const {
    const engine::NavAgent* navAgent = Agent();
    if (!navAgent) return false;
    const glm::vec3 velocity = navAgent->Velocity();
    // Comparing squares saves a root: a speed of 0.3 gives 0.09 and counts as standing, 0.4 gives
    // 0.16 and counts as moving.
    return glm::dot(velocity, velocity) > 0.1f;
}

float NavmeshAgentControllerPZ::SpeedPercent() const {
    const engine::NavAgent* navAgent = Agent();
    if (!navAgent || navAgent->Speed() == 0.f) return 0.f;
    return glm::length(navAgent->Velocity()) / navAgent->Speed();
}

void NavmeshAgentControllerPZ::SetPosition(engine::Transform* point) {
    engine::NavAgent* navAgent = Agent();
    if (point && navAgent) navAgent->Warp(point->Position());
}

void NavmeshAgentControllerPZ::SetDestination(const glm::vec3& position) {
    engine::NavAgent* navAgent = Agent();
    if (isActivated_ && navAgent && navAgent->IsOnNavMesh()) navAgent->SetDestination(position);
}

void NavmeshAgentControllerPZ::RandomMove(const glm::vec3& position) {
    const engine::NavWorld* world = GetEngine().Get<engine::NavWorld>();
    if (!world) return;
    // The offset and the sampling below each reach up to `walkRadius`, so with 5 the destination
    // can lie up to 10 metres from `position`.
    const glm::vec3 wanted = position + engine::Random::InsideUnitSphere() * walkRadius;
    engine::NavHit hit;
    if (world->SamplePosition(wanted, walkRadius, hit)) SetDestination(hit.position);
}

glm::vec3 NavmeshAgentControllerPZ::GetReachablePosition(const glm::vec3& position) const {
    const engine::NavWorld* world = GetEngine().Get<engine::NavWorld>();
    engine::NavHit hit;
    if (world && world->SamplePosition(position, walkRadius, hit)) return hit.position;
    return GetTransform().Position();
}

float NavmeshAgentControllerPZ::InteractionRange() const {
    const engine::NavAgent* navAgent = Agent();
    return navAgent ? navAgent->StoppingDistance() : 0.f;
}

void NavmeshAgentControllerPZ::Active(bool active) {
    isActivated_ = active;
    if (engine::NavAgent* navAgent = Agent()) navAgent->SetStopped(!active);
}

void NavmeshAgentControllerPZ::SetSpeed(float speed) {
    if (engine::NavAgent* navAgent = Agent()) navAgent->SetSpeed(speed);
}

void NavmeshAgentControllerPZ::Stop() {
    engine::NavAgent* navAgent = Agent();
    if (!navAgent) return;
    // `isActivated_` keeps its value, so later destinations are still passed on, but the agent
    // stays halted until `Active(true)`.
    navAgent->SetStopped(true);
    navAgent->ResetPath();
}

}  // namespace parkour
