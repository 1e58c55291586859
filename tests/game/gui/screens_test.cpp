/*
 * Checks that popups close through their buttons, that screens find their canvas and fade in, and
 * that a popup written as content wires itself up. Most tests build their objects in code on the
 * shared fixture; the last one goes through the type registry and a JSON template. Pointer events
 * are handed straight to the components, and frames are run only where a fade, a start or a
 * deferred destruction needs them. Where a component reads its fields on waking, the object is
 * made inactive first and switched on once they are set.
 */
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "audio/register_audio.h"
#include "engine/engine_types.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/type_registry.h"
#include "engine/ui.h"
#include "foundation/register_foundation.h"
#include "gui/audio_toggle.h"
#include "gui/base_gui.h"
#include "gui/gui_hooks.h"
#include "gui/register_gui.h"
#include "gui/toggle_button.h"
#include "gui_test_support.h"

namespace WLExtension::testing {
namespace {

/// A popup whose close is heard, then closes as every popup does.
class CountingPopup : public BasePopupGUI {
public:
    int closes = 0;
    void OnClosed() override {
        // Counted before passing on, as the base call is what destroys the popup. The count also
        // proves that a button reaches the override, not just the base class.
        ++closes;
        BasePopupGUI::OnClosed();
    }
};

// Adds nothing, so the tests see the behaviour of the base class alone.
class TestScreen : public BaseGUI {};
class TestPauseScreen : public BasePauseGUI {};

using Screens = GuiFixture;

TEST_F(Screens, EachCloseButtonDestroysThePopupThroughItsOwnOnClosed) {
    // A press destroys the popup, so each button gets a new one: round 0 presses Ok, round 1
    // Cancel.
    for (int pressed = 0; pressed < 2; ++pressed) {
        engine::GameObject& object = engine.CreateObject("Popup");
        object.SetActive(false);  // fields first, then creation, as content builds it
        engine::GameObject& ok = engine.CreateObject("Ok", &object.GetTransform());
        engine::GameObject& cancel = engine.CreateObject("Cancel", &object.GetTransform());
        auto* popup = object.AddComponent<CountingPopup>();
        // The null entry in the middle must be skipped without ending the wiring, or the Cancel
        // button after it would do nothing.
        popup->closeButtons = {ok.AddComponent<engine::ui::Button>(), nullptr,
                               cancel.AddComponent<engine::ui::Button>()};
        object.SetActive(true);
        // Empties itself when the object is destroyed, so it can be asked after the frame, when
        // the popup pointer can no longer be used.
        const engine::Ref<engine::GameObject> alive(&object);

        (pressed == 0 ? ok : cancel).GetComponent<engine::ui::Button>()->OnPointerClick(Pointer());
        // Checked before the frame runs, while the popup still exists: destruction waits for the
        // frame end.
        EXPECT_EQ(popup->closes, 1) << "button " << pressed;
        engine.RunFrame();
        EXPECT_FALSE(alive) << "button " << pressed << " leaves the popup alive";
    }
}

TEST_F(Screens, APopupWithoutCloseButtonsStaysAndTheBaseScreenRunsItsCloseCallback) {
    engine::GameObject& object = engine.CreateObject("Popup");
    object.AddComponent<CountingPopup>();
    const engine::Ref<engine::GameObject> alive(&object);
    // Gives the popup a second to close by itself, which it must not do without a button press.
    RunSeconds(1.f);
    EXPECT_TRUE(alive);

    auto* screen = engine.CreateObject("Screen").AddComponent<TestScreen>();
    screen->OnClosed();  // no callback: nothing happens
    int closed = 0;
    screen->CloseCallback = [&closed] { ++closed; };
    // Would add 100 if it were ever run, so the final value of 1 proves that only CloseCallback
    // ran, and only once.
    screen->OnClose([&closed] { closed += 100; });  // does not replace the callback
    screen->OnClosed();
    EXPECT_EQ(closed, 1);
}

TEST_F(Screens, HasOpeningPopupStaysFalseWhileScreensAndPopupsAreShown) {
    EXPECT_FALSE(BasePopupGUI::HasOpeningPopup());
    engine.CreateObject("Rate").AddComponent<RateGUI>()->Open();
    auto* pause = engine.CreateObject("Pause").AddComponent<TestPauseScreen>();
    pause->Open();
    engine.RunFrame();
    EXPECT_FALSE(BasePopupGUI::HasOpeningPopup());
    // Opening does not raise this count, so it cannot be used to tell whether a popup is on
    // screen.
    EXPECT_EQ(BasePopupGUI::OpeningCount, 0);
}

TEST_F(Screens, ScreensFindTheirCanvasButPopupsDoNot) {
    engine::GameObject& screenObject = engine.CreateObject("PlayGUIPZ");
    // Added before the screen, so the canvas is already there when the screen wakes on this active
    // object.
    auto* canvas = screenObject.AddComponent<engine::ui::Canvas>();
    auto* anim = screenObject.AddComponent<GUIAnim>();
    auto* screen = screenObject.AddComponent<TestScreen>();
    EXPECT_EQ(screen->MainCanvas(), canvas);
    EXPECT_EQ(screen->GuiName(), "PlayGUIPZ");
    (void)anim;

    engine::GameObject& popupObject = engine.CreateObject("Popup");
    popupObject.AddComponent<engine::ui::Canvas>();
    auto* popup = popupObject.AddComponent<CountingPopup>();
    // The popup has a canvas on the same object too, so the null result comes from popups not
    // looking for one.
    EXPECT_EQ(popup->MainCanvas(), nullptr);
}

TEST_F(Screens, APauseScreenOpensByActivatingItsObjectAndCloseLeavesIt) {
    engine::GameObject& object = engine.CreateObject("Pause");
    auto* pause = object.AddComponent<TestPauseScreen>();
    object.SetActive(false);
    // Called on an inactive object: Open has to switch it on itself, while Close below leaves the
    // active state alone.
    pause->Open();
    EXPECT_TRUE(object.ActiveSelf());
    pause->Close();
    EXPECT_TRUE(object.ActiveSelf());
}

// A screen fades in on real time, also while the game is paused, up to the alpha its group was
// given; its buttons work from the first frame; hidden mid-fade it keeps its group as it was.
TEST_F(Screens, AScreenFadesInToItsGroupsAlphaAndLeavesItAsItWas) {
    engine.SetTimeScale(0.f);  // screens open over a paused game
    engine::GameObject& object = engine.CreateObject("Pause");
    // Keeps the screen from waking until the group has its alpha of 0.8, which the fade takes as
    // its end value.
    object.SetActive(false);
    auto* group = object.AddComponent<engine::ui::CanvasGroup>();
    group->alpha = 0.8f;
    engine::GameObject& resume = engine.CreateObject("Resume", &object.GetTransform());
    auto* button = resume.AddComponent<engine::ui::Button>();
    int clicks = 0;
    button->onClick.Add([&clicks] { ++clicks; });
    auto* pause = object.AddComponent<TestPauseScreen>();

    pause->Open();
    // Already 0 before any frame has run, so the screen does not flash at full alpha first.
    EXPECT_FLOAT_EQ(group->alpha, 0.f);
    EXPECT_TRUE(engine::ui::GroupsAllowInteraction(resume));
    // Clicked at alpha 0 to show that an invisible group still lets its buttons work.
    button->OnPointerClick(Pointer());
    EXPECT_EQ(clicks, 1) << "the fade does not hold the screen's buttons";
    RunSeconds(BaseGUI::kFadeInSeconds / 2);
    // The wide bounds ask only that the fade is under way at half time, without fixing its curve.
    EXPECT_GT(group->alpha, 0.05f);
    EXPECT_LT(group->alpha, 0.75f);
    // Together with the half above this is one and a half fade lengths, so the fade has surely
    // ended.
    RunSeconds(BaseGUI::kFadeInSeconds);
    EXPECT_FLOAT_EQ(group->alpha, 0.8f);

    // Hidden halfway into its next fade: the group is left at its own alpha.
    object.SetActive(false);
    pause->Open();
    RunSeconds(BaseGUI::kFadeInSeconds / 2);
    // At this point the alpha is partway between 0 and 0.8. Hiding must put 0.8 back, or the
    // half-faded value would remain as the group's own.
    object.SetActive(false);
    EXPECT_FLOAT_EQ(group->alpha, 0.8f);
    // Lets time pass after hiding, so a fade still running in the background would show as a
    // changed alpha.
    RunSeconds(1.f);
    EXPECT_FLOAT_EQ(group->alpha, 0.8f);
}

// A screen without a group of its own gets one for the fade, which ends fully shown.
TEST_F(Screens, AScreenWithoutAGroupFadesThroughOneOfItsOwn) {
    engine::GameObject& object = engine.CreateObject("PlayGUIPZ");
    object.AddComponent<engine::ui::Canvas>();
    // The object is active, so the screen wakes here and has its group, at alpha 0, by the next
    // line.
    object.AddComponent<TestScreen>();
    auto* group = object.GetComponent<engine::ui::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->alpha, 0.f);
    // The extra 0.05 s is three frames, enough to cover rounding at the end of the fade.
    RunSeconds(BaseGUI::kFadeInSeconds + 0.05f);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
}

// Content: a settings popup with a close button and a music switch, built through the
// registered types.
struct ScreensFromContent : ::testing::Test {
    // Registers the types in its constructor, so the registry is already filled when the resources
    // member below is built from it.
    struct FilledRegistry {
        engine::TypeRegistry types;
        FilledRegistry() {
            engine::RegisterEngineTypes(types);
            RegisterFoundationTypes(types);
            RegisterAudioTypes(types);
            RegisterGuiTypes(types);
        }
    };
    // Declared before the engine, which tears its objects down first.
    engine::MemorySettings settings;
    FilledRegistry registry;
    engine::Resources resources{PARKOUR_CONTENT_DIR, registry.types};
    engine::Engine engine;

