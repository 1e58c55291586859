/*
 * Binds text names to the C++ types and members of the controls, so that content can create these
 * components and fill in their fields. Each statement opens one type and chains its base type and
 * fields onto it. The strings are separate from the C++ identifiers: renaming a member leaves the
 * name used by content unchanged.
 */
#include "controls/register_controls.h"

#include "controls/control_hooks.h"
#include "controls/desktop_controls.h"
#include "controls/joystick_host.h"
#include "controls/moving_tutorial.h"
#include "controls/touch_panel.h"
#include "engine/type_registry.h"

namespace parkour {

void RegisterControlsTypes(engine::TypeRegistry& registry) {
    using Host = ControlPositionJoyStick;
    registry.Component<Host>("ControlPositionJoyStick")
        .Field("_mJoyStick", &Host::_mJoyStick)
        .Field("disableWhenNotUse", &Host::disableWhenNotUse)
        .Field("tutorial", &Host::tutorial);
    registry.Component<UITouchPanelPZ>("UITouchPanelPZ")
        .Field("resetTouch", &UITouchPanelPZ::resetTouch);
    // Only the authored values are listed. `animRoutine` and `hasMoved` are run-time state, so
    // they stay out and begin at their defaults.
    registry.Component<MovingTutorialPZ>("MovingTutorialPZ")
        .Field("time", &MovingTutorialPZ::time)
        .Field("hand", &MovingTutorialPZ::hand)
        .Field("paths", &MovingTutorialPZ::paths);
    registry.Component<DesktopControlsPZ>("DesktopControlsPZ")
        .Field("pauseButton", &DesktopControlsPZ::pauseButton)
        .Field("keyHints", &DesktopControlsPZ::keyHints);

    // Registered by name alone, with no fields to fill from content.
    registry.Component<InputManagerPZ>("InputManagerPZ");
    registry.Component<InputButtonPZ>("InputButtonPZ")
        .Base<WLExtension::ButtonScale>()
        .Field("ID", &InputButtonPZ::ID);
    registry.Component<JumpIcon>("JumpIcon")
        .Base<WLExtension::RecyclableObject>()
        .Field("iconImage", &JumpIcon::iconImage)
        .Field("timeCollect", &JumpIcon::timeCollect);
    // The threshold goes through its getter and setter instead of a member pointer, so a loaded
    // value passes through `SetMoveThreshold`.
    registry.Component<CustomDynamicJoystick>("CustomDynamicJoystick")
        .Base<engine::ui::Joystick>()
        .Property("MoveThreshold", &CustomDynamicJoystick::MoveThreshold,
                  &CustomDynamicJoystick::SetMoveThreshold);
    // A plain value type, registered through `Struct` because it is neither a component nor an
    // asset.
    registry.Struct<ClickTutorialData>("ClickTutorialData")
        .Field("anchoredPosition", &ClickTutorialData::anchoredPosition)
        .Field("anchorMin", &ClickTutorialData::anchorMin)
        .Field("anchorMax", &ClickTutorialData::anchorMax)
        .Field("size", &ClickTutorialData::size);
    registry.Asset<ListClickTutorialData>("ListClickTutorialData")
        .Field("Steps", &ListClickTutorialData::Steps);
    registry.Component<ClickTutorial>("ClickTutorial")
        .Base<WLExtension::RecyclableObject>()
        .Field("root", &ClickTutorial::root)
        .Field("mask", &ClickTutorial::mask)
        .Field("handAnimator", &ClickTutorial::handAnimator)
        .Field("currentButton", &ClickTutorial::currentButton);
    registry.Component<TutorialHoleController>("TutorialHoleController");
}

}  // namespace parkour
