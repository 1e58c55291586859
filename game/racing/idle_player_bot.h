#pragma once
/// A look-alike of another player standing in the level: it puts on a random skin shortly
/// after the level starts and strolls between a few points, pausing between walks, until a
/// racing bot takes its place.

#include <memory>
#include <vector>

#include "bots/navmesh_agent_controller.h"
#include "engine/routine.h"
#include "engine/transform.h"
#include "foundation/caller.h"

namespace parkour {

class CharacterGraphicPZ;
class SkinDataPZ;

class IdlePlayerBotPZ : public engine::Component {
public:
    /// Seconds of game time before the first walk.
    static constexpr float kFirstWalkDelay = 0.5f;

    /// The pauses between walks.
    WLExtension::RandomDelayCaller changePositionCaller;
    std::vector<engine::Ref<engine::Transform>> movePoints;
    engine::Ref<NavmeshAgentControllerPZ> agentController;
    engine::Ref<CharacterGraphicPZ> graphic;
    /// The skin it put on (read when a racing bot takes its place).
    std::shared_ptr<SkinDataPZ> randomSkin;

    IdlePlayerBotPZ();

    bool IsMoving() const { return isMoving_; }
    /// Walks to a random move point (it may be the one it stands at).
    void ChangePosition();

    void Start() override;
    void Update() override;

private:
    engine::Routine StartRoutineSteps();
    void SetAnimatorSpeed(float speed);

    bool isMoving_ = false;
    double lastTimeStop_ = 0;
};

}  // namespace parkour
