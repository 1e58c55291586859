#pragma once
/// Level objects that act on the player: traps that kill on contact, deadly ground that
/// kills on touch, and doors that swing away from the side the player comes from.

#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "audio/audio_manager.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/template_ref.h"
#include "foundation/recyclable_object.h"
#include "player/interactable_object.h"
#include "player/player_triggers.h"

namespace engine {
class NavAgent;
}

namespace parkour {

/// Kills the player who enters it, unless that player is invincible.
class TrapPZ : public PlayerTriggerPZ {
public:
    engine::TemplateRef<WLExtension::RecyclableObject> effect;
    std::shared_ptr<engine::audio::AudioClip> effectSound;
    bool spawnEffectAtPlayer = false;
    /// The trap goes away once it has struck (and on any revive).
    bool disapearAfterAffect = false;
    bool trackEvent = false;
    /// The death cannot be undone by the revive offer.
    bool forceDie = false;
    std::string stringEventName;

    void Awake() override;
    void OnPlayerEnter(PlayerPZ& player) override;

private:
    void SpawnEffect(const PlayerPZ& player);
};

/// Ground that kills whoever lands on it or even brushes its bounds.
class TrapGroundPZ : public engine::Component, public IGroundObjectPZ {
public:
    TrapGroundPZ();

    engine::Ref<engine::Collider> trapCollider;

    void Awake() override;
    void Update() override;
    void OnPlayerLanded(PlayerPZ& player) override;
    void OnPlayerStanding(PlayerPZ& player) override;
    bool IsSkipPlayerLanded(PlayerPZ&) override { return false; }
};

/// Swings open, away from the player, when touched; closes only at once (start, replay).
class DoorPZ : public InteractableObjectPZ {
public:
    float openTime = 0.5f;
    bool reverseAngle = false;
    float angle = 90.f;
    /// Closes again when the run is replayed.
    bool isOpenReplay = true;
    bool isOpen = false;
    glm::quat initialRotation{1.f, 0.f, 0.f, 0.f};
    /// A bot (a navigation agent) within this many metres of `doorwayCenter`, on the level,
    /// pushes the door open as the player does; 0 leaves it to the player. A closed door
    /// carries a navigation obstacle, so a bot can only come up to it.
    float agentOpenRange = 0.f;
    /// The middle of the doorway in the closed door's local space.
    glm::vec3 doorwayCenter{0.f};

    DoorPZ();
    void Awake() override;
    void Update() override;
    void Start() override;
    void OnDestroy() override;

    void Init(bool startState) override;
    void SetState(bool open);
    /// Swings open away from `agent`; nothing when already open.
    void Open(const engine::Transform& agent);
    void OnReplay();
    /// The open rotation for a door pushed by something standing at `agentPosition`.
    glm::quat OpenRotation(const glm::vec3& agentPosition) const;
    /// The nearest navigation agent within `agentOpenRange` of the doorway, or null.
    const engine::Transform* AgentAtDoorway() const;
    /// The agents of the scene, kept between frames so the look-up allocates nothing.
    mutable std::vector<engine::NavAgent*> agents_;

protected:
    void BeInteract(PlayerPZ& player) override;
};

/// Level objects authored in the course that have no behaviour of their own yet.
class CollapseGroundPZ : public engine::Component, public IGroundObjectPZ {
public:
    void OnPlayerLanded(PlayerPZ&) override {}
    void OnPlayerStanding(PlayerPZ&) override {}
    bool IsSkipPlayerLanded(PlayerPZ&) override { return false; }
};
class DisableObjectGroundPZ : public CollapseGroundPZ {};
class DisapearGroundPZ : public CollapseGroundPZ {};
class GlassPZ : public CollapseGroundPZ {};
class HiddenTrapPZ : public engine::Component {};
class TrapCharacterPZ : public engine::Component {};
class TrapCharacterAnimatorPZ : public engine::Component {};
class TrapEffectPZ : public engine::Component {};
class DoorTriggerPZ : public engine::Component {};
class BreakableObjectPZ : public engine::Component {};
class BlockPopupAreaPZ : public engine::Component {};
class CheatingGroupPZ : public engine::Component {};

}  // namespace parkour
