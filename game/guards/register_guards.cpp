/*
 * Pairs text names with the guard, boss, rocket and monster types and with pointers to their
 * authored members, so a level can fill them in. RegisterGuardsTypes is the way in and runs three
 * file-local steps, one each for guards, bosses and weapons. Fields shared between classes arrive
 * in one of two ways: a type names its parent through Base, or a template helper lists the same
 * members again for each concrete class. Nothing here creates a guard or changes one; the only
 * state touched is the registry passed down through the calls.
 */
#include "guards/register_guards.h"

#include "engine/type_registry.h"
#include "guards/boss.h"
#include "guards/boss_arena.h"
#include "guards/boss_hud.h"
#include "guards/boss_weapons.h"
#include "guards/police_bot.h"
#include "guards/set_pieces.h"

namespace parkour {
namespace {

// BotPZ is a template over its concrete guard, so BotPZ<PoliceBotPZ> and BotPZ<TrapBotPZ> are
// separate types with no shared guard parent that could be registered once. This helper lists the
// common fields per concrete class instead, and B has to offer all six members. The builder comes
// in by reference, so the fields land on the caller's own builder. The voice pacing, delayVoice,
// is not among them and keeps the delays set in code.
template <class B>
void GuardBaseFields(engine::TypeBuilder<B>& type) {
    type.Field("updateInterval", &B::updateInterval)
        .Field("AttackRange", &B::AttackRange)
        .Field("mute", &B::mute)
        .Field("voiceSound", &B::voiceSound)
        .Field("playerTriggerArea", &B::playerTriggerArea)
        .Field("CatchCftDistance", &B::CatchCftDistance);
}

// The list is tied to PoliceBotPZ itself; ShooterPolicePZ and BossPZ name that class as their Base
// rather than repeating it. A new authored member of PoliceBotPZ therefore needs its entry here,
// not in the derived types.
void RegisterPoliceFields(engine::TypeBuilder<PoliceBotPZ> type) {
    GuardBaseFields(type);
    // TimeChangeGuardPoint takes no limit, since Patrol stands still on zero or less: 2.5 gives
    // 150 frames between points, while 0.01 gives 0.6, truncated to 0, and the guard stands as
    // well. lookSpeed has none either, because TurnHead clamps its share to 0..1: a speed of 5
    // over a 0.02 second step turns the head a tenth of the way, and a negative speed leaves it
    // still.
    type.Field("sampleDistance", &PoliceBotPZ::sampleDistance)
        .Field("TimeToCatch", &PoliceBotPZ::TimeToCatch)
        .Field("TimeChangeGuardPoint", &PoliceBotPZ::TimeChangeGuardPoint)
        // Handed to the guard's navigation agent, which takes no negative speed.
        .Field("chaseSpeed", &PoliceBotPZ::chaseSpeed, engine::content_limits::NotNegative)
        .Field("patrolSpeed", &PoliceBotPZ::patrolSpeed, engine::content_limits::NotNegative)
        .Field("attackResetGame", &PoliceBotPZ::attackResetGame)
        .Field("needViewFace", &PoliceBotPZ::needViewFace)
        .Field("defaultReady", &PoliceBotPZ::defaultReady)
        .Field("attackSound", &PoliceBotPZ::attackSound)
        .Field("CatchSound", &PoliceBotPZ::CatchSound)
        .Field("CatchCFT", &PoliceBotPZ::CatchCFT)
        .Field("GuardPoints", &PoliceBotPZ::GuardPoints)
        .Field("needLook", &PoliceBotPZ::needLook)
        .Field("LookPoint", &PoliceBotPZ::LookPoint)
        .Field("Head", &PoliceBotPZ::Head)
        .Field("lookSpeed", &PoliceBotPZ::lookSpeed)
        .Field("lookDistance", &PoliceBotPZ::lookDistance)
        .Field("lookPosY", &PoliceBotPZ::lookPosY)
        .Field("attackArea", &PoliceBotPZ::attackArea)
        .Field("canMoveToPlayer", &PoliceBotPZ::canMoveToPlayer);
}

void RegisterGuards(engine::TypeRegistry& registry) {
    RegisterPoliceFields(registry.Component<PoliceBotPZ>("PoliceBotPZ"));
    registry.Component<GuardNavSurfacePZ>("GuardNavSurfacePZ")
        .Field("surfaces", &GuardNavSurfacePZ::surfaces);
    // Only the shooter's own two members are listed. The inherited attackResetGame still counts
    // for it: Attack calls RequestRestart after OnAttackPlayer, even though the shooter's override
    // of the latter does nothing.
    registry.Component<ShooterPolicePZ>("ShooterPolicePZ")
        .Base<PoliceBotPZ>()
        .Field("bulletPrefab", &ShooterPolicePZ::bulletPrefab)
        .Field("shootPoint", &ShooterPolicePZ::shootPoint);
    // The builder gets a name because GuardBaseFields takes a non-const reference, which a
    // temporary cannot bind to.
    auto trap = registry.Component<BomberBotPZ>("BomberBotPZ");
    GuardBaseFields(trap);
    // The first four fields belong to TrapBotPZ, which is abstract through Kill and
    // ReachPationLimit. They are listed on the concrete bomber, so another trap bot would have to
    // list them again.
    trap.Field("hideWarning", &BomberBotPZ::hideWarning)
        .Field("waitPoint", &BomberBotPZ::waitPoint)
        .Field("Warning", &BomberBotPZ::Warning)
        .Field("TimeExplode", &BomberBotPZ::TimeExplode)
        .Field("exploreEffect", &BomberBotPZ::exploreEffect)
        .Field("explodePoint", &BomberBotPZ::explodePoint)
        .Field("explosionSound", &BomberBotPZ::explosionSound)
        .Field("isKilled", &BomberBotPZ::isKilled);
    registry.Component<BombPlanPZ>("BombPlanPZ")
        .Base<InteractableObjectPZ>()
        .Field("countDown", &BombPlanPZ::countDown)
        .Field("timeCountdown", &BombPlanPZ::timeCountdown)
        .Field("explosionSound", &BombPlanPZ::explosionSound)
        .Field("main", &BombPlanPZ::main)
        .Field("destroyObject", &BombPlanPZ::destroyObject)
        .Field("explosionEffect", &BombPlanPZ::explosionEffect)
        .Field("killRange", &BombPlanPZ::killRange)
        .Field("itemParent", &BombPlanPZ::itemParent)
        .Field("guide", &BombPlanPZ::guide);
    registry.Component<ViewBotFaceTriggerPZ>("ViewBotFaceTriggerPZ")
        .Field("viewGroup", &ViewBotFaceTriggerPZ::viewGroup)
        .Field("bot", &ViewBotFaceTriggerPZ::bot)
        .Field("isView", &ViewBotFaceTriggerPZ::isView);
}

// Relies on PoliceBotPZ being registered beforehand, as RegisterGuardsTypes arranges, since BossPZ
// names it as Base.
void RegisterBosses(engine::TypeRegistry& registry) {
    // Registered as an asset, unlike the components around it, which sit on game objects.
    registry.Asset<BossDataPZ>("BossDataPZ").Base<WLExtension::BaseData>();
    registry.Component<BossPZ>("BossPZ")
        .Base<PoliceBotPZ>()
        .Field("totalHP", &BossPZ::totalHP)
        .Field("nameBoss", &BossPZ::nameBoss)
        .Field("requireItem", &BossPZ::requireItem)
        .Field("data", &BossPZ::data)
        .Field("door", &BossPZ::door)
        .Field("dieViewGroup", &BossPZ::dieViewGroup)
        .Field("timeWaitOpenDoor", &BossPZ::timeWaitOpenDoor)
        .Field("startTrigger", &BossPZ::startTrigger)
        .Field("AttackPoint", &BossPZ::AttackPoint);
    registry.Component<BossFightTriggerPZ>("BossFightTriggerPZ")
        .Field("boss", &BossFightTriggerPZ::boss);
    registry.Component<BossAttackItemPZ>("BossAttackItemPZ").Field("boss", &BossAttackItemPZ::boss);
    registry.Component<BossHPBarPZ>("BossHPBarPZ")
        .Field("nameText", &BossHPBarPZ::nameText)
        .Field("progressImage", &BossHPBarPZ::progressImage)
        .Field("hpText", &BossHPBarPZ::hpText)
        .Field("panel", &BossHPBarPZ::panel)
        .Field("updateSpeed", &BossHPBarPZ::updateSpeed)
        .Field("anim", &BossHPBarPZ::anim)
        .Field("hp", &BossHPBarPZ::hp);
}

// Works for any T that has all these members by name, so the rocket classes need no common parent
// here. The builder is taken by value and handed back, which lets a caller chain the fields that
// only its own rocket has.
template <class T>
engine::TypeBuilder<T> RocketFields(engine::TypeBuilder<T> type) {
    type.Field("moveSpeed", &T::moveSpeed)
        .Field("rotationSpeed", &T::rotationSpeed)
        .Field("lifeTime", &T::lifeTime)
        .Field("damageRange", &T::damageRange)
        .Field("startHeight", &T::startHeight)
        .Field("startHeightOffset", &T::startHeightOffset)
        .Field("leftTargetHeightSpeed", &T::leftTargetHeightSpeed)
        .Field("damageEffect", &T::damageEffect)
        .Field("explodeSound", &T::explodeSound)
        .Field("timeLaunch", &T::timeLaunch)
        .Field("isLaunched", &T::isLaunched)
        .Field("targetHeight", &T::targetHeight)
        .Field("reachTargetHeight", &T::reachTargetHeight)
        .Field("attackingBoss", &T::attackingBoss);
    return type;
}

void RegisterWeapons(engine::TypeRegistry& registry) {
    registry.Struct<RocketSpeedConfig>("RocketSpeedConfig")
        .Field("StartValue", &RocketSpeedConfig::StartValue)
        .Field("MaxValue", &RocketSpeedConfig::MaxValue)
        .Field("IncreaseSpeed", &RocketSpeedConfig::IncreaseSpeed);
    RocketFields(registry.Component<RocketBulletPZ>("RocketBulletPZ"));
    // followPoint is chained onto the returned builder because RocketBulletPZ shares the list but
    // not this entry.
    RocketFields(registry.Component<RocketGooBulletPZ>("RocketGooBulletPZ"))
        .Field("followPoint", &RocketGooBulletPZ::followPoint);
    registry.Component<RocketLauncherPZ>("RocketLauncherPZ")
        .Field("launchPoint", &RocketLauncherPZ::launchPoint)
        .Field("launchDelayer", &RocketLauncherPZ::launchDelayer)
        .Field("bulletPrefab", &RocketLauncherPZ::bulletPrefab)
        .Field("launchSound", &RocketLauncherPZ::launchSound);
    registry.Component<GooBossPZ>("GooBossPZ")
        .Field("areaTrigger", &GooBossPZ::areaTrigger)
        .Field("launchPoint", &GooBossPZ::launchPoint)
        .Field("bossPrefab", &GooBossPZ::bossPrefab)
        .Field("launchDelayer", &GooBossPZ::launchDelayer)
        .Field("bulletPrefab", &GooBossPZ::bulletPrefab)
        .Field("launchSound", &GooBossPZ::launchSound)
        .Field("monsterAnimator", &GooBossPZ::monsterAnimator)
        .Field("PlayerP", &GooBossPZ::PlayerP);
    // Each enumerator is tied to its text by hand, so a new animation state has no name in the
    // registry until it gets a pair here.
    registry.Enum<MonsterAnimationState>({{"Idle", MonsterAnimationState::Idle},
                                          {"Move", MonsterAnimationState::Move},
                                          {"Eat", MonsterAnimationState::Eat},
                                          {"Hungry", MonsterAnimationState::Hungry}});
    registry.Component<MonsterAnimatorPZ>("MonsterAnimatorPZ")
        .Field("animator", &MonsterAnimatorPZ::animator)
        .Field("stateKH", &MonsterAnimatorPZ::stateKH)
        .Field("changeStateKH", &MonsterAnimatorPZ::changeStateKH)
        .Field("attackKH", &MonsterAnimatorPZ::attackKH)
        .Field("completeKH", &MonsterAnimatorPZ::completeKH);
    // The quoted keys are plain text, independent of the C++ names. Renaming a member such as
    // eatParicle only needs its pointer changed; altering the key as well changes the name under
    // which the content loader knows the field.
    registry.Component<MonsterPZ>("MonsterPZ")
        .Field("timeEat", &MonsterPZ::timeEat)
        .Field("moveSpeed", &MonsterPZ::moveSpeed)
        .Field("sizeBoost", &MonsterPZ::sizeBoost)
        .Field("timeComplete", &MonsterPZ::timeComplete)
        .Field("animator", &MonsterPZ::animator)
        .Field("eatParicle", &MonsterPZ::eatParicle)
        .Field("loveParticle", &MonsterPZ::loveParticle)
        .Field("graphic", &MonsterPZ::graphic)
        .Field("paths", &MonsterPZ::paths)
        .Field("lastPoint", &MonsterPZ::lastPoint)
        .Field("door", &MonsterPZ::door)
        .Field("eatSound", &MonsterPZ::eatSound)
        .Field("completeSound", &MonsterPZ::completeSound)
        .Field("isEating", &MonsterPZ::isEating);
}

}  // namespace

// Guards go first so that PoliceBotPZ is known by the time RegisterBosses names it as a parent.
void RegisterGuardsTypes(engine::TypeRegistry& registry) {
    RegisterGuards(registry);
    RegisterBosses(registry);
    RegisterWeapons(registry);
}

}  // namespace parkour
