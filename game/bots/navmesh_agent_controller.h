#pragma once
/// The navigation-agent wrapper guards and idle bots steer with: destinations only while
/// switched on, random wandering around a point, and the nearest reachable point.

#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/nav.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace parkour {

class NavmeshAgentControllerPZ : public engine::Component {
public:
    /// Radius of random moves and of the mesh sampling around a point, metres.
    float walkRadius = 5.f;

    /// The navigation agent on the same object (null when there is none).
    engine::NavAgent* Agent() const;
    /// No path is pending and the remaining distance is within the stopping distance.
    bool IsReachTarget() const;
    /// The agent's squared speed exceeds 0.1.
    bool IsMoving() const;
    /// The agent's current speed over its speed setting (0 when the setting is 0).
    float SpeedPercent() const;

    /// Teleports the agent to `point`'s position; nothing when `point` is null.
    virtual void SetPosition(engine::Transform* point);
    /// Gives the agent `position` as its destination, only while switched on and on the mesh;
    /// a stopped agent stays stopped.
    void SetDestination(const glm::vec3& position);
    /// Heads for a random mesh point near `position` (within `walkRadius` of a random point
    /// in a sphere of `walkRadius` around it); nothing when none is found.
    void RandomMove(const glm::vec3& position);
    /// The nearest mesh point within `walkRadius` of `position`, else the controller's own
    /// position.
    glm::vec3 GetReachablePosition(const glm::vec3& position) const;
    /// The agent's stopping distance, metres.
    float InteractionRange() const;
    /// Switches destinations on or off; off stops the agent, on lets it walk again.
    void Active(bool active);
    /// The agent's speed setting, metres per second.
    void SetSpeed(float speed);
    /// Stops the agent and drops its path.
    void Stop();

    void Awake() override;

protected:
    bool isActivated() const { return isActivated_; }
    /// Found on the object when the controller wakes, or when first asked for.
    mutable engine::Ref<engine::NavAgent> agent;

private:
    bool isActivated_ = false;
};

}  // namespace parkour
