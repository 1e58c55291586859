#pragma once
/// The base of every guard: a character on the navigation mesh that notices the player only
/// through a detection volume of its own, animates at its walking speed and speaks now and
/// then. The concrete guard decides, once per physics step, what to do about the player.

#include <memory>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "audio/audio_manager.h"
#include "bots/navmesh_agent_controller.h"
#include "bots/state_machine.h"
#include "engine/audio.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/nav.h"
#include "engine/object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "foundation/caller.h"
#include "player/character_animator.h"
#include "player/character_model.h"
#include "player/player.h"
#include "player/player_triggers.h"

namespace parkour {

/// Plays `clip` as a sound effect, when there is a clip and an audio manager.
inline void PlayGuardSound(const std::shared_ptr<engine::audio::AudioClip>& clip) {
    if (!clip) return;
    if (WLExtension::AudioManager* audio = WLExtension::AudioManager::Ins()) audio->PlaySFX(clip);
}

/// `T` is the concrete guard class, the owner of its state machine.
template <class T>
class BotPZ : public engine::Component {
public:
    using ClipPtr = std::shared_ptr<engine::audio::AudioClip>;

    /// Logic interval of the guard's state machine, in frames.
    int updateInterval = 1;
    /// Metres: the guard attacks a chased player this close.
    float AttackRange = 1.5f;
    /// Silences the voice line.
    bool mute = false;
    ClipPtr voiceSound;
    /// The detection volume: the guard chases whoever is inside.
    engine::Ref<PlayerTriggerAreaPZ> playerTriggerArea;
    /// Authored; nothing reads it.
    float CatchCftDistance = 0.f;
    /// Paces the voice line: every 5 to 10 seconds, the first time at once.
    WLExtension::RandomDelayCaller delayVoice{5.f, 10.f};

    /// The player being chased, or null.
    PlayerPZ* ChasePlayer() const { return chasePlayer_.Get(); }
    NavmeshAgentControllerPZ* AgentController() const { return agentController_.Get(); }
    CharacterModelPZ* Model() const { return model_.Get(); }
    bool IsAlive() const { return isAlive_; }
    /// Game time at which the player last entered the volume.
    double LastTimePlayerEnter() const { return lastTimePlayerEnter_; }

    void StopMove() {
        if (NavmeshAgentControllerPZ* controller = AgentController()) controller->Stop();
    }
    void Rotate(const glm::quat& rotation) { GetTransform().SetRotation(rotation); }
    bool IsPlayerInAttackRange() const {
        const PlayerPZ* player = ChasePlayer();
        return player && IsInAttackRange(player->GetTransform().Position());
    }
    bool IsInAttackRange(const glm::vec3& position) const {
        return glm::distance(GetTransform().Position(), position) <= AttackRange;
    }

    virtual void PlayerEnter(PlayerPZ& player) {
        chasePlayer_ = &player;
        lastTimePlayerEnter_ = GetTime().time;
    }
    virtual void PlayerExit(PlayerPZ& player) {
        if (chasePlayer_.Get() == &player) chasePlayer_ = nullptr;
    }
    void PlayVoiceSound() { PlayGuardSound(voiceSound); }

    void Awake() override {
        agentController_ = GetGameObject().template GetComponent<NavmeshAgentControllerPZ>();
        model_ = GetGameObject().template GetComponentInChildren<CharacterModelPZ>(true);
        NewStateMachine();
        SubscribeTriggerArea();
    }
    void Start() override {
        isAlive_ = true;
        Init();
    }
    void Update() override {
        if (!isAlive_) return;
        if (stateMachine) stateMachine->FrameUpdate();
        AnimateWalk();
        if (!mute && voiceSound && delayVoice.Call(GetEngine())) PlayVoiceSound();
    }
    void FixedUpdate() override {
        if (isAlive_) Calculating();
    }
    void OnDestroy() override { UnsubscribeTriggerArea(); }

protected:
    BotPZ() { UseFrameHooks(engine::FrameHooks::Update | engine::FrameHooks::FixedUpdate); }

    /// Puts the guard into its start state when it starts.
    virtual void Init() = 0;
    /// The guard's decision of one physics step.
    virtual void Calculating() = 0;

    void SetIsAlive(bool alive) { isAlive_ = alive; }
    void NewStateMachine() {
        stateMachine = std::make_unique<StateMachine<T>>(static_cast<T*>(this), updateInterval);
    }
    /// Hears the detection volume's enter and exit; subscribing again replaces the old
    /// subscription, so no event arrives twice.
    void SubscribeTriggerArea() {
        UnsubscribeTriggerArea();
        PlayerTriggerAreaPZ* area = playerTriggerArea.Get();
        if (!area) return;
        subscribedArea_ = area;
        enterId_ = area->OnTriggerPlayerEnter.Add(*this, [this](PlayerPZ& p) { PlayerEnter(p); });
        exitId_ = area->OnTriggerPlayerExit.Add(*this, [this](PlayerPZ& p) { PlayerExit(p); });
    }
    void UnsubscribeTriggerArea() {
        if (PlayerTriggerAreaPZ* area = subscribedArea_.Get()) {
            area->OnTriggerPlayerEnter.Remove(enterId_);
            area->OnTriggerPlayerExit.Remove(exitId_);
        }
        subscribedArea_ = nullptr;
        enterId_ = exitId_ = 0;
    }

    std::unique_ptr<StateMachine<T>> stateMachine;

private:
    // The animator walks as fast as the agent moves.
    void AnimateWalk() {
        CharacterModelPZ* model = Model();
        CharacterAnimatorPZ* animator = model ? model->Animator() : nullptr;
        if (!animator) return;
        const NavmeshAgentControllerPZ* controller = AgentController();
        const engine::NavAgent* agent = controller ? controller->Agent() : nullptr;
        animator->SetSpeed(agent ? glm::length(agent->Velocity()) : 0.f);
    }

    engine::Ref<PlayerPZ> chasePlayer_;
    engine::Ref<NavmeshAgentControllerPZ> agentController_;
    engine::Ref<CharacterModelPZ> model_;
    engine::Ref<PlayerTriggerAreaPZ> subscribedArea_;
    engine::ListenerId enterId_ = 0;
    engine::ListenerId exitId_ = 0;
    double lastTimePlayerEnter_ = 0;
    bool isAlive_ = false;
};

}  // namespace parkour
