#pragma once
/// Control pieces the game declares for content but gives no behaviour: the button input
/// manager and its buttons, the jump icon, the custom dynamic joystick, the click tutorial and
/// its data, and the tutorial hole.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/asset.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "foundation/recyclable_object.h"
#include "foundation/singleton.h"
#include "gui/button_scale.h"

namespace parkour {

/// One on-screen button's state as the input manager would keep it.
struct InputData {
    bool IsPressing = false;
    bool IsPressUp = false;
    bool IsPressDown = false;
};

/// Would gather the on-screen buttons' states; nothing feeds it.
class InputManagerPZ : public WLExtension::Singleton<InputManagerPZ> {
public:
    bool IsPressingUp = false;
    bool IsPressingDown = false;
    bool IsPressedJump = false;
    bool IsPressedAttack = false;
    /// Button states by button ID; nothing fills it.
    std::map<std::string, InputData> inputDatas;

    /// False for every button.
    bool IsPressing(const std::string& /*id*/) const { return false; }
    /// Nothing, for every button.
    const InputData* GetInputData(const std::string& /*id*/) const { return nullptr; }
};

/// A scaling button that would report to the input manager under its `ID`; reports nothing.
class InputButtonPZ : public WLExtension::ButtonScale {
public:
    std::string ID;
};

/// An icon that would fly to the jump button when a jump is collected; flies nowhere.
class JumpIcon : public WLExtension::RecyclableObject {
public:
    engine::Ref<engine::ui::Image> iconImage;
    /// Seconds.
    float timeCollect = 0.5f;
};

/// A joystick variant whose set-up, press, lift and input shaping do nothing: a finger's
/// drags still set the input, unshaped.
class CustomDynamicJoystick : public engine::ui::Joystick {
public:
    /// Pixels a finger would have to travel before the joystick followed it; read by nothing.
    float MoveThreshold() const { return moveThreshold; }
    void SetMoveThreshold(float threshold) { moveThreshold = threshold; }

    void Start() override {}
    void OnPointerDown(const engine::PointerEventData& /*eventData*/) override {}
    void OnPointerUp(const engine::PointerEventData& /*eventData*/) override {}

protected:
    void HandleInput() override {}

private:
    float moveThreshold = 1.f;
};

/// Where a click tutorial's hole would sit over a button.
struct ClickTutorialData {
    glm::vec2 anchoredPosition{0.f};
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 size{0.f};
};

/// The steps of a click tutorial.
class ListClickTutorialData : public engine::Asset {
public:
    std::vector<ClickTutorialData> Steps;
};

/// An overlay that would point at a button until it is clicked; shows nothing.
class ClickTutorial : public WLExtension::RecyclableObject {
public:
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::ui::RectTransform> mask;
    /// The hand's animation.
    engine::Ref<engine::Component> handAnimator;
    std::function<void()> finishCallback;
    engine::Ref<engine::ui::Button> currentButton;

    /// Does nothing.
    void Show(engine::ui::Button* /*button*/, std::function<void()> /*finish*/) {}
    /// Does nothing.
    void FinishTutorial() {}
};

/// An interface element that never catches a touch (its location test answers false
/// everywhere).
class TutorialHoleController : public engine::Component {
public:
    /// Read by nothing.
    static inline bool IsInTutorialZone = false;

    /// False everywhere.
    bool IsRaycastLocationValid(glm::vec2 /*screenPoint*/) const { return false; }
};

}  // namespace parkour
