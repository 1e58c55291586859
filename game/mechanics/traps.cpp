/*
 * Kills the player on contact with traps and deadly ground, and swings doors open for the player
 * or a nearby navigation agent. Traps and ground both end in PlayerPZ::Die, reached from trigger,
 * landing and standing callbacks and, for ground, from a bounds test in Update. A door records its
 * closed rotation in Awake, takes its starting state in Start, and derives each open rotation from
 * the recorded one. isOpen gates the swing: Open raises it, and Init sets it again on start and
 * replay.
 */
#include "mechanics/traps.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/nav.h"
#include "engine/resources.h"
#include "engine/transform.h"
#include "engine/tween.h"
#include "flow/gameplay_manager.h"
#include "player/player.h"

namespace parkour {

namespace tw = engine::tween;

void TrapPZ::Awake() {
    PlayerTriggerPZ::Awake();
    // After any revive a trap that goes away once it struck is gone, struck or not.
    PlayerPZ::OnRevive.Add(*this, [this] {
        if (disapearAfterAffect) GetGameObject().SetActive(false);
    });
}

void TrapPZ::OnPlayerEnter(PlayerPZ& player) {
    // A second report of the same contact finds the player dead already.
    if (!player.IsAlive() || player.IsInvincible()) return;
    // The two arguments are always opposites: Die(true, false) normally, Die(false, true) with
    // forceDie.
    player.Die(!forceDie, forceDie);
    SpawnEffect(player);
    if (effectSound) {
        if (WLExtension::AudioManager* audio = WLExtension::AudioManager::Ins())
            audio->PlaySFX(effectSound);
    }
    if (disapearAfterAffect) GetGameObject().SetActive(false);
}

void TrapPZ::SpawnEffect(const PlayerPZ& player) {
    if (!effect) return;
    const glm::vec3 at =
        spawnEffectAtPlayer ? player.GetTransform().Position() : GetTransform().Position();
    engine::Instantiate(effect, at, glm::quat(1.f, 0.f, 0.f, 0.f));
}

TrapGroundPZ::TrapGroundPZ() {
    UseFrameHooks(engine::FrameHooks::Update);
}

void TrapGroundPZ::Awake() {
    if (!trapCollider)
        trapCollider = engine::Ref<engine::Collider>(GetComponent<engine::Collider>());
}

void TrapGroundPZ::Update() {
    const engine::Collider* ground = trapCollider.Get();
    PlayerPZ* player = PlayerPZ::Instance();
    if (!ground || !player) return;
    const auto* body = player->GetComponent<engine::Collider>();
    if (!body) return;
    // Brushing the bounds is enough; a dead player ignores further deaths.
    if (ground->WorldBounds().Intersects(body->WorldBounds())) player->Die(true, true);
}

void TrapGroundPZ::OnPlayerLanded(PlayerPZ& player) {
    player.Die(true, true);
}

void TrapGroundPZ::OnPlayerStanding(PlayerPZ& player) {
    player.Die(true, true);
}

DoorPZ::DoorPZ() {
    UseFrameHooks(engine::FrameHooks::Update);
}

void DoorPZ::Update() {
    if (isOpen || agentOpenRange <= 0.f) return;
    if (const engine::Transform* agent = AgentAtDoorway()) Open(*agent);
}

const engine::Transform* DoorPZ::AgentAtDoorway() const {
    const engine::Transform& self = GetTransform();
    // Uses the recorded rotation because doorwayCenter belongs to the closed door: (1, 0, 0) on a
    // door placed at 90 degrees about Y becomes (0, 0, -1).
    const glm::vec3 doorway = self.Position() + initialRotation * doorwayCenter;
    const engine::Transform* nearest = nullptr;
    // Starts at the limit and shrinks to the best so far: with a range of 2, agents at 1.5, 1.8
    // and 1.2 leave the last one chosen.
    float nearestDistance = agentOpenRange;
    GetEngine().FindObjectsOfType(agents_);
    for (const engine::NavAgent* agent : agents_) {
        if (!agent->IsActiveAndEnabled()) continue;
        const glm::vec3 offset = agent->GetTransform().Position() - doorway;
        const float distance = glm::length(glm::vec2(offset.x, offset.z));
        if (distance > nearestDistance || std::abs(offset.y) > agentOpenRange) continue;
        nearestDistance = distance;
        nearest = &agent->GetTransform();
    }
    return nearest;
}

void DoorPZ::Awake() {
    InteractableObjectPZ::Awake();
    // Read before Start can turn the door, or an open pose would be recorded as the closed one.
    initialRotation = GetTransform().Rotation();
    GameplayManagerPZ::OnReplay.Add(*this, [this] { OnReplay(); });
}

void DoorPZ::Start() {
    Init(isOpen);
}

void DoorPZ::OnDestroy() {
    tw::KillAll(GetTransform());
}

void DoorPZ::Init(bool startState) {
    isOpen = startState;
    SetState(startState);
}

void DoorPZ::SetState(bool open) {
    // A swing still running would overwrite the rotation set next.
    tw::KillAll(GetTransform());
    // The door itself as the agent: a dot product of 0, which swings the negative way.
    GetTransform().SetRotation(open ? OpenRotation(GetTransform().Position()) : initialRotation);
}

glm::quat DoorPZ::OpenRotation(const glm::vec3& agentPosition) const {
    const engine::Transform& self = GetTransform();
    const float side = glm::dot(agentPosition - self.Position(), self.Right());
    // With angle 90, an agent on the door's right gives +90, one on its left -90; reverseAngle
    // swaps them.
    float swing = side > 0.f ? angle : -angle;
    if (reverseAngle) swing = -swing;
    const glm::quat turn = glm::angleAxis(glm::radians(swing), glm::vec3(0.f, 1.f, 0.f));
    return initialRotation * turn;
}

void DoorPZ::Open(const engine::Transform& agent) {
    if (isOpen) return;
    // Raised before the swing, so Update and BeInteract cannot start a second one meanwhile.
    isOpen = true;
    const glm::quat target = OpenRotation(agent.Position());
    const glm::quat start = GetTransform().Rotation();
    engine::Transform& door = GetTransform();
    // slerp takes the shorter arc, so an angle of 270 would arrive by turning 90 degrees the other
    // way.
    tw::Value(
        0.f, 1.f, openTime,
        [&door, start, target](float t) { door.SetRotation(glm::slerp(start, target, t)); }, &door);
}

void DoorPZ::OnReplay() {
    // Closing also clears the open flag, or a replayed door could never open again.
    if (isOpenReplay) Init(false);
}

void DoorPZ::BeInteract(PlayerPZ& player) {
    if (!isOpen) Open(player.GetTransform());
}

}  // namespace parkour
