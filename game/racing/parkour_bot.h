#pragma once
/// Racing bots: enter a parkour area at its first point group, then walk from a random point
/// of one following group to the next until the route ends. They can also die and come
/// back, drop or crash off the course, and pick a behaviour configuration by chance.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "bots/agent_controller.h"
#include "bots/parkour_area.h"
#include "bots/profile_data.h"
#include "bots/state_machine.h"
#include "engine/physics.h"
#include "engine/template_ref.h"
#include "foundation/caller.h"
#include "foundation/recyclable_object.h"

namespace parkour {

enum class ParkourTestType { PathFinding = 0, Suicide = 1 };

/// A behaviour configuration of a bot, chosen by chance.
struct ParkourBotConfigs {
    /// Compared with a random value in [0, 1] among the higher configurations.
    float DieRatio = 0.f;
    /// Compared the same way among the lower configurations.
    float RestRatio = 0.f;
    /// Authored; read by no behaviour.
    float MoveSpeed = 0.f;
};

class ParkourBot : public WLExtension::RecyclableObject {
public:
    /// Seconds one step of a fall takes, and of a crash.
    static constexpr float kFallSeconds = 0.6f;
    static constexpr float kCrashSeconds = 0.3f;
    /// Speed a bot runs at from the start of an area, m/s.
    static constexpr float kRunSpeed = 5.f;
    /// Frames between two logic steps of the state machine.
    static constexpr int kLogicInterval = 3;

    engine::Ref<AgentController> controller;
    /// Spawned where the bot dies; optional.
    engine::TemplateRef<WLExtension::RecyclableObject> smokeEffect;
    WLExtension::RandomDelayCaller checkDieDelay;
    WLExtension::RandomDelayCaller checkRestDelay;
    float minTimeRest = 0.f;
    float maxTimeRest = 0.f;
    ParkourBotConfigs testConfig;
    ParkourBotConfigs goingBackConfig;
    std::vector<ParkourBotConfigs> HigherConfigs;
    std::vector<ParkourBotConfigs> LowerConfigs;
    /// The death at which the bot leaves instead of coming back.
    int maxDie = 0;
    float timeRevive = 0.f;
    /// How near the target point counts as reached, metres.
    float reachTargetRange = 0.f;
    float suicideSpeed = 0.f;
    float suicideForce = 0.f;
    float suicideJumpForce = 0.f;
    /// How far a fall takes the bot straight down, metres.
    float suicideDepth = 0.f;
    /// The nearest a usable suicide point may be, metres.
    float minFrontDistance = 0.f;
    bool suicideAirMove = false;
    float startSuicideVelocity = 0.f;
    float gravity = 0.f;
    float minVelocityY = 0.f;
    /// Seconds of game time between leaving and announcing it.
    float timeWaitDisconnect = 0.f;

    /// The area range assigned to the bot.
    AreaIndex CurrentAreaIndex;
    /// Raised when the bot has left the race.
    std::function<void(ParkourBot*)> OnDisconnect;

    /// The name the bot races under (shown above it and in the ranking).
    std::string DisplayName;

    ParkourBot();
    ~ParkourBot() override;

    bool isGoingBack() const { return isGoingBack_; }
    const ParkourBotConfigs* Configs() const { return configs_; }
    bool IsConnected() const { return isConnected_; }
    bool IsSuiciding() const { return isSuiciding_; }
    bool IsFalling() const { return false; }
    bool IsAlive() const { return isAlive_; }
    int DieCount() const { return dieCount_; }
    bool IsTesting() const { return isTesting_; }
    ParkourTestType TestType() const { return testType_; }
    /// The point the bot is heading for.
    engine::Transform* moveTarget() const { return moveTarget_.Get(); }
    void SetMoveTarget(engine::Transform* target) { moveTarget_ = target; }
    /// Shared with the player: every bot holds the player's profile.
    std::shared_ptr<ProfileData> Profile;
    AreaPointGroup* CurrentPointGroup() const { return currentPointGroup_.Get(); }
    ParkourArea* CurrentArea() const { return currentArea_.Get(); }
    void SetCurrentArea(ParkourArea* area) { currentArea_ = area; }
    ParkourArea* NextArea() const { return nextArea_.Get(); }
    engine::Ref<BotSuicidePoint> suicidePoint;
    StateMachine<ParkourBot>& GetStateMachine() { return *stateMachine_; }
    /// How many point groups the bot has passed since it entered the course (a measure of
    /// its progress for the ranking).
    int GroupsPassed() const { return groupsPassed_; }
    /// The index of the area its next target lies in (its own area before it has one).
    int RouteAreaIndex() const;
    /// True once the bot has reached a group that nothing follows.
    bool HasFinished() const { return finished_; }
    /// Game time at which the bot finished (0 before).
    float FinishTime() const { return finishTime_; }

