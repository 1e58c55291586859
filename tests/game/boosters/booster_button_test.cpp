/*
 * Checks the countdown display and the booster button that drives it by running simulated frames
 * and reading what they leave behind. The countdown is tested alone first, then inside a button
 * built with its reward button, two looks and countdown as children. A press goes through the
 * reward button or straight to OnClickUse, and the outcome is read from the button's flag, groups
 * and background and from the player. The button's fields have to be wired before Wake, and a
 * player is added only where a boost should take hold.
 */
#include "boosters/booster_button.h"

#include <gtest/gtest.h>

#include "booster_support.h"
#include "engine/ui.h"
#include "gui/reward_button.h"

namespace parkour::testing {
namespace {

struct CountDownTest : BoosterFixture {
    engine::GameObject& object = engine.CreateObject("CountDown");
    engine::ui::Image* ring = object.AddComponent<engine::ui::Image>();
    engine::ui::Text* seconds =
        engine.CreateObject("Seconds", &object.GetTransform()).AddComponent<engine::ui::Text>();
    CountDownGroupPZ* countDown = object.AddComponent<CountDownGroupPZ>();

    CountDownTest() {
        countDown->progressImage = ring;
        countDown->timeText = seconds;
    }
};

// The display rounds up, so 3.2 s shows as 4. After one second about 2.2 of the 3.2 s are left,
// which puts the ring between empty and full; after 3.3 s in all the end has passed.
TEST_F(CountDownTest, CountsWholeSecondsRoundedUpAndEndsAtZero) {
    countDown->CountDown(3.2f);
    EXPECT_EQ(seconds->text, "4");
    EXPECT_FLOAT_EQ(ring->FillAmount(), 1.f);
    RunSeconds(1.f);
    EXPECT_LT(ring->FillAmount(), 1.f);
    EXPECT_GT(ring->FillAmount(), 0.f);
    RunSeconds(2.3f);
    EXPECT_EQ(seconds->text, "0");
    EXPECT_FLOAT_EQ(ring->FillAmount(), 0.f);
}

TEST_F(CountDownTest, ZeroEndsAtOnceAndStopsARunningCountdown) {
    countDown->CountDown(5.f);
    RunSeconds(1.f);
    // No frame runs between this call and the two checks below, so the zero countdown has to write
    // its end state itself and not leave it to a later update.
    countDown->CountDown(0.f);
    EXPECT_EQ(seconds->text, "0");
    EXPECT_FLOAT_EQ(ring->FillAmount(), 0.f);
    RunSeconds(1.f);
    EXPECT_EQ(seconds->text, "0") << "the earlier countdown no longer writes";
    EXPECT_FLOAT_EQ(ring->FillAmount(), 0.f);
}

// A booster button as the play screen has it: its reward button, looks and countdown as
// children, wired before it wakes.
struct BoosterButtonTest : BoosterFixture {
    engine::GameObject& object = engine.CreateObject("SpeedButton");
    engine::GameObject& rewardObject = engine.CreateObject("Reward", &object.GetTransform());
    engine::GameObject& inUse = engine.CreateObject("InUse", &object.GetTransform());
    engine::GameObject& idle = engine.CreateObject("Idle", &object.GetTransform());
    engine::GameObject& countObject = engine.CreateObject("CountDown", &inUse.GetTransform());
    std::shared_ptr<SpeedBoosterPZ> booster = MakeBooster<SpeedBoosterPZ>("speed", 3);
    engine::ui::Image* background = nullptr;
    engine::ui::Text* seconds = nullptr;
    RewardButtonPZ* reward = nullptr;
    BoosterButtonPZ* button = nullptr;

