#pragma once
/// The jump button: every click asks the player for a jump; a refill gauge fills up over
/// `reloadTime` after each jump that really happened (a jump during a refill starts none),
/// and the label shows the jump count, which the end of a refill sets to `maxJumpCount`. The
/// gauge only shows: clicks during a refill still jump, as the player's rules allow.

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui.h"

namespace parkour {

class JumpUIPZ : public engine::Component {
public:
    /// The count label; may be empty.
    engine::Ref<engine::ui::Text> jumpText;
    /// The gauge, a filled image; may be empty.
    engine::Ref<engine::ui::Image> reloadImage;
    /// Seconds of game time a refill takes.
    float reloadTime = 1.f;
    bool isReloading = false;
    int currentJumpCount = 0;
    int maxJumpCount = 1;

    /// Shows `currentJumpCount` in the label ("{0}").
    void UpdateText();

    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Jump();
    void OnPlayerJump();
    engine::Routine Refill();

    engine::ListenerId jumpListener_ = 0;
    engine::ListenerId countListener_ = 0;
    engine::RoutineHandle refill_;
};

}  // namespace parkour
