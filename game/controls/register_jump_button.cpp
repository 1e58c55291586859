/*
 * Binds the jump button's authored members to their text names; isReloading is left out, so that
 * flag starts from its default of false.
 */
#include "controls/jump_button.h"
#include "controls/register_controls.h"
#include "engine/type_registry.h"

namespace parkour {

void RegisterJumpButtonTypes(engine::TypeRegistry& registry) {
    registry.Component<JumpUIPZ>("JumpUIPZ")
        .Field("jumpText", &JumpUIPZ::jumpText)
        .Field("reloadImage", &JumpUIPZ::reloadImage)
        .Field("reloadTime", &JumpUIPZ::reloadTime)
        .Field("currentJumpCount", &JumpUIPZ::currentJumpCount)
        .Field("maxJumpCount", &JumpUIPZ::maxJumpCount);
}

}  // namespace parkour
