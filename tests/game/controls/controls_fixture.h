#pragma once
// A play screen in a headless engine with a screen, the layout, the event system and input:
// the look panel over the right of the screen (with its hint as first child), the
// joystick's area on the left with a 200-unit joystick in it, and helpers that feed touches.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/vec2.hpp>

#include "controls/joystick_host.h"
#include "controls/touch_panel.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "engine/ui.h"

namespace parkour::testing {

struct ControlsTest : ::testing::Test {
    engine::Engine engine;
    engine::input::Input& input = engine.AddSubsystem<engine::input::Input>();
    engine::ui::EventSystem* events = nullptr;
    engine::GameObject* canvas = nullptr;
    std::vector<glm::vec2> looks;  // every report of the look panel

    ControlsTest() {
        engine.Provide(std::make_unique<engine::Screen>());
        engine.AddSubsystem<engine::ui::LayoutSystem>(engine);
        events = &engine.AddSubsystem<engine::ui::EventSystem>(engine);
        canvas = &engine.CreateObject("PlayGUIPZ");
        canvas->AddComponent<engine::ui::Canvas>();
        UITouchPanelPZ::OnChangeInput.Add([this](glm::vec2 delta) { looks.push_back(delta); });
        engine::ui::Joystick::input = glm::vec2(0.f);
    }
    ~ControlsTest() override {
        UITouchPanelPZ::OnChangeInput.Clear();
        ControlPositionJoyStick::OnChangeMoveInput.Clear();
        ControlPositionJoyStick::OnStartTouch.Clear();
        engine::ui::Joystick::input = glm::vec2(0.f);
    }

    /// An element stretched over the part of its parent between the anchors.
    engine::GameObject& Stretched(const std::string& name, engine::GameObject& parent,
                                  glm::vec2 anchorMin, glm::vec2 anchorMax, bool takesPointers) {
        engine::GameObject& object = engine.CreateObject(name, &parent.GetTransform());
        auto& rect = engine::ui::RectTransform::Of(object);
        rect.SetAnchorMin(anchorMin);
        rect.SetAnchorMax(anchorMax);
        rect.SetSizeDelta({0.f, 0.f});
        object.AddComponent<engine::ui::Image>()->raycastTarget = takesPointers;
        return object;
    }

    /// The look panel over the right 60% of the screen, with its hint.
    UITouchPanelPZ& MakePanel() {
        engine::GameObject& object = Stretched("LookPanel", *canvas, {0.4f, 0.f}, {1.f, 1.f}, true);
        Stretched("Hint", object, {0.4f, 0.4f}, {0.6f, 0.6f}, false);
        auto* panel = object.AddComponent<UITouchPanelPZ>();
        engine.RunFrame();
        return *panel;
    }

    /// The joystick's area over the left 40%, hosting a joystick of 200 units (a radius of
    /// 100 pixels on the default screen) whose graphics take no pointers.
    ControlPositionJoyStick& MakeHost(bool disableWhenNotUse = true) {
        engine::GameObject& area =
            Stretched("JoystickArea", *canvas, {0.f, 0.f}, {0.4f, 1.f}, true);
        area.SetActive(false);  // fields first, as content sets them
        engine::GameObject& stick = engine.CreateObject("Joystick", &area.GetTransform());
        engine::ui::RectTransform::Of(stick).SetSizeDelta({200.f, 200.f});
        joystick = stick.AddComponent<engine::ui::Joystick>();
        engine::GameObject& ring = Stretched("Background", stick, {0.f, 0.f}, {1.f, 1.f}, false);
        engine::GameObject& knob = engine.CreateObject("Handle", &ring.GetTransform());
        engine::ui::RectTransform::Of(knob).SetSizeDelta({80.f, 80.f});
        joystick->background = &engine::ui::RectTransform::Of(ring);
        joystick->handle = &engine::ui::RectTransform::Of(knob);
        hint = &engine.CreateObject("Hint", &area.GetTransform());
        auto* host = area.AddComponent<ControlPositionJoyStick>();
        host->_mJoyStick = joystick;
        host->disableWhenNotUse = disableWhenNotUse;
        host->tutorial = hint;
        area.SetActive(true);
        engine.RunFrame();
        return *host;
    }

    void Touch(int finger, engine::input::TouchPhase phase, glm::vec2 position) {
        input.QueueTouch(finger, phase, position);
        engine.RunFrame();
    }
    /// Where the joystick's centre is on the screen now.
    glm::vec2 JoystickCentre() const { return joystick->ScreenPointFor({0.f, 0.f}); }
    bool JoystickShown() const { return joystick->GetGameObject().ActiveSelf(); }

    engine::ui::Joystick* joystick = nullptr;
    engine::GameObject* hint = nullptr;
};

inline void ExpectNear(glm::vec2 actual, glm::vec2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "y " << actual.y << " vs " << expected.y;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "x " << actual.x << " vs " << expected.x;
}

}  // namespace parkour::testing
