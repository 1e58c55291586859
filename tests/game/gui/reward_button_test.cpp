/*
 * Checks how a reward button picks its look from its price and how a press grants the reward. The
 * free and buy looks are child objects switched on and off, while the label takes the price in
 * either case. A press travels from the engine button to the reward button, which runs the grant
 * callback and then switches itself off against further presses.
 */
#include "gui/reward_button.h"

#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/log.h"
#include "gui_test_support.h"

namespace WLExtension::testing {
namespace {

// A reward button with its three looks and a price label, wired before it wakes as content
// wires it.
struct RewardButtons : GuiFixture {
    engine::GameObject& object = engine.CreateObject("Reward");
    engine::GameObject& ads = engine.CreateObject("Ads", &object.GetTransform());
    engine::GameObject& buy = engine.CreateObject("Buy", &object.GetTransform());
    engine::GameObject& free = engine.CreateObject("Free", &object.GetTransform());
    engine::ui::Button* button = nullptr;
    engine::ui::Text* priceText = nullptr;
    parkour::RewardButtonPZ* reward = nullptr;

    RewardButtons() {
        object.SetActive(false);
        button = object.AddComponent<engine::ui::Button>();
        priceText = buy.AddComponent<engine::ui::Text>();
        reward = object.AddComponent<parkour::RewardButtonPZ>();
        reward->adsGroup = &ads;
        reward->buyGroup = &buy;
        reward->freeGroup = &free;
        reward->priceText = priceText;
    }

    void Wake(int price) {
        // Writes the field directly instead of calling SetPrice, so the look seen afterwards comes
        // from the first frame's own refresh.
        reward->price = price;
        object.SetActive(true);
        engine.RunFrame();
    }
};

TEST_F(RewardButtons, PriceZeroShowsTheFreeLookAndAPriceTheBuyLookNeverTheAdsLook) {
    struct Case {
        int price;
        bool free, buy;
        const char* label;
    };
    // A price of zero or below counts as free: -1 gets the free look although its label still
    // reads "-1".
    for (const Case c :
         {Case{0, true, false, "0"}, Case{5, false, true, "5"}, Case{-1, true, false, "-1"}}) {
        reward->SetPrice(c.price);
        // The parent is still inactive in this test, so each child's own flag is read, which does
        // not depend on the parent.
        EXPECT_EQ(free.ActiveSelf(), c.free) << "price " << c.price;
        EXPECT_EQ(buy.ActiveSelf(), c.buy) << "price " << c.price;
        EXPECT_FALSE(ads.ActiveSelf()) << "price " << c.price;
        EXPECT_EQ(priceText->text, c.label);
    }
}

TEST_F(RewardButtons, TheFirstFrameRefreshesAndAPressGrantsOnceThenStopsTakingPresses) {
    Wake(5);
    EXPECT_TRUE(reward->canBuy);
    EXPECT_TRUE(buy.ActiveSelf());
    EXPECT_FALSE(free.ActiveSelf());

    int granted = 0;
    reward->OnGetSucess = [&granted] { ++granted; };
    EXPECT_TRUE(reward->Interactable());
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(granted, 1);
    EXPECT_FALSE(reward->Interactable());
    EXPECT_FALSE(button->Click()) << "not interactable any more";
    EXPECT_EQ(granted, 1);
}

TEST_F(RewardButtons, APressBeforeTheFirstRefreshLogsTheMockAdAndStillGrants) {
    engine::LogCapture log;
    object.SetActive(true);  // awake, but its first frame has not come
    reward->price = 3;
    int granted = 0;
    reward->OnGetSucess = [&granted] { ++granted; };
    // No frame has run, so the refresh has not happened yet and the press goes by way of the mock
    // ad. The grant follows within the same call, with no wait.
    reward->OnClick();
    EXPECT_TRUE(log.Contains("Show Ad (mock)"));
    EXPECT_EQ(granted, 1);

    auto* bare = engine.CreateObject("Bare").AddComponent<parkour::RewardButtonPZ>();
    EXPECT_FALSE(bare->Interactable()) << "no button on its object";
    // Without a button there is nothing to hold the state, so Interactable stays false even after
    // this call.
    bare->SetInteractable(true);
    bare->OnClick();  // nothing to grant, nothing to switch off
    EXPECT_FALSE(bare->Interactable());
}

}  // namespace
}  // namespace WLExtension::testing