    BoosterButtonTest() {
        // Inactive while it is put together, so the button does not wake with empty fields. A test
        // can still change the wiring until it calls Wake.
        object.SetActive(false);
        booster->MoveSpeed = 9.f;
        booster->Price = 2;
        background = object.AddComponent<engine::ui::Image>();
        rewardObject.AddComponent<engine::ui::Button>();
        reward = rewardObject.AddComponent<RewardButtonPZ>();
        auto* countDown = countObject.AddComponent<CountDownGroupPZ>();
        seconds = countObject.AddComponent<engine::ui::Text>();
        // Only the text is set: these tests run the countdown without a progress ring.
        countDown->timeText = seconds;
        button = object.AddComponent<BoosterButtonPZ>();
        button->booster = booster;
        button->rewardButton = reward;
        button->bgImage = background;
        button->countDown = countDown;
        button->useGroup = &inUse;
        button->unuseGroup = &idle;
        button->useBG = "Icons/Booster/InUse";
        button->normalBG = "Icons/Booster/Idle";
    }

    void Wake() {
        object.SetActive(true);
        engine.RunFrame();
    }
    // Holds both after Wake and after a boost has run out, so the reset must bring back the state
    // the button started in.
    void ExpectIdle() {
        EXPECT_FALSE(button->isUse);
        EXPECT_TRUE(idle.ActiveSelf());
        EXPECT_FALSE(inUse.ActiveSelf());
        EXPECT_EQ(background->sprite, "Icons/Booster/Idle");
        EXPECT_TRUE(reward->Interactable());
        EXPECT_EQ(seconds->text, "0");
    }
};

TEST_F(BoosterButtonTest, APressBoostsThePlayerForTheBoostersTimeWithACountdown) {
    AddPlayer();
    Wake();
    EXPECT_EQ(reward->price, 2);
    ExpectIdle();

    reward->OnClick();
    EXPECT_TRUE(button->isUse);
    EXPECT_TRUE(inUse.ActiveSelf());
    EXPECT_FALSE(idle.ActiveSelf());
    EXPECT_EQ(background->sprite, "Icons/Booster/InUse");
    EXPECT_FALSE(reward->Interactable());
    EXPECT_EQ(seconds->text, "3");
    EXPECT_TRUE(player->IsSpeedUp());

    // A second success report while in use: no restart, so the reset keeps its moment.
    RunSeconds(1.f);
    // About 2 s are left here, where rounding up gives 2 or 3 depending on a tiny difference, so
    // the text is compared with itself and not with a fixed number.
    const std::string shown = seconds->text;
    reward->OnClick();
    EXPECT_EQ(seconds->text, shown);
    // This makes 3.1 s since the first press, just past the booster's 3 s. Had the second click
    // restarted it, the boost would last until 4 s and the idle check would fail.
    RunSeconds(2.1f);
    ExpectIdle();
    EXPECT_FALSE(player->IsSpeedUp());
}

TEST_F(BoosterButtonTest, WithoutAPlayerAPressDoesNothing) {
    Wake();
    button->OnClickUse();
    EXPECT_FALSE(button->isUse);
    EXPECT_TRUE(idle.ActiveSelf());
    // The pending reset is looked up by name, so this string has to follow the method if that is
    // renamed.
    EXPECT_FALSE(button->IsInvoking("ResetBooster"));
}

TEST_F(BoosterButtonTest, WithoutACountdownTheButtonStaysInUse) {
    AddPlayer();
    button->countDown = nullptr;
    Wake();
    button->OnClickUse();
    // Runs past the booster's 3 s: without a countdown nothing resets the button or takes the
    // speed from the player.
    RunSeconds(4.f);
    EXPECT_TRUE(button->isUse);
    EXPECT_TRUE(inUse.ActiveSelf());
    EXPECT_TRUE(player->IsSpeedUp());
}

TEST_F(BoosterButtonTest, AnnouncedStatesChangeOnlyTheMatchingButton) {
    Wake();
    auto other = MakeBooster<SpeedBoosterPZ>("other", 3);
    // The other booster differs in both object and ID, so its announcement must leave this button
    // idle.
    button->OnUpdateState(other.get(), true);
    EXPECT_FALSE(button->isUse);
    button->OnUpdateState(booster.get(), true);
    EXPECT_TRUE(button->isUse);
    button->booster = nullptr;
    button->OnUpdateState(nullptr, false);
    EXPECT_FALSE(button->isUse) << "an empty booster matches an empty one";
}

}  // namespace
}  // namespace parkour::testing
