/*
 * Passes trigger contacts on to the receivers of level objects and keeps a list of the stay
 * receivers the player is in. Entries come from enter contacts and from a paced overlap scan, both
 * through `KeepStayReceiver`, which refuses duplicates; exit contacts, the exit checks and a world
 * load remove them. The scan and the position-based exit check share one result buffer, so each
 * must fill it before reading it. Traps and detection areas are the receiving side and handle
 * repeated reports differently.
 */
#include "player/player_triggers.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "player/interactable_object.h"
#include "player/player.h"
#include "rooms/world_data.h"

namespace parkour {

// ---- PlayerTriggerManagerPZ ---------------------------------------------------------------

PlayerTriggerManagerPZ::PlayerTriggerManagerPZ() {
    UseFrameHooks(engine::FrameHooks::Update);
}

void PlayerTriggerManagerPZ::Awake() {
    if (!player) player = GetComponent<PlayerPZ>();
    if (!controller) controller = GetComponent<engine::CharacterController>();
}

void PlayerTriggerManagerPZ::Start() {
    stayingTriggers_.clear();
    tempOverlape.clear();
    // A new world's colliders are all new: the entries of the old one would only linger.
    WorldLoadEventPZ::OnLoadWorldComplete.Add(*this, [this](WorldDataPZ*) { Clear(); });
}

void PlayerTriggerManagerPZ::Update() {
    if (stayCaller.Call(GetEngine())) CheckEnterTrigger();
}

void PlayerTriggerManagerPZ::OnTriggerEnter(engine::Collider& other) {
    PlayerPZ* target = player.Get();
    if (!target) return;
    engine::GameObject& object = other.GetGameObject();
    // Each step on its own: a ground object that is also an enter receiver hears both, the
    // landing first.
    if (auto* ground = object.GetComponent<IGroundObjectPZ>()) ground->OnPlayerLanded(*target);
    if (auto* enter = object.GetComponent<IPlayerEnterTriggerPZ>()) enter->OnPlayerEnter(*target);
    // Only records the entry; the stay receiver is not called here.
    KeepStayReceiver(other);
    if (auto* interactable = object.GetComponent<InteractableObjectPZ>())
        interactable->Interact(*target);
    if (auto* trap = object.GetComponent<PlayerTriggerPZ>()) trap->OnPlayerEnter(*target);
}

void PlayerTriggerManagerPZ::OnTriggerExit(engine::Collider& other) {
    // Runs before the player check, so the entry goes even when there is no player to report.
    // Matching is by collider, so another collider's entry on the same object stays.
    std::erase_if(stayingTriggers_,
                  [&](const PlayerTriggerData& entry) { return entry.collider.Get() == &other; });
    // So a detection area (a guard's, the red-light field's) lets go of a player who left.
    PlayerPZ* target = player.Get();
    if (!target) return;
    if (auto* exit = other.GetGameObject().GetComponent<IPlayerExitTriggerPZ>())
        exit->OnPlayerExit(*target);
}

bool PlayerTriggerManagerPZ::IsStaying(const engine::Collider& collider) const {
    return std::any_of(
        stayingTriggers_.begin(), stayingTriggers_.end(),
        [&](const PlayerTriggerData& entry) { return entry.collider.Get() == &collider; });
}

void PlayerTriggerManagerPZ::KeepStayReceiver(engine::Collider& collider) {
    auto* stay = collider.GetGameObject().GetComponent<IPlayerStayTriggerPZ>();
    if (!stay || IsStaying(collider)) return;
    // The interface is not a component itself, so this cross-cast finds the component whose
    // lifetime the entry can follow. A receiver that is no component could not be tracked and is
    // not kept.
    auto* receiver = dynamic_cast<engine::Component*>(stay);
    if (!receiver) return;
    // Dead entries are swept only when a new one is about to be added, which keeps destroyed
    // receivers from piling up.
    std::erase_if(stayingTriggers_,
                  [](const PlayerTriggerData& entry) { return !entry.IsAlive(); });
    stayingTriggers_.emplace_back(*stay, *receiver, collider);
}

glm::vec3 PlayerTriggerManagerPZ::CapsuleCentreAt(const glm::vec3& position) const {
    // The centre offset is added as it stands, without rotation or scale. Callers must have
    // checked `controller` first.
    return position + controller->Center();
}

void PlayerTriggerManagerPZ::CheckEnterTrigger() {
    auto* world = GetEngine().Get<engine::PhysicsWorld>();
    if (!world || !controller) return;
    const glm::vec3 centre = CapsuleCentreAt(controller->GetTransform().Position());
    // The sphere covers only the middle of a tall capsule: with radius 0.5 and height 2 it spans
    // the central 1 m, so a collider touching just the feet is left to the enter contact.
    world->OverlapSphere(centre, controller->Radius(), tempOverlape);
    for (engine::Collider* collider : tempOverlape) KeepStayReceiver(*collider);
}

void PlayerTriggerManagerPZ::CheckExitTrigger() {
    if (!controller) return;
    const engine::Bounds capsule = controller->WorldBounds();
    const auto left = std::find_if(
        stayingTriggers_.begin(), stayingTriggers_.end(), [&](const PlayerTriggerData& entry) {
            // A destroyed collider counts as left. If two entries have left, the earlier one goes
            // now and the other on the next call.
            return !entry.collider || !entry.collider->WorldBounds().Intersects(capsule);
        });
    if (left != stayingTriggers_.end()) stayingTriggers_.erase(left);
}

void PlayerTriggerManagerPZ::CheckExitTrigger(const glm::vec3& newPosition) {
    auto* world = GetEngine().Get<engine::PhysicsWorld>();
    if (!world || !controller) return;
    // Must run before the erase below, because `Overlapping` only searches the buffer this fills.
    world->OverlapSphere(CapsuleCentreAt(newPosition), controller->Radius(), tempOverlape);
    std::erase_if(stayingTriggers_, [&](const PlayerTriggerData& entry) {
        return !Overlapping(entry.collider.Get());
    });
}

bool PlayerTriggerManagerPZ::Overlapping(const engine::Collider* collider) const {
    return collider &&
           std::find(tempOverlape.begin(), tempOverlape.end(), collider) != tempOverlape.end();
}

// ---- PlayerTriggerPZ ------------------------------------------------------------------------

void PlayerTriggerPZ::Awake() {
    mainCollider = GetComponent<engine::Collider>();
    if (mainCollider) mainCollider->SetIsTrigger(true);
}

void PlayerTriggerPZ::OnTriggerEnter(engine::Collider& other) {
    if (auto* entered = other.GetComponent<PlayerPZ>()) OnPlayerEnter(*entered);
}

// ---- PlayerTriggerAreaPZ --------------------------------------------------------------------

void PlayerTriggerAreaPZ::OnPlayerEnter(PlayerPZ& player) {
    // Also turns away the player already inside, so a repeated report raises one event. A
    // destroyed player no longer counts, and the area can take another.
    if (stayingPlayer_) return;
    // Stored before the event, so enter handlers already find the player through
    // `stayingPlayer()`.
    stayingPlayer_ = &player;
    OnTriggerPlayerEnter.Invoke(player);
}

void PlayerTriggerAreaPZ::OnPlayerExit(PlayerPZ& player) {
    if (stayingPlayer_.Get() != &player) return;
    // Raised before the reset, so exit handlers can still read who was inside.
    OnTriggerPlayerExit.Invoke(player);
    stayingPlayer_.Reset();
}

}  // namespace parkour