    /// Enters `CurrentArea` at its first point group; `init` also places the bot.
    void StartNewArea(bool init);
    /// Moves on to a random following group and heads for one of its points.
    void SetUpNextGroup();
    /// `OnCompleteTarget`, then the next group.
    void CompleteTarget();
    /// The bot stands within `reachTargetRange` of `point`.
    bool IsReachTarget(const glm::vec3& point) const;
    void Connect(const AreaIndex& index, bool test);
    void SetAlive();
    /// Drops straight down by `suicideDepth` over 0.6 s; ignored while a suicide runs.
    void FallSuicide(std::function<void()> finish);
    /// Thrown `distance` forward over 0.3 s; ignored while a suicide runs.
    void CrashSuicide(std::function<void()> finish, float distance);
    /// A random suicide point of the current group in front of the bot, or null.
    BotSuicidePoint* GetSuicidePoint() const;
    /// Picks the behaviour configuration (going back, testing, or by chance).
    void UpdateConfigs();
    void Test(ParkourTestType testType);
    void SetPriority(int priority);

    virtual bool CheckGround(engine::RaycastHit& hit, float fallSpeed) = 0;
    virtual bool CheckFront(engine::RaycastHit& hit) = 0;
    virtual void OnConnected() = 0;
    virtual void Calculation() {}
    virtual void OnCompleteTarget() {}
    virtual void OnDisconnected() {}
    /// Dies: smoke, then a fall and a revive, or leaving the race at `maxDie` deaths.
    virtual void Die();
    /// Back to running from the first group of the current area, where it stands.
    virtual void Revive();
    virtual void StopOffMeshLink();

    void Awake() override;
    void Update() override;

protected:
    void OnRecycled() override;
    bool isAlive() const { return isAlive_; }
    void setGoingBack(bool goingBack) { isGoingBack_ = goingBack; }

private:
    void Disconnect();
    // Remembers the area the current group lies in (kept once the route has ended).
    void NoteGroupArea();
    engine::Routine DisconnectRoutine();
    engine::Routine SuicideRoutine(glm::vec3 target, float duration, std::function<void()> finish);
    void StartSuicideMove(const glm::vec3& target, float duration, std::function<void()> finish);

    std::unique_ptr<StateMachine<ParkourBot>> stateMachine_;
    const ParkourBotConfigs* configs_ = nullptr;
    engine::Ref<engine::Transform> moveTarget_;
    engine::Ref<AreaPointGroup> currentPointGroup_;
    engine::Ref<ParkourArea> currentArea_;
    engine::Ref<ParkourArea> nextArea_;
    ParkourTestType testType_ = ParkourTestType::PathFinding;
    int dieCount_ = 0;
    int groupsPassed_ = 0;
    int lastGroupArea_ = -1;
    bool isTesting_ = false;
    bool isGoingBack_ = false;
    bool isConnected_ = false;
    bool isSuiciding_ = false;
    bool isAlive_ = false;
    bool finished_ = false;
    float finishTime_ = 0.f;
};

/// A trigger volume that would speed bots up; entering it does nothing.
class BotBoostSpeed : public engine::Component {};

// The bot's states. The bots run their behaviour in their own frame steps; these states
// exist for the machine's table and do nothing.
class MoveState : public BaseState<ParkourBot> {
public:
    engine::Ref<BotSuicidePoint> suicidePoint;
    void HandleLogic() override {}
    bool CheckSuicide() const { return false; }
};
class RestState : public BaseState<ParkourBot> {
public:
    float timeEnter = 0.f;
    float timeRest = 0.f;
    void Enter() override {}
    void HandleLogic() override {}
};
class DieState : public BaseState<ParkourBot> {
public:
    float timeEnter = 0.f;
    void Enter() override {}
    void HandleLogic() override {}
};
class SuicideState : public BaseState<ParkourBot> {
public:
    bool isPrepared = false;
    void Enter() override {}
    void HandleLogic() override {}
    void FinishSuicide() {}
};

}  // namespace parkour
