/*
 * Runs a bot along a chain of point groups until one has no successor, with deaths, revivals and
 * disconnection on the way. StartNewArea sets the first target; from then on Update checks for
 * arrival and SetUpNextGroup picks the next group and point. Update works only while isConnected_
 * and isAlive_ are both set: Connect sets the first, SetAlive the second, StartNewArea both. Die
 * leads either to Revive, which starts the area again, or to Disconnect. Awake has to run first,
 * as it creates the state machine Update uses.
 */
#include "racing/parkour_bot.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/time.h"

namespace parkour {

ParkourBot::ParkourBot() {
    UseFrameHooks(engine::FrameHooks::Update);
}
ParkourBot::~ParkourBot() = default;

void ParkourBot::Awake() {
    controller = GetComponent<AgentController>();
    stateMachine_ = std::make_unique<StateMachine<ParkourBot>>(this, kLogicInterval);
    configs_ = &testConfig;
}

void ParkourBot::Update() {
    if (!isConnected_ || !isAlive_) return;
    stateMachine_->FrameUpdate();
    Calculation();
    AgentController* agentController = controller.Get();
    // Read after Calculation, which may itself have completed a target and set another.
    engine::Transform* target = moveTarget_.Get();
    // The distance first: the agent's check measures the whole path left.
    if (target && IsReachTarget(target->Position()) && agentController &&
        agentController->IsReachTarget()) {
        OnCompleteTarget();
        SetUpNextGroup();
    }
}

void ParkourBot::SetUpNextGroup() {
    AreaPointGroup* group = currentPointGroup_.Get();
    if (!group) return;
    if (!group->HasNext()) {
        finished_ = true;
        finishTime_ = GetTime().time;
        GetGameObject().SetActive(false);
    }
    AreaPointGroup* next = group->GetRandomNextGroup();
    currentPointGroup_ = next;
    if (next) {
        ++groupsPassed_;
        NoteGroupArea();
    }
    moveTarget_ = next ? next->GetRandomPoint() : nullptr;
    if (engine::Transform* target = moveTarget_.Get())
        if (AgentController* agentController = controller.Get())
            agentController->SetDestination(target->Position());
}

// Prefers the area of the last group headed for, which stays known after the bot runs out of
// groups, then falls back to the current area; -1 means neither is known.
int ParkourBot::RouteAreaIndex() const {
    if (lastGroupArea_ >= 0) return lastGroupArea_;
    const ParkourArea* area = currentArea_.Get();
    return area ? area->Index() : -1;
}

void ParkourBot::NoteGroupArea() {
    // Climbs from the group's own object towards the root and takes the nearest ParkourArea. With
    // none found, the earlier index stays.
    if (const AreaPointGroup* group = currentPointGroup_.Get())
        for (const engine::Transform* t = &group->GetTransform(); t; t = t->Parent())
            if (const auto* area = t->GetGameObject().GetComponent<ParkourArea>()) {
                lastGroupArea_ = area->Index();
                return;
            }
}

void ParkourBot::CompleteTarget() {
    OnCompleteTarget();
    SetUpNextGroup();
}

bool ParkourBot::IsReachTarget(const glm::vec3& point) const {
    return glm::distance(GetTransform().Position(), point) <= reachTargetRange;
}

void ParkourBot::StartNewArea(bool init) {
    ParkourArea* area = currentArea_.Get();
    if (!area || !area->FirstPointGroup) return;
    currentPointGroup_ = area->FirstPointGroup;
    // Steps past the first group at once, so the bot heads for a group after it. With init it is
    // also placed in that group, at a random point drawn separately from its target.
    SetUpNextGroup();
    // A first group with nothing after it leaves no group to stand in: the bot has been
    // switched off and is not placed.
    if (init) {
        if (AreaPointGroup* group = currentPointGroup_.Get())
            if (engine::Transform* point = group->GetRandomPoint()) {
                if (AgentController* agentController = controller.Get())
                    agentController->SetPosition(point);
                else
                    GetTransform().SetPosition(point->Position());
            }
    }
    isAlive_ = true;
    isConnected_ = true;
    checkDieDelay.ResetNextTime(GetEngine());
    checkRestDelay.ResetNextTime(GetEngine());
    if (AgentController* agentController = controller.Get()) {
        agentController->Active(true);
        agentController->SetSpeed(kRunSpeed);
    }
}

void ParkourBot::Connect(const AreaIndex& index, bool test) {
    CurrentAreaIndex = index;
    isTesting_ = test;
    testType_ = test ? ParkourTestType::PathFinding : ParkourTestType::Suicide;
    isConnected_ = true;
    checkDieDelay.ResetNextTime(GetEngine());
    checkRestDelay.ResetNextTime(GetEngine());
    OnConnected();
}

void ParkourBot::SetAlive() {
    isAlive_ = true;
    if (AgentController* agentController = controller.Get()) agentController->Active(true);
}

void ParkourBot::Die() {
    // One death counts once, however often Die is called before the revival.
    if (!isAlive_) return;
    isAlive_ = false;
    ++dieCount_;
    if (AgentController* agentController = controller.Get()) agentController->StopMove();
    if (smokeEffect) {
        if (auto* resources = GetEngine().Get<engine::Resources>()) {
            if (auto* smoke = resources->Instantiate(smokeEffect, GetTransform().Position(),
                                                     glm::quat(1.f, 0.f, 0.f, 0.f)))
                smoke->OnSpawn();
        }
    }
    // With maxDie 3 the first two deaths lead to a revival and the third disconnects the bot.
    if (dieCount_ >= maxDie) {
        Disconnect();
        return;
    }
    engine::Ref<ParkourBot> self(this);
    StartSuicideMove(GetTransform().Position() - glm::vec3(0, suicideDepth, 0), kFallSeconds,
                     [self] {
                         if (ParkourBot* bot = self.Get()) bot->Revive();
                     });
}

void ParkourBot::Revive() {
    SetAlive();
    StartNewArea(false);
}

void ParkourBot::Disconnect() {
    if (!isConnected_) return;
    // Cleared at once, so Update stops and a second call does nothing, while the listener is told
    // only after timeWaitDisconnect seconds.
    isConnected_ = false;
    if (ParkourArea* area = currentArea_.Get()) area->Disconnect(this);
    StartRoutine(DisconnectRoutine());
}

engine::Routine ParkourBot::DisconnectRoutine() {
    co_await engine::WaitForSeconds{timeWaitDisconnect};
    OnDisconnected();
    if (OnDisconnect) OnDisconnect(this);
}

void ParkourBot::FallSuicide(std::function<void()> finish) {
    if (isSuiciding_) return;
    isSuiciding_ = true;
    if (AgentController* agentController = controller.Get()) agentController->StopMove();
    StartSuicideMove(GetTransform().Position() - glm::vec3(0, suicideDepth, 0), kFallSeconds,
                     std::move(finish));
}

void ParkourBot::CrashSuicide(std::function<void()> finish, float distance) {
    if (isSuiciding_) return;
    isSuiciding_ = true;
    if (AgentController* agentController = controller.Get()) agentController->StopMove();
    StartSuicideMove(GetTransform().Position() + GetTransform().Forward() * distance, kCrashSeconds,
                     std::move(finish));
}

void ParkourBot::StartSuicideMove(const glm::vec3& target, float duration,
                                  std::function<void()> finish) {
    StartRoutine(SuicideRoutine(target, duration, std::move(finish)));
}

// The parameters are taken by value because the routine outlives the call that starts it, and
// references could dangle after the first wait.
engine::Routine ParkourBot::SuicideRoutine(glm::vec3 target, float duration,
                                           std::function<void()> finish) {
    // The agent would put the bot back on the mesh every frame; it holds off during the move.
    engine::NavAgent* agent = controller ? controller->Agent() : nullptr;
    // Remembered so that an agent whose position updates were already off does not have them
    // switched on afterwards.
    const bool agentMoved = agent && agent->updatePosition;
    if (agent) agent->updatePosition = false;
    engine::Transform& transform = GetTransform();
    const glm::vec3 start = transform.Position();
    float elapsed = 0.f;
    while (elapsed < duration) {
        // Linear in time: 0.25 s into a 0.5 s move the bot is halfway. A duration of 0 skips the
        // loop, and with it the division, and lands on the target at once.
        transform.SetPosition(glm::mix(start, target, std::clamp(elapsed / duration, 0.f, 1.f)));
        elapsed += GetTime().deltaTime;
        co_await engine::NextFrame{};
    }
    // The loop's last step usually falls short of the target, so the end is set exactly.
    transform.SetPosition(target);
    if (agentMoved && controller && controller->Agent()) controller->Agent()->updatePosition = true;
    // Cleared before finish runs, so finish may start another suicide move.
    isSuiciding_ = false;
    if (finish) finish();
}

BotSuicidePoint* ParkourBot::GetSuicidePoint() const {
    const AreaPointGroup* group = currentPointGroup_.Get();
    if (!group) return nullptr;
    const std::vector<BotSuicidePoint*> valid = group->GetValidSuicidePoints(
        GetTransform().Position(), GetTransform().Forward(), minFrontDistance);
    if (valid.empty()) return nullptr;
    return valid[static_cast<std::size_t>(
        engine::Random::Range(0, static_cast<int>(valid.size())))];
}

void ParkourBot::UpdateConfigs() {
    if (isGoingBack_) {
        configs_ = &goingBackConfig;
        return;
    }
    if (isTesting_) {
        configs_ = &testConfig;
        return;
    }
    // One draw serves both lists, and the first entry with a ratio above it wins. With DieRatios
    // 0.2 and 0.5 and a RestRatio of 0.7, a draw of 0.3 takes the second higher entry, 0.6 the
    // lower one and 0.9 goingBackConfig. An entry whose ratio is no larger than an earlier one is
    // never chosen.
    const float v = engine::Random::Value();
    for (const ParkourBotConfigs& config : HigherConfigs)
        if (v < config.DieRatio) {
            configs_ = &config;
            return;
        }
    for (const ParkourBotConfigs& config : LowerConfigs)
        if (v < config.RestRatio) {
            configs_ = &config;
            return;
        }
    configs_ = &goingBackConfig;
}

void ParkourBot::Test(ParkourTestType testType) {
    testType_ = testType;
    isTesting_ = true;
    UpdateConfigs();
}

void ParkourBot::SetPriority(int priority) {
    if (AgentController* agentController = controller.Get()) agentController->SetPriority(priority);
}

void ParkourBot::StopOffMeshLink() {
    if (AgentController* agentController = controller.Get()) agentController->StopJump();
}

void ParkourBot::OnRecycled() {
    // With both flags down Update does nothing until the bot is connected and alive again.
    isConnected_ = false;
    isAlive_ = false;
    if (AgentController* agentController = controller.Get()) agentController->StopMove();
}

}  // namespace parkour
