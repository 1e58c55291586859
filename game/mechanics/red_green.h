#pragma once
/// Red light, green light: a doll that looks away and then watches the field; a player who
/// moves inside the play area while it watches is shot by a row of shooters and dies.

#include <functional>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/template_ref.h"
#include "engine/ui/graphic.h"
#include "foundation/recyclable_object.h"
#include "mechanics/togglers.h"
#include "player/character_model.h"
#include "player/player_triggers.h"

namespace engine::audio {
class AudioClip;
}

namespace parkour {

class PlayerPZ;

/// A filled image showing how far a phase has gone.
class ProgressBarPZ : public engine::Component {
public:
    engine::Ref<engine::ui::Image> bar;

    /// Sets the fill amount, 0 to 1.
    void Fill(float time);
};

/// A visual projectile: flies straight at its set speed and recycles itself after a while.
class BasicBulletPZ : public WLExtension::RecyclableObject {
public:
    float speed = 20.f;
    float timeRecyle = 2.f;

    /// Flies towards `target` and starts the self-recycle timer.
    void Move(const glm::vec3& target);

private:
    engine::Routine IERecycleAfterShot();
};

/// A guard with a gun that turns to its target and fires one bullet.
class ShooterModelPZ : public engine::Component {
public:
    engine::Ref<engine::Transform> shootPoint;
    engine::Ref<CharacterModelPZ> model;
    engine::TemplateRef<BasicBulletPZ> bulletPrefab;
    std::shared_ptr<engine::audio::AudioClip> shootSound;

    void Awake() override;
    /// Fires at the world position `pos`, then calls `finish`; nothing without a shoot
    /// point or a bullet template.
    void Shoot(const glm::vec3& pos, const std::function<void()>& finish = {});

private:
    glm::quat initialRotation_{1.f, 0.f, 0.f, 0.f};
};

/// Shows `target` only while the player is inside `area`: the red-light screen is for the
/// player near the field, not for one elsewhere on the course.
class ShowWhilePlayerInAreaPZ : public engine::Component {
public:
    ShowWhilePlayerInAreaPZ();

    engine::Ref<PlayerTriggerAreaPZ> area;
    engine::Ref<engine::GameObject> target;

    void Start() override;
    void Update() override;

private:
    void Show(bool shown);
    bool shown_ = true;
};

/// The doll; its turning lives in the game's toggler group.
class RedGreenDollPZ : public engine::Component {};

/// Runs the endless cycle of a safe and a watching phase, and shoots a player who moves in
/// the play area while the doll watches, once per watching phase. The last `readyTime` of
/// each safe phase warns that the watch is coming: `readyWarning` shows and `readySound`
/// plays for a player near the field, so a player who stops then is safe when it starts.
class RedGreenGamePZ : public engine::Component {
public:
    RedGreenGamePZ();

    float timeWait = 3.f;
    /// Seconds before the watch at which the warning shows; none at 0, at most `timeWait`.
    float readyTime = 1.f;
    /// Shown in the last `readyTime` of the safe phase; may be absent.
    engine::Ref<engine::GameObject> readyWarning;
    /// Played as the warning shows, when a player is in the kill area; may be absent.
    std::shared_ptr<engine::audio::AudioClip> readySound;
    engine::Ref<ProgressBarPZ> bar;
    /// Shown while the doll watches.
    engine::Ref<engine::GameObject> warning;
    engine::Ref<PlayerTriggerAreaPZ> killArea;
    engine::Ref<PlayerTriggerAreaPZ> playArea;
    engine::Ref<TogglerGroupPZ> dollToggler;
    std::vector<engine::Ref<ShooterModelPZ>> shooters;

    engine::Ref<PlayerPZ> killablePlayer;
    bool isCheckingKill = false;
    bool isAttacked = false;

    void Start() override;
    void Update() override;
    void Attack(PlayerPZ& player);

private:
    engine::Routine IECycle();
    void FillBar(float amount);
    void ShowWarning(bool shown);
    void ShowReady(bool shown);
    /// The warning's lead, kept within the safe phase.
    float ReadyLead() const;
};

}  // namespace parkour
