#pragma once
/// Guard variants and set pieces authored in the levels that act only as plain guards or not
/// at all yet: trap and bomber bots, the bomb, the face-view trigger, and the guard states.

#include <memory>

#include "bots/state_machine.h"
#include "camera/camera_view.h"
#include "engine/anim.h"
#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/template_ref.h"
#include "engine/transform.h"
#include "foundation/recyclable_object.h"
#include "guards/bot.h"
#include "guards/police_bot.h"
#include "gui/game_screens.h"
#include "player/interactable_object.h"
#include "player/player_triggers.h"

namespace parkour {

/// A bot that waits, warns and blows up. Only the guard base acts: it animates and speaks.
class TrapBotPZ : public BotPZ<TrapBotPZ> {
public:
    bool hideWarning = false;
    engine::Ref<engine::Transform> waitPoint;
    engine::Ref<engine::GameObject> Warning;
    float TimeExplode = 0.f;

    virtual void Kill(PlayerPZ& player) = 0;
    virtual void ReachPationLimit() = 0;
    void Revive() {}
    void ToggleWarning(bool /*active*/) {}

protected:
    void Init() override {}
    void Calculating() override {}
};

class BomberBotPZ : public TrapBotPZ {
public:
    engine::TemplateRef<WLExtension::RecyclableObject> exploreEffect;
    engine::Ref<engine::Transform> explodePoint;
    ClipPtr explosionSound;
    bool isKilled = false;

    void Kill(PlayerPZ&) override {}
    void Explode() {}
    void ReachPationLimit() override {}
};

/// A bomb to plant; touching it does nothing yet.
class BombPlanPZ : public InteractableObjectPZ {
public:
    engine::Ref<TMPCountdownPZ> countDown;
    float timeCountdown = 0.f;
    std::shared_ptr<engine::audio::AudioClip> explosionSound;
    engine::Ref<engine::GameObject> main;
    engine::Ref<engine::GameObject> destroyObject;
    engine::Ref<engine::anim::ParticleSystem> explosionEffect;
    float killRange = 0.f;
    engine::Ref<engine::Transform> itemParent;
    engine::Ref<engine::GameObject> guide;

    void Init(bool) override {}
    void Explosion() {}

protected:
    void BeInteract(PlayerPZ&) override {}
};

/// Would show a guard's face through a camera view; does nothing yet.
class ViewBotFaceTriggerPZ : public PlayerTriggerPZ {
public:
    engine::Ref<CameraViewGroupPZ> viewGroup;
    engine::Ref<PoliceBotPZ> bot;
    bool isView = false;

    void OnPlayerEnter(PlayerPZ&) override {}
};

/// The guards' and trap bots' states. The guards act in their own physics steps, so these
/// are named in the state table but do nothing.
class ChaseStatePZ : public BaseState<PoliceBotPZ> {
public:
    void Enter() override {}
    void HandleLogic() override {}
};

class GuardStatePZ : public BaseState<PoliceBotPZ> {
public:
    engine::Ref<engine::Transform> guardPoint;
    bool isReachGuardPoint = false;
    float timeReach = 0.f;

    void Enter() override {}
    void HandleLogic() override {}
    void ChangeGuardPoint() {}
};

class PoliceIdleStatePZ : public BaseState<PoliceBotPZ> {};

class BomberChaseStatePZ : public BaseState<TrapBotPZ> {
public:
    engine::Ref<PlayerPZ> chasePlayer;
    float timeStart = 0.f;

    void Enter() override {}
    void HandleLogic() override {}
};

class BomberIdlePZ : public BaseState<TrapBotPZ> {
public:
    void Enter() override {}
    void HandleLogic() override {}
    void Exit() override {}
};

}  // namespace parkour
