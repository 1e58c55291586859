#pragma once
/// The bosses' weapons and the monster set piece, authored in the levels with no behaviour
/// yet: rockets and their launcher (an item attachment that does not hurt a boss), the goo
/// boss and its bullets, and the monster that eats items.

#include <functional>
#include <memory>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/anim.h"
#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/template_ref.h"
#include "engine/transform.h"
#include "foundation/caller.h"
#include "foundation/recyclable_object.h"
#include "items/items.h"
#include "mechanics/traps.h"
#include "player/player_triggers.h"

namespace parkour {

class BossPZ;
class PlayerPZ;

using GuardClipPtr = std::shared_ptr<engine::audio::AudioClip>;

/// A value that would grow from a start to a maximum.
struct RocketSpeedConfig {
    float StartValue = 0.f;
    float MaxValue = 0.f;
    float IncreaseSpeed = 0.f;

    float CurrentValue() const { return currentValue_; }
    void Reset() {}
    void Increase() {}

private:
    float currentValue_ = 0.f;
};

/// The fields a rocket flies by.
struct RocketFlight {
    RocketSpeedConfig moveSpeed;
    RocketSpeedConfig rotationSpeed;
    float lifeTime = 0.f;
    float damageRange = 0.f;
    float startHeight = 0.f;
    float startHeightOffset = 0.f;
    float leftTargetHeightSpeed = 0.f;
    engine::TemplateRef<WLExtension::RecyclableObject> damageEffect;
    GuardClipPtr explodeSound;
    float timeLaunch = 0.f;
    bool isLaunched = false;
    float targetHeight = 0.f;
    bool reachTargetHeight = false;
};

/// A rocket fired at a boss; it does not fly yet.
class RocketBulletPZ : public WLExtension::RecyclableObject, public RocketFlight {
public:
    engine::Ref<BossPZ> attackingBoss;

    void Launch(BossPZ* /*boss*/, engine::Transform* /*shootPoint*/) {}
    void OnRecycled() override {}
    void DealDamage(BossPZ* /*boss*/) {}
    void Explode() {}
    void Move() {}
    void Follow(engine::Transform* /*target*/) {}
};

/// The goo boss's shot at the player; it does not fly yet.
class RocketGooBulletPZ : public WLExtension::RecyclableObject, public RocketFlight {
public:
    engine::Ref<PlayerPZ> attackingBoss;
    glm::vec3 followPoint{0.f};

    void Launch(PlayerPZ* /*player*/, engine::Transform* /*shootPoint*/) {}
    void DealDamage(PlayerPZ* /*player*/) {}
    void Explode(bool /*isSound*/) {}
    void Move() {}
    void Follow(engine::Transform* /*target*/) {}
};

/// A launcher on a carried item. Its attack does nothing, so it does not hurt a boss.
class RocketLauncherPZ : public ItemAttachmentPZ {
public:
    engine::Ref<engine::Transform> launchPoint;
    WLExtension::DelayCaller launchDelayer;
    engine::TemplateRef<RocketBulletPZ> bulletPrefab;
    GuardClipPtr launchSound;

    void Attack(BossPZ*) override {}
    void Launch(BossPZ* /*boss*/) {}
};

enum class MonsterAnimationState { Idle = 0, Move = 1, Eat = 2, Hungry = 3 };

class MonsterAnimatorPZ : public engine::Component {
public:
    engine::Ref<engine::anim::Animator> animator;
    engine::Ref<engine::Component> trigger;
    int stateKH = 0;
    int changeStateKH = 0;
    int attackKH = 0;
    int completeKH = 0;
    std::function<void()> OnHit;

    void ChangeState(MonsterAnimationState /*state*/) {}
    void Attack(const std::function<void()>& /*hit*/, const std::function<void()>& /*finish*/) {}
    void OnHitCallback() {}
    void Complete() {}
};

/// A boss that would spit goo at the player in its area; it cannot attack yet.
class GooBossPZ : public engine::Component {
public:
    engine::Ref<PlayerTriggerAreaPZ> areaTrigger;
    engine::Ref<engine::Transform> launchPoint;
    engine::Ref<engine::Transform> bossPrefab;
    WLExtension::DelayCaller launchDelayer;
    engine::TemplateRef<RocketGooBulletPZ> bulletPrefab;
    GuardClipPtr launchSound;
    engine::Ref<MonsterAnimatorPZ> monsterAnimator;
    engine::Ref<PlayerPZ> PlayerP;

    bool CanAttack() const { return false; }
    void Attack() {}
    void TriggerEnterPlayer(PlayerPZ& /*player*/) {}
    void TriggerExitPlayer(PlayerPZ& /*player*/) {}
    void OnRevive() {}
    void Launch(PlayerPZ& /*player*/) {}
};

/// A monster that would eat the items it is fed and break its door; it takes nothing yet.
class MonsterPZ : public CollectItemObstaclePZ {
public:
    float timeEat = 0.f;
    float moveSpeed = 0.f;
    float sizeBoost = 0.f;
    float timeComplete = 0.f;
    engine::Ref<MonsterAnimatorPZ> animator;
    engine::Ref<engine::GameObject> eatParicle;
    engine::Ref<engine::anim::ParticleSystem> loveParticle;
    engine::Ref<engine::Transform> graphic;
    std::vector<engine::Ref<engine::Transform>> paths;
    engine::Ref<engine::Transform> lastPoint;
    engine::Ref<BreakableObjectPZ> door;
    GuardClipPtr eatSound;
    GuardClipPtr completeSound;
    bool isEating = false;
    glm::quat targetQ{0.f, 0.f, 0.f, 0.f};

    bool Interactable() const override { return false; }
    glm::vec3 GetSize() const { return glm::vec3(0.f); }
    glm::quat GetLookRotation(const glm::vec3& /*start*/, const glm::vec3& /*target*/) const {
        return glm::quat(0.f, 0.f, 0.f, 0.f);
    }
    void Init() {}
    void Consume(ItemDataPZ* /*itemData*/) {}
    void CheckBreak() {}
    void GoToBreak() {}
    void MoveToLastPoint() {}
    void DoSize(const std::function<void()>& /*finish*/) {}
};

}  // namespace parkour
