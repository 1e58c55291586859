/*
 * Opens the game's screens from its content, presses their buttons and checks what they show,
 * store and ask of the ads. Skin progress and the sound switches live in the settings store, so
 * one screen's result reaches the next through it, and a test prepares a state by writing keys
 * before it opens a screen. A closed screen is gone after the next frame, so tests run one before
 * they look for what is left. The clock and result texts are also checked as plain functions,
 * without an engine.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content_fixture.h"
#include "data/skin_data.h"
#include "foundation/resources.h"
#include "gui/screen_loader.h"
#include "rooms/checkpoint.h"
#include "screens/checkpoint_gui.h"
#include "screens/play_gui.h"
#include "screens/results_gui.h"
#include "screens/save_game_gui.h"
#include "screens/time_display.h"
#include "shop/skin_shop.h"

namespace parkour::testing {
namespace {

// ---- The checkpoint screen ----------------------------------------------------------------
// The content's skins, in file order: skin_01 (owned and unlocked from the start), skin_02
// (a total of 1), skin_03 (2), skin_04 (3), skin_05 (4), skin_06 (5).

struct CheckpointScreen : ContentTest {
    // Opens the screen by the path the checkpoint itself holds. Null means the screen or its
    // component is missing, so callers assert on it before use.
    CheckPointGUIPZ* Open() {
        engine::GameObject* object = WLExtension::OpenScreen(engine, CheckPointPZ::kScreenPath);
        EXPECT_NE(object, nullptr);
        return object ? object->GetComponent<CheckPointGUIPZ>() : nullptr;
    }
    static engine::GameObject& GetSkinButton(CheckPointGUIPZ& screen) {
        return screen.getSkinButton->GetGameObject();
    }
};

TEST_F(CheckpointScreen, EachOpeningStepsTheFirstLockedSkinAndTheLastStepUnlocksIt) {
    struct Step {
        const char* skin;
        const char* text;
        float fill;
        bool getSkinShown;
    };
    // Each row is one opening. A screen adds one step to the first locked skin, so skin_02 with
    // its total of 1 is done at once, skin_03 takes two openings, and the fourth goes on to
    // skin_04 with 1 of 3, a third of the bar.
    const Step steps[] = {
        {"skin_02", "1 / 1", 1.f, false},  // a total of 1: unlocked by the first screen
        {"skin_03", "1 / 2", 0.5f, true},
        {"skin_03", "2 / 2", 1.f, false},
        {"skin_04", "1 / 3", 1.f / 3.f, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.text);
        CheckPointGUIPZ* screen = Open();
        ASSERT_NE(screen, nullptr);
        ASSERT_NE(screen->nextSkin, nullptr);
        EXPECT_EQ(screen->nextSkin->ID, step.skin);
        EXPECT_EQ(screen->skinProgressText->text, step.text);
        EXPECT_FLOAT_EQ(screen->skinProgressImage->FillAmount(), step.fill);
        EXPECT_EQ(GetSkinButton(*screen).ActiveSelf(), step.getSkinShown);
        // The button's own flag matters only while its object is active, so the two are checked
        // together: shown and pressable at once must not happen.
        EXPECT_FALSE(screen->getSkinButton->interactable && step.getSkinShown)
            << "the get-skin button is only shown while it cannot be pressed";
        EXPECT_EQ(screen->nextSkin->IsUnlocked(), !step.getSkinShown);
        EXPECT_TRUE(screen->skinGroup->ActiveSelf());
        EXPECT_FALSE(screen->noSkinGroup->ActiveSelf());
        EXPECT_EQ(screen->skinImages[0]->sprite, screen->nextSkin->Avatar);
        ASSERT_NE(screen->preview->Model(), nullptr) << "the skin's runner itself is shown";
        // Each skin's avatar is named after its runner: "Icons/Skins/Red" is "Runner Red"'s.
        EXPECT_EQ("Icons/Skins/" + screen->preview->Model()->Name().substr(7),
                  screen->nextSkin->Avatar);
        EXPECT_TRUE(screen->nextButton->Click());
        // The pressed screen is destroyed by this frame; without it the next pass would open over
        // the old one.
        engine.RunFrame();
    }
    EXPECT_EQ(engine.FindObjectOfType<CheckPointGUIPZ>(), nullptr) << "next destroys each";
    // The default of -1 tells a missing key from stored progress. The 2 is skin_03's full total,
    // kept after its screen is gone.
    EXPECT_EQ(settings.GetInt("SkinProgress_skin_03", -1), 2);
}

TEST_F(CheckpointScreen, ASkinOwnedByDefaultButLockedIsSkipped) {
    // Written before the screen opens. The first skin is then locked but still owned, so it must
    // be passed over for skin_02 and get no progress key of its own.
    settings.SetInt("skin_01_UNLOCKED", 0);
    CheckPointGUIPZ* screen = Open();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->nextSkin, nullptr);
    EXPECT_EQ(screen->nextSkin->ID, "skin_02");
    EXPECT_FALSE(settings.HasKey("SkinProgress_skin_01"));
}

TEST_F(CheckpointScreen, WithEverySkinUnlockedItShowsItsNoSkinGroup) {
    // Writes skin_01_UNLOCKED to skin_06_UNLOCKED, which covers the content's six skins and leaves
    // none to step.
    for (int i = 1; i <= 6; ++i) settings.SetInt("skin_0" + std::to_string(i) + "_UNLOCKED", 1);
    CheckPointGUIPZ* screen = Open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->nextSkin, nullptr);
    EXPECT_FALSE(screen->skinGroup->ActiveSelf());
    EXPECT_TRUE(screen->noSkinGroup->ActiveSelf());
    EXPECT_EQ(screen->skinProgressText->text, "0 / 0") << "left as authored";
}

TEST_F(CheckpointScreen, OpeningTwiceWiresItsButtonsOnce) {
    CheckPointGUIPZ* screen = Open();
    ASSERT_NE(screen, nullptr);
    // A second Open on the same screen must not add a second listener, or one press would run the
    // next action twice.
    screen->Open();
    EXPECT_EQ(screen->nextButton->onClick.ListenerCount(), 1u);
}

// Each screen of the run closes the ones it replaces: a newer checkpoint screen the older,
// the revive offer every popup; a checkpoint screen due under the offer counts its step and
// closes at once.
TEST_F(CheckpointScreen, NewerScreensOfTheRunCloseTheOnesBeneath) {
    // Lists the popups found at the moment of the call. It is used right after an opening, with no
    // frame between, to show that the older screens leave the list at once.
    const auto shown = [this] {
        std::vector<std::string> names;
        for (auto* popup : engine.FindObjectsOfType<WLExtension::BasePopupGUI>())
            names.push_back(popup->GetGameObject().Name());
        return names;
    };
    ASSERT_NE(Open(), nullptr);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(shown(), std::vector<std::string>{"CheckPointGUIPZ"});
    // Made with InstantiateResource and not through OpenScreen, so the checkpoint screen stays
    // open beside it and two popups are listed.
    ASSERT_NE(WLExtension::InstantiateResource(engine, "gui/SettingGUIPZ"), nullptr);
    engine.RunFrame();
    EXPECT_EQ(shown().size(), 2u) << "the settings are the player's own popup";

    ASSERT_NE(WLExtension::OpenScreen(engine, "gui/ReviveGUIPZ"), nullptr);
    EXPECT_EQ(shown(), std::vector<std::string>{"ReviveGUIPZ"});
    engine.RunFrame();
    EXPECT_TRUE(engine.FindObjectsOfType<CheckPointGUIPZ>(true).empty()) << "destroyed";

    // The third opening in this test: the first filled skin_02 with 1 of 1, the second brought
    // skin_03 to 1 of 2, and this one makes it 2 of 2 although the revive offer stays on top. The
    // screen is read before another frame runs.
    CheckPointGUIPZ* late = Open();
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->nextSkin->ID, "skin_03") << "the first two screens unlocked skin_02";
    EXPECT_EQ(settings.GetInt("SkinProgress_skin_03", -1), 2) << "its step still counts";
    EXPECT_EQ(shown(), std::vector<std::string>{"ReviveGUIPZ"});
}

// ---- The play screen and the settings popup -----------------------------------------------

struct PlayScreen : ContentTest {
    engine::GameObject* play = nullptr;

    PlayScreen() {
        play = WLExtension::InstantiateResource(engine, "gui/PlayGUIPZ");
        // The screen's appearing needs this frame; the ad calls it makes are what the first test
        // compares.
        engine.RunFrame();
    }
    bool Click(const std::string& path) { return At<engine::ui::Button>(*play, path)->Click(); }
};

TEST_F(PlayScreen, AppearingShowsABannerAndAnInterstitialAndItsButtonsOpenTheirScreens) {
    ASSERT_NE(play, nullptr);
    // Compares the whole list, so the order and the absence of further calls are checked as well.
    // The interstitials then count up from this one: 2 after the pause button, 3 after the shop
    // button.
    EXPECT_EQ(ads.Calls(),
              (std::vector<std::string>{"Ads: banner bottom smart", "Ads: interstitial"}));

    ASSERT_TRUE(Click("PauseButton"));
    auto* settingsPopup = engine.FindObjectOfType<SettingGUIPZ>();
    ASSERT_NE(settingsPopup, nullptr);
    EXPECT_EQ(AdCalls("Ads: interstitial"), 2);

    ASSERT_TRUE(Click("ShopButton"));
    auto* skins = engine.FindObjectOfType<SkinGUIPZ>();
    ASSERT_NE(skins, nullptr);
    EXPECT_EQ(skins->list->usingItems.size(), 6u) << "the skin screen was opened";
    EXPECT_EQ(AdCalls("Ads: interstitial"), 3);

    EXPECT_TRUE(Click("CrouchButton")) << "without a player nothing happens";
    EXPECT_EQ(At<engine::ui::Text>(*play, "PlayTime")->text, "00:00");
}

TEST_F(PlayScreen, EverySettingsPopupStartsInThirdPersonSoItsFirstCameraPressSelectsFirstPerson) {
    // Two passes, because the first popup is left in first person: the second must start in third
    // person again and not take over that choice.
    for (int popup = 0; popup < 2; ++popup) {
        SCOPED_TRACE(popup);
        ASSERT_TRUE(Click("PauseButton"));
        engine.RunFrame();
        std::vector<SettingGUIPZ*> popups = engine.FindObjectsOfType<SettingGUIPZ>();
        ASSERT_EQ(popups.size(), 1u);
        SettingGUIPZ& settingsPopup = *popups[0];
        EXPECT_TRUE(settingsPopup.isTPS);
        ASSERT_TRUE(settingsPopup.cameraButton->Click());
        EXPECT_FALSE(settingsPopup.isTPS) << "first person";
        ASSERT_TRUE(settingsPopup.cameraButton->Click());
        // The third press in a row: first person, third person, first person again.
        ASSERT_TRUE(settingsPopup.cameraButton->Click());
        EXPECT_FALSE(settingsPopup.isTPS);
        EXPECT_TRUE(settingsPopup.restartGameButton->Click()) << "no gameplay manager: nothing";
        ASSERT_TRUE(
            At<engine::ui::Button>(settingsPopup.GetGameObject(), "Panel/CloseButton")->Click());
        // Lets the closed popup go, so that the next pass finds exactly one and the check after
        // the loop finds none.
        engine.RunFrame();
    }
    EXPECT_EQ(engine.FindObjectOfType<SettingGUIPZ>(), nullptr);
}

TEST_F(PlayScreen, TheSettingsPopupSwitchesTheMusicAndKeepsItForTheNextGame) {
    ASSERT_TRUE(Click("PauseButton"));
    engine.RunFrame();
    auto* popup = engine.FindObjectOfType<SettingGUIPZ>();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(At<engine::ui::Button>(popup->GetGameObject(), "Panel/MusicToggle")->Click());
    // The default of -1 differs from both 0 and 1, so the check fails if the switch stored
    // nothing.
    EXPECT_EQ(settings.GetInt("mute_BgMusic", -1), 1);
    ASSERT_TRUE(At<engine::ui::Button>(popup->GetGameObject(), "Panel/SoundToggle")->Click());
    EXPECT_EQ(settings.GetInt("mute_SFX", -1), 1);
}

// ---- The clock ----------------------------------------------------------------------------

TEST(TimeDisplay, ShowsWholeMinutesAndSecondsWithTwoDigitsAtLeast) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Seconds are cut and not rounded, so 59.99 stays 00:59. Minutes grow past two digits, 6000 s
    // being 100:00, and a negative time or one that is not a number shows as zero.
    for (const Case c :
         {Case{0.f, "00:00"}, Case{59.99f, "00:59"}, Case{65.4f, "01:05"}, Case{5999.f, "99:59"},
          Case{6000.f, "100:00"}, Case{-3.f, "00:00"}, Case{std::nanf(""), "00:00"}}) {
        EXPECT_EQ(TimeDisplayPZ::Format(c.seconds), c.text) << c.seconds;
    }
}

TEST(ResultsScreen, ShowsPlacesAsOrdinalsAndTimesToTheHundredth) {
    struct Case {
        int place;
        const char* text;
    };
    // Endings follow the last digit, as in 21st and 102nd, except where the last two digits are
    // 11, 12 or 13: 111 is 111th.
    for (const Case c : {Case{1, "1st"}, Case{2, "2nd"}, Case{3, "3rd"}, Case{4, "4th"},
                         Case{11, "11th"}, Case{12, "12th"}, Case{13, "13th"}, Case{21, "21st"},
                         Case{102, "102nd"}, Case{111, "111th"}})
        EXPECT_EQ(ResultsGUIPZ::Ordinal(c.place), c.text);
    struct Time {
        float seconds;
        const char* text;
    };
    // Unlike the clock, this rounds to the nearest hundredth, and the carry must reach the
    // minutes: 59.996 becomes 01:00.00 and not 00:60.00.
    for (const Time t : {Time{0.f, "00:00.00"}, Time{24.8f, "00:24.80"}, Time{59.996f, "01:00.00"},
                         Time{65.43f, "01:05.43"}, Time{6000.f, "100:00.00"},
                         Time{-1.f, "00:00.00"}, Time{std::nanf(""), "00:00.00"}})
        EXPECT_EQ(ResultsGUIPZ::FormatTime(t.seconds), t.text) << t.seconds;
}

TEST_F(ContentTest, TheClockCountsGameTimeFromItsFirstFrameAndStopsAndResets) {
    auto& object = engine.CreateObject("Clock");
    // Kept inactive while its fields are set, so the clock starts with them in place. The stopped
    // state and the 30 s are there to be overridden by the first frame.
    object.SetActive(false);
    auto* label = object.AddComponent<engine::ui::Text>();
    auto* clock = object.AddComponent<TimeDisplayPZ>();
    clock->timeText = label;
    clock->isRunning = false;
    clock->currentTime = 30.f;
    object.SetActive(true);
    engine.RunFrame();
    EXPECT_TRUE(clock->isRunning) << "the first frame starts it from 0";
    // 65.4 s are 3924 frames; the fraction keeps the sum of many small steps well clear of the
    // change to 01:05 or 01:06.
    RunSeconds(65.4f);
    EXPECT_EQ(label->text, "01:05");

    clock->StopTimer();
    RunSeconds(2.f);
    EXPECT_EQ(label->text, "01:05");
    // The text is checked with no frame between, so the reset has to write it itself. It also
    // leaves the clock stopped until ResumeTimer.
    clock->ResetTimer();
    EXPECT_EQ(label->text, "00:00");
    EXPECT_FALSE(clock->isRunning);
    clock->ResumeTimer();
    // A tenth more than a second, so that rounding in the 66 added steps cannot leave the text at
    // 00:00.
    RunSeconds(1.1f);
    EXPECT_EQ(label->text, "00:01");
}

}  // namespace
}  // namespace parkour::testing
