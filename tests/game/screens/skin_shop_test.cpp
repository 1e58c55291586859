/*
 * Drives the skin shop screen through its buttons and checks what the items, the preview, the shop
 * events and the settings hold afterwards. The fixture puts in an ads service whose outcome the
 * case decides, listens to the shop's events, then opens the screen and runs one frame before the
 * case begins. A tap goes from an item's button to the ads service and comes back through the
 * completion callback. Videos are counted from the service's call log, and the order of events is
 * read from the journal.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content_fixture.h"
#include "data/skin_data.h"
#include "gui/screen_loader.h"
#include "player/player.h"
#include "shop/skin_shop.h"

namespace parkour::testing {
namespace {

/// Ads whose rewarded videos end as the test says.
class ScriptedAds : public engine::ads::LoggingAds {
public:
    // Read when the video ends, not when it is asked for, so a case may change it between two
    // taps.
    bool watched = true;
    void ShowRewardedVideo(std::function<void(bool)> completed) override {
        // The base class still gets the call, which puts it in the log that Videos() reads; its
        // own verdict is dropped in favour of `watched`.
        LoggingAds::ShowRewardedVideo([this, completed](bool) {
            if (completed) completed(watched);
        });
    }
};

// The skin screen opened from its resource, over the content's six skins (the first owned and
// worn from the start, the others locked), with a journal of the flag and in-use events.
struct SkinScreen : ContentTest {
    ScriptedAds scriptedAds;
    // Null when the screen or its component could not be had, so each case asserts it before using
    // Item() or InUse().
    SkinGUIPZ* screen = nullptr;
    std::vector<std::string> journal;
    // Held in the order unlocked, owned, using, because the destructor removes them by index.
    std::vector<engine::ListenerId> listeners;

    SkinScreen() {
        // The ads service and the listeners are in place before the screen opens, so whatever
        // opening sets off is recorded too.
        engine.Provide<engine::ads::AdsService>(&scriptedAds);
        listeners = {WLExtension::LockedFeatureData::OnUnlocked.Add(
                         [this](const std::string& id) { journal.push_back("unlocked " + id); }),
                     WLExtension::LockedFeatureData::OnOwned.Add(
                         [this](const std::string& id) { journal.push_back("owned " + id); }),
                     ListShopDataPZ::OnChangeUsing.Add([this](const std::string& id, ShopDataPZ*) {
                         journal.push_back("using " + id);
                     })};
        engine::GameObject* object = WLExtension::OpenScreen(engine, "gui/SkinGUIPZ");
        screen = object ? object->GetComponent<SkinGUIPZ>() : nullptr;
        engine.RunFrame();  // the items' first frame wires them
    }
    ~SkinScreen() override {
        // The events are static and outlive the fixture while the handlers capture `this`; left
        // registered, they would write to a destroyed journal.
        WLExtension::LockedFeatureData::OnUnlocked.Remove(listeners[0]);
        WLExtension::LockedFeatureData::OnOwned.Remove(listeners[1]);
        ListShopDataPZ::OnChangeUsing.Remove(listeners[2]);
    }

    // The index is one less than the number in the skin's id: Item(1) is skin_02. at() throws when
    // the index is past the list.
    SkinItemPZ& Item(std::size_t index) { return *screen->list->usingItems.at(index); }
    // Counts from the fixture's start, so expectations after several taps are running totals.
    int Videos() const {
        int count = 0;
        for (const std::string& call : scriptedAds.Calls()) count += call == "Ads: rewarded video";
        return count;
    }
    // One mark per item in list order; comparing the whole vector also catches a former skin that
    // kept its mark.
    std::vector<bool> InUse() {
        std::vector<bool> marks;
        for (const auto& item : screen->list->usingItems)
            marks.push_back(item->usingGroup->ActiveSelf());
        return marks;
    }
};

TEST_F(SkinScreen, ListsEverySkinWithItsLockedOrUnlockedLook) {
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->list->usingItems.size(), 6u);
    EXPECT_EQ(Item(0).nameText->text, "Skin 01");
    EXPECT_EQ(Item(0).avatarImage->sprite, "Icons/Skins/Blue");
    EXPECT_TRUE(Item(0).unlockedGroup->ActiveSelf());
    EXPECT_FALSE(Item(0).lockedGroup->ActiveSelf());
    EXPECT_FALSE(Item(0).rewardButton->GetGameObject().ActiveSelf());
    EXPECT_TRUE(Item(3).lockedGroup->ActiveSelf());
    EXPECT_TRUE(Item(3).rewardButton->GetGameObject().ActiveSelf());
    EXPECT_EQ(InUse(), std::vector<bool>(6, false)) << "nothing is in use at the start of a run";
}

TEST_F(SkinScreen, ItsPreviewShowsTheWornSkinFromTheStart) {
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->list->preview->Model(), nullptr);
    EXPECT_EQ(screen->list->preview->Model()->Name(), "Runner Blue") << "nothing worn: the first";
    // Set before a second screen is opened, because the check is on what a preview shows at
    // opening; the first screen opened with nothing worn.
    settings.SetString("skin", "skin_05");
    engine::GameObject* again = WLExtension::OpenScreen(engine, "gui/SkinGUIPZ");
    ASSERT_NE(again, nullptr);
    const SkinPreviewPZ* preview = again->GetComponent<SkinGUIPZ>()->list->preview.Get();
    ASSERT_NE(preview->Model(), nullptr);
    EXPECT_EQ(preview->Model()->Name(), "Runner Black");
    EXPECT_EQ(Videos(), 0) << "showing the worn skin plays no video";
}

TEST_F(SkinScreen, EveryTapPlaysARewardedVideoEvenOnTheWornSkin) {
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(Item(0).mainButton->Click());
    EXPECT_EQ(Videos(), 1);
    EXPECT_EQ(screen->list->selectingSkin.Get(), &Item(0));
    EXPECT_TRUE(Item(0).selectedGroup->ActiveSelf());
    ASSERT_NE(screen->list->preview->Model(), nullptr);
    EXPECT_EQ(screen->list->preview->Model()->Name(), "Runner Blue");

    ASSERT_TRUE(Item(0).mainButton->Click());
    EXPECT_EQ(Videos(), 2) << "the worn skin is not passed over";
    EXPECT_TRUE(Item(0).isSelecting);

    ASSERT_TRUE(Item(4).mainButton->Click());
    EXPECT_EQ(Videos(), 3) << "a locked skin too";
    EXPECT_FALSE(Item(0).isSelecting);
    EXPECT_TRUE(Item(4).isSelecting);
    EXPECT_FALSE(Item(4).shopData->IsUnlocked()) << "watching a video changes no flag";
    engine.RunFrame();
    EXPECT_EQ(screen->list->preview->Model()->Name(), "Runner Black");
}

// Item 1 first takes the selection with a watched video, so the skipped video on item 2 has a
// selection and a model to leave untouched.
TEST_F(SkinScreen, ASkippedVideoKeepsTheSelectionAndTheModel) {
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(Item(1).mainButton->Click());
    scriptedAds.watched = false;
    ASSERT_TRUE(Item(2).mainButton->Click());
    EXPECT_TRUE(log.Contains("Rewarded ad was skipped or failed. Skin not unlocked."));
    EXPECT_TRUE(Item(1).isSelecting);
    EXPECT_FALSE(Item(2).isSelecting);
    EXPECT_EQ(screen->list->preview->Model()->Name(), "Runner Red");
}

// Were the click handlers added again on each opening, the single tap below would ask for several
// videos.
TEST_F(SkinScreen, ItemsShownAgainStillAskForOneVideoPerTap) {
    ASSERT_NE(screen, nullptr);
    screen->Open();
    screen->Open();
    engine.RunFrame();
    ASSERT_EQ(screen->list->usingItems.size(), 6u);
    ASSERT_TRUE(Item(2).mainButton->Click());
    EXPECT_EQ(Videos(), 1);
}

TEST_F(SkinScreen, ARewardOwnsALockedSkinPutsItInUseAndEveryItemFollows) {
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(Item(1).rewardButton->button->Click());
    EXPECT_EQ(journal,
              (std::vector<std::string>{"unlocked skin_02", "owned skin_02", "using skin_02"}));
    EXPECT_FALSE(Item(1).lockedGroup->ActiveSelf());
    EXPECT_TRUE(Item(1).unlockedGroup->ActiveSelf());
    EXPECT_FALSE(Item(1).rewardButton->GetGameObject().ActiveSelf());
    EXPECT_EQ(InUse(), (std::vector<bool>{false, true, false, false, false, false}));

    journal.clear();
    ASSERT_TRUE(Item(2).rewardButton->button->Click());
    EXPECT_EQ(InUse(), (std::vector<bool>{false, false, true, false, false, false}));

    // The use button puts an unlocked skin back in use; a locked one it leaves alone.
    ASSERT_TRUE(Item(0).useButton->Click());
    EXPECT_EQ(InUse(), (std::vector<bool>{true, false, false, false, false, false}));
    // Calls the handler directly, so the check for a locked skin is reached whatever state its
    // button is in.
    Item(5).OnClickUse();
    EXPECT_EQ(InUse(), (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_EQ(settings.GetString("using_skin_ShopSkins"), "skin_01");
}

TEST_F(SkinScreen, AClosedScreenIgnoresAVideoThatEndsLater) {
    ASSERT_NE(screen, nullptr);
    auto& object = engine.CreateObject("Player");
    object.AddComponent<PlayerPZ>();
    std::function<void(bool)> late;
    struct LateAds : engine::ads::LoggingAds {
        // Must point at `late` before the tap, since the override writes through it.
        std::function<void(bool)>* slot;
        void ShowRewardedVideo(std::function<void(bool)> completed) override { *slot = completed; }
    } lateAds;
    lateAds.slot = &late;
    engine.Provide<engine::ads::AdsService>(&lateAds);
    // This tap only stores the completion in `late`, leaving the video unfinished while the screen
    // closes.
    ASSERT_TRUE(Item(3).mainButton->Click());
    ASSERT_TRUE(late);
    ASSERT_TRUE(At<engine::ui::Button>(screen->GetGameObject(), "CloseButton")->Click());
    engine.RunFrame();
    // Asks the engine rather than `screen`, which must not be used once the closed screen is gone.
    EXPECT_EQ(engine.FindObjectOfType<SkinGUIPZ>(), nullptr);
    late(true);  // nothing is left to select
    // lateAds is a local of this case and the engine belongs to the fixture, so the engine is
    // given back a service that outlives the case body.
    engine.Provide<engine::ads::AdsService>(&scriptedAds);
}

}  // namespace
}  // namespace parkour::testing
