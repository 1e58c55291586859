#pragma once
/// How level objects learn about the player through its trigger volume: the receiver
/// interfaces they implement, the player's trigger manager that calls them, traps that
/// notice the player themselves and detection areas for guards and set pieces.

#include <vector>

#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/receivers.h"
#include "foundation/caller.h"

namespace parkour {

class PlayerPZ;

/// Ground the player lands on (moving platforms, deadly streams).
class IGroundObjectPZ {
public:
    virtual void OnPlayerLanded(PlayerPZ& player) = 0;
    virtual void OnPlayerStanding(PlayerPZ& player) = 0;
    virtual bool IsSkipPlayerLanded(PlayerPZ& player) = 0;

protected:
    ~IGroundObjectPZ() = default;
};

/// Hears of the player's volume entering the object's trigger.
class IPlayerEnterTriggerPZ {
public:
    virtual void OnPlayerEnter(PlayerPZ& player) = 0;

protected:
    ~IPlayerEnterTriggerPZ() = default;
};

/// Hears of the player's volume leaving the object's trigger.
class IPlayerExitTriggerPZ {
public:
    virtual void OnPlayerExit(PlayerPZ& player) = 0;

protected:
    ~IPlayerExitTriggerPZ() = default;
};

/// Kept track of while the player stands in the object's trigger.
class IPlayerStayTriggerPZ {
public:
    virtual void OnPlayerStay(PlayerPZ& player) = 0;

protected:
    ~IPlayerStayTriggerPZ() = default;
};

/// One stay receiver the player is in: the receiver and its collider.
struct PlayerTriggerData {
    PlayerTriggerData(IPlayerStayTriggerPZ& trigger, engine::Component& receiver,
                      engine::Collider& collider)
        : Trigger(&trigger), receiver(&receiver), collider(&collider) {}

    /// The receiver; valid while `receiver` tests alive.
    IPlayerStayTriggerPZ* Trigger;
    /// The receiver as a component, for its lifetime.
    engine::Ref<engine::Component> receiver;
    engine::Ref<engine::Collider> collider;

    /// True while the receiver and its collider exist.
    bool IsAlive() const { return receiver && collider; }
};

/// Sits on the player. When the player's volume enters a trigger it looks on the trigger's
/// own object, in this order and each step on its own, for a ground object (landed), an
/// enter receiver, a stay receiver (kept), an interactable object (interact) and a player
/// trigger (entered); receivers on parents or children are not searched. When the volume
/// leaves, the stay entry goes and the object's exit receiver hears of it.
class PlayerTriggerManagerPZ : public engine::Component, public engine::TriggerReceiver {
public:
    PlayerTriggerManagerPZ();

    /// The player passed to every receiver; the one on this object when not authored.
    engine::Ref<PlayerPZ> player;
    /// Paces the scan that finds stay receivers the player already stands in.
    WLExtension::DelayCaller stayCaller;
    /// The player's capsule; the one on this object when not authored.
    engine::Ref<engine::CharacterController> controller;
    /// The colliders of the last scan (reused, so a scan allocates nothing once grown).
    std::vector<engine::Collider*> tempOverlape;

    /// The stay receivers the player is in, in the order they were found.
    const std::vector<PlayerTriggerData>& StayingTriggers() const { return stayingTriggers_; }
    /// True when a stay entry for `collider` is kept.
    bool IsStaying(const engine::Collider& collider) const;

    /// Adds every stay receiver whose collider overlaps the capsule's sphere (its centre,
    /// its radius) and is not kept yet.
    void CheckEnterTrigger();
    /// Drops the first kept entry whose collider's bounds no longer meet the capsule's
    /// (at most one per call).
    void CheckExitTrigger();
    /// Drops every kept entry whose collider does not overlap the capsule's sphere placed
    /// at `newPosition`.
    void CheckExitTrigger(const glm::vec3& newPosition);
    /// Forgets every stay entry.
    void Clear() { stayingTriggers_.clear(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    /// The capsule's sphere: its world centre when placed at `position`, and its radius.
    glm::vec3 CapsuleCentreAt(const glm::vec3& position) const;
    /// Keeps a stay entry for `collider` when its object has a stay receiver and none is kept.
    void KeepStayReceiver(engine::Collider& collider);
    bool Overlapping(const engine::Collider* collider) const;

    std::vector<PlayerTriggerData> stayingTriggers_;
};

/// Base of trigger objects that notice the player themselves (traps). Its collider becomes
/// a trigger at creation; the player's trigger manager also calls `OnPlayerEnter`, so one
/// contact may be reported twice.
class PlayerTriggerPZ : public engine::Component, public engine::TriggerReceiver {
public:
    /// The collider on this object.
    engine::Ref<engine::Collider> mainCollider;

    void Awake() override;
    /// A collider entered whose object carries a player: `OnPlayerEnter` with that player.
    void OnTriggerEnter(engine::Collider& other) override;
    /// The player entered the trigger (perhaps a second time for one contact).
    virtual void OnPlayerEnter(PlayerPZ& player) = 0;
};

/// A detection volume that holds one player at a time and reports its entry and exit.
class PlayerTriggerAreaPZ : public engine::Component,
                            public IPlayerEnterTriggerPZ,
                            public IPlayerExitTriggerPZ {
public:
    engine::Event<PlayerPZ&> OnTriggerPlayerEnter;
    engine::Event<PlayerPZ&> OnTriggerPlayerExit;

    /// The player inside, or none (also once that player is destroyed).
    PlayerPZ* stayingPlayer() const { return stayingPlayer_.Get(); }

    /// Takes `player` in and raises the enter event; ignored while another player is inside.
    void OnPlayerEnter(PlayerPZ& player) override;
    /// Raises the exit event and empties the area; ignored for a player not inside.
    void OnPlayerExit(PlayerPZ& player) override;

private:
    engine::Ref<PlayerPZ> stayingPlayer_;
};

}  // namespace parkour
