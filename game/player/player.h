#pragma once
/// The player character. This holds the player's life and activation and the moves that the
/// game flow makes with it (placement, death, revive); movement, jumping and appearance are
/// added with the character motor.

#include <memory>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "player/player_sound_config.h"

namespace parkour {

class PlayerPZ : public engine::Component {
public:
    /// The last created player (never cleared, so test it before use).
    static PlayerPZ* Instance() { return instance_.Get(); }

    /// Raised by a jump, a death and a revive.
    static inline engine::Event<> OnJump;
    static inline engine::Event<> OnDead;
    static inline engine::Event<> OnRevive;
    /// Instance event of a death, with the can-revive flag.
    engine::Event<bool> OnDie;

    /// The player's sounds; may be empty, and then the player plays none.
    std::shared_ptr<PlayerSoundConfigPZ> soundConfigs;

    /// The player takes input and moves; false until the gameplay manager activates it.
    bool IsActivated() const { return isActivated_; }
    void SetIsActivated(bool activated) { isActivated_ = activated; }
    /// True from the start step until death.
    bool IsAlive() const { return isAlive_; }

    /// Puts the player at `point`'s world position and rotation; ignored for an empty point.
    void SetPosition(engine::Transform* point, bool refocus);
    /// Ends the player's life once: deactivates it, raises the death events, plays the death
    /// sound and opens the revive offer one real second later. A second death is ignored.
    void Die(bool canRevive, bool mustDie = false);
    /// Back to the last checkpoint position, alive and active.
    void Revive();
    /// Sets `IsActivated` when alive.
    void ActiveIfAlive();
    /// Clears `IsActivated`.
    void Deactive();

    void Awake() override;
    void Start() override;

private:
    static inline engine::Ref<PlayerPZ> instance_;
    bool isActivated_ = false;
    bool isAlive_ = false;
};

}  // namespace parkour
