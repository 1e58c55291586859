/*
 * Checks the press animation of ButtonScale, the flipping of ToggleButton and the start state of
 * VibrateToggler. Time moves only when the tests step frames, so a tween is watched by running a
 * short span and reading the scale. A ToggleButton takes its clicks from a ButtonScale on the same
 * object, refreshes its icon and title, then tells its own listeners and after them the class-wide
 * ones. Those class-wide lists outlive a fixture, so a test that adds to one removes its listener
 * again.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui.h"
#include "gui/button_scale.h"
#include "gui/setting_toggle.h"
#include "gui/toggle_button.h"
#include "gui_test_support.h"

namespace WLExtension::testing {
namespace {

struct ButtonScaleTest : GuiFixture {
    engine::GameObject& object = engine.CreateObject("PlayButton");
    ButtonScale* button = object.AddComponent<ButtonScale>();

    /// The largest x scale seen over `seconds`.
    float LargestScaleOver(float seconds) {
        float largest = object.GetTransform().LocalScale().x;
        // Looks at every frame, because a button that grew and shrank back within the span would
        // look unchanged at its end. 0.3 s is 18 frames.
        for (int frame = 0; frame < static_cast<int>(seconds * kFramesPerSecond); ++frame) {
            engine.RunFrame();
            largest = std::max(largest, object.GetTransform().LocalScale().x);
        }
        return largest;
    }
};

TEST_F(ButtonScaleTest, GrowsWhilePressedAndShrinksBackOnRelease) {
    button->OnPointerDown(Pointer());
    EXPECT_TRUE(button->isPressed);
    EXPECT_TRUE(button->IsPressed()) << "the engine button's own handling ran";
    // Three frames, which lands inside the growth; the six that follow bring the total to 0.15 s,
    // when the scale must have reached 1.2.
    RunSeconds(0.05f);
    const float halfway = object.GetTransform().LocalScale().x;
    EXPECT_GT(halfway, 1.f);
    EXPECT_LT(halfway, 1.2f);
    RunSeconds(0.1f);
    ExpectNear(object.GetTransform().LocalScale(), glm::vec3(1.2f));

    button->OnPointerUp(Pointer());
    EXPECT_FALSE(button->isPressed);
    EXPECT_FALSE(button->IsPressed());
    RunSeconds(0.15f);
    ExpectNear(object.GetTransform().LocalScale(), glm::vec3(1.f));
}

TEST_F(ButtonScaleTest, AReleaseDuringTheGrowEndsAtOne) {
    button->OnPointerDown(Pointer());
    RunSeconds(0.05f);
    // The growth is still under way here. If its tween kept running beside the shrinking one, the
    // scale might not settle at 1.
    button->OnPointerUp(Pointer());
    RunSeconds(0.2f);
    ExpectNear(object.GetTransform().LocalScale(), glm::vec3(1.f));
}

TEST_F(ButtonScaleTest, APressThatTheDownCallbackClearsTweensBackToOne) {
    object.GetTransform().SetLocalScale(glm::vec3(1.3f));  // left large by an earlier press
    int calls = 0;
    button->OnPointerDownCallback.Add([&] {
        ++calls;
        EXPECT_TRUE(button->isPressed) << "set before the callback runs";
        // The button looks at this flag again after its callbacks, so clearing it here cancels the
        // growth and sends the scale back to 1.
        button->isPressed = false;
    });
    button->OnPointerDown(Pointer());
    EXPECT_EQ(calls, 1);
    RunSeconds(0.2f);
    ExpectNear(object.GetTransform().LocalScale(), glm::vec3(1.f));

    object.GetTransform().SetLocalScale(glm::vec3(1.f));
    // The callback is still registered and clears this press as well. Starting from exactly 1, any
    // growth at all would push the largest scale above the limit.
    button->OnPointerDown(Pointer());
    EXPECT_LE(LargestScaleOver(0.3f), 1.f) << "a cleared press never grows";
}

TEST_F(ButtonScaleTest, AClickRunsTheButtonsClickThenNamesTheButtonToListeners) {
    std::vector<std::string> order;
    button->onClick.Add([&] { order.push_back("click"); });
    // This list is shared by all ButtonScales and the listener refers to a local vector, so it
    // must be removed before the test returns or a later click would write to a dead object.
    const engine::ListenerId id = ButtonScale::OnClickButtonCallback.Add(
        [&](const std::string& name) { order.push_back("named " + name); });
    button->OnPointerClick(Pointer());
    ButtonScale::OnClickButtonCallback.Remove(id);
    EXPECT_EQ(order, (std::vector<std::string>{"click", "named PlayButton"}));
}

TEST_F(ButtonScaleTest, DeactivationClearsThePressAndLeavesTheScale) {
    button->OnPointerDown(Pointer());
    // Lets the growth finish, so that the scale of 1.2 below shows that switching the object off
    // does not reset it.
    RunSeconds(0.2f);
    object.SetActive(false);
    EXPECT_FALSE(button->isPressed);
    ExpectNear(object.GetTransform().LocalScale(), glm::vec3(1.2f));
}

struct ToggleTest : GuiFixture {
    engine::GameObject& object = engine.CreateObject("Vibrate");
    engine::GameObject& iconObject = engine.CreateObject("Icon", &object.GetTransform());
    engine::ui::Image* icon = iconObject.AddComponent<engine::ui::Image>();
    engine::ui::Text* title = iconObject.AddComponent<engine::ui::Text>();

    // The tests put their button on the object before calling this, so the toggle can find it
    // there. The looks are assigned after the component is added and become visible with the first
    // frame or a SetUp.
    ToggleButton* AddToggle() {
        auto* toggle = object.AddComponent<ToggleButton>();
        ToggleConfigs look;
        look.MainImage = icon;
        look.DisableSprite = "Icons/Off";
        look.ActiveSprite = "Icons/On";
        look.TitleText = title;
        look.DisableTitle = "OFF";
        look.ActiveTitle = "ON";
        toggle->configs = {ToggleConfigs{}, look};  // an empty part is passed over
        return toggle;
    }
};

TEST_F(ToggleTest, WithoutAScalingButtonItNeverChangesByItselfButSetUpChangesIt) {
    // A plain engine button is not a ButtonScale, so the toggle does not take it and its clicks go
    // unheard.
    auto* plain = object.AddComponent<engine::ui::Button>();
    ToggleButton* toggle = AddToggle();
    int toggled = 0;
    toggle->OnToggle.Add([&](bool) { ++toggled; });
    engine.RunFrame();
    EXPECT_EQ(toggle->button.Get(), nullptr);
    EXPECT_EQ(title->text, "OFF") << "the first frame refreshes the look";

    plain->OnPointerDown(Pointer());
    plain->OnPointerUp(Pointer());
    plain->OnPointerClick(Pointer());
    // Half a second of frames would also reveal a flip that came late.
    RunSeconds(0.5f);
    EXPECT_FALSE(toggle->isActive);
    EXPECT_EQ(toggled, 0);

    // Sets state and look without telling listeners, so code that applies a stored state this way
    // does not set off a change of its own.
    toggle->SetUp(true);
    EXPECT_TRUE(toggle->isActive);
    EXPECT_EQ(icon->sprite, "Icons/On");
    EXPECT_EQ(title->text, "ON");
    EXPECT_EQ(toggled, 0) << "SetUp runs no callbacks";
}

TEST_F(ToggleTest, AClickOfItsScalingButtonFlipsItRefreshesItThenTellsTheListeners) {
    auto* scale = object.AddComponent<ButtonScale>();
    ToggleButton* toggle = AddToggle();
    engine.RunFrame();
    EXPECT_EQ(toggle->button.Get(), scale);

    std::vector<std::string> heard;
    // Records the title as it stands during the call: "own on ON" proves that the look was
    // refreshed before the listeners heard of the flip.
    toggle->OnToggle.Add([&](bool on) {
        heard.push_back(std::string("own ") + (on ? "on" : "off") + " " + title->text);
    });
    const engine::ListenerId id = ToggleButton::OnToggleCallback.Add(
        [&](const std::string& name, bool on) { heard.push_back(name + (on ? " on" : " off")); });
    // The click alone flips the toggle; no down or up is needed.
    scale->OnPointerClick(Pointer());
    scale->OnPointerClick(Pointer());
    ToggleButton::OnToggleCallback.Remove(id);
    EXPECT_EQ(heard,
              (std::vector<std::string>{"own on ON", "Vibrate on", "own off OFF", "Vibrate off"}));
    EXPECT_EQ(icon->sprite, "Icons/Off");
}

TEST_F(ToggleTest, TheVibrationSettingStartsOffAndAFlipChangesNothingElse) {
    auto* scale = object.AddComponent<ButtonScale>();
    ToggleButton* toggle = AddToggle();
    toggle->isActive = true;  // as authored; the setting decides
    // No frame runs between adding the setting and the checks, so it finds the toggle, switches it
    // off and refreshes the title as soon as it is added.
    auto* setting = object.AddComponent<VibrateToggler>();
    EXPECT_EQ(setting->toggle.Get(), toggle);
    EXPECT_FALSE(toggle->isActive);
    EXPECT_EQ(title->text, "OFF");
    engine.RunFrame();
    scale->OnPointerClick(Pointer());
    EXPECT_TRUE(toggle->isActive);
}

}  // namespace
}  // namespace WLExtension::testing