    ScreensFromContent() {
        // The engine is only lent these objects; they are members of the fixture and declared
        // before it, so they outlive it.
        engine.Provide<engine::Resources>(&resources);
        engine.Provide<engine::SettingsStore>(&settings);
        engine.AddSubsystem<engine::tween::TweenManager>(engine);
    }
};

TEST_F(ScreensFromContent, AnAuthoredPopupWiresItsCloseButtonAndItsMusicSwitch) {
    // The references name ids of children that appear later in the text, or the object itself. The
    // id "music" fills both an image and a text field, so the field decides which component is
    // meant.
    const auto popupTemplate =
        std::make_shared<engine::Template>("test/SoundPopup", nlohmann::json::parse(R"({
      "name": "SoundPopup",
      "components": [{"type": "Canvas"}, {"type": "RateGUI", "closeButtons": [{"ref": "close"}]}],
      "children": [
        {"name": "Close", "id": "close", "components": [{"type": "Button"}]},
        {"name": "Music", "id": "music", "components": [
          {"type": "Image"}, {"type": "Text"},
          {"type": "ButtonScale", "zoomInScale": 1.5},
          {"type": "ToggleButton", "configs": [{
            "MainImage": {"ref": "music"}, "SetNativeSize": true,
            "DisableSprite": "Icons/MusicOff", "ActiveSprite": "Icons/MusicOn",
            "TitleText": {"ref": "music"}, "DisableTitle": "OFF", "ActiveTitle": "ON"}]},
          {"type": "AudioToggle", "mixerType": "BgMusic"}]}
      ]})"));
    // Stored before the popup is made, because the switch reads it when it starts; a mute of 1
    // shows as switched off.
    settings.SetInt("mute_BgMusic", 1);
    engine::GameObject* popup = resources.Instantiate(*popupTemplate);
    ASSERT_NE(popup, nullptr);
    const engine::Ref<engine::GameObject> alive(popup);
    // Lets the new components start, which is when the stored mute reaches the switch.
    engine.RunFrame();

    engine::GameObject& music = popup->GetTransform().Find("Music")->GetGameObject();
    auto* toggle = music.GetComponent<ToggleButton>();
    ASSERT_NE(toggle, nullptr);
    ASSERT_NE(music.GetComponent<AudioToggle>(), nullptr);
    EXPECT_FALSE(toggle->isActive) << "the stored mute is the start state";
    EXPECT_EQ(music.GetComponent<engine::ui::Text>()->text, "OFF");
    EXPECT_EQ(music.GetComponent<engine::ui::Image>()->sprite, "Icons/MusicOff");

    auto* scale = music.GetComponent<ButtonScale>();
    // Down, up and click follow the order of a real press. They go to ButtonScale only, yet the
    // switch flips, so the click is passed on to ToggleButton and from there to the stored
    // setting.
    scale->OnPointerDown(Pointer());
    scale->OnPointerUp(Pointer());
    scale->OnPointerClick(Pointer());
    EXPECT_TRUE(toggle->isActive);
    EXPECT_EQ(music.GetComponent<engine::ui::Text>()->text, "ON");
    EXPECT_EQ(music.GetComponent<engine::ui::Image>()->sprite, "Icons/MusicOn");
    // The default of -1 tells a missing key from a stored 0: switching the music on writes 0 and
    // does not just drop the entry.
    EXPECT_EQ(settings.GetInt("mute_BgMusic", -1), 0);

    popup->GetTransform()
        .Find("Close")
        ->GetGameObject()
        .GetComponent<engine::ui::Button>()
        ->OnPointerClick(Pointer());
    // The close button was found through its reference in the template; the popup it destroys is
    // gone after this frame.
    engine.RunFrame();
    EXPECT_FALSE(alive);
}

}  // namespace
}  // namespace WLExtension::testing
