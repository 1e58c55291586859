/*
 * Exercises skins and the list that holds them: clamped progress, the step from locked to unlocked
 * to owned, and the choice of the one item in use. The fixture links three skins to one list and
 * backs them with an in-memory store, so a test can call a skin and then look at the stored keys
 * directly. Static events feed a shared journal, which lets a test compare the order of events as
 * well as the final state. The last test stands alone and checks how an asset's name is cut from
 * its path.
 */
#include "data/skin_data.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/settings.h"

namespace parkour {
namespace {

using Journal = std::vector<std::string>;

// Leaves Manager unset, so the skin belongs to no list until the caller links it. The loose skins
// in the tests below rely on that.
std::shared_ptr<SkinDataPZ> MakeSkin(std::string id, int total = 3) {
    auto skin = std::make_shared<SkinDataPZ>();
    skin->ID = std::move(id);
    skin->TotalUnlockProgress = total;
    return skin;
}

// Skins in a list asset loaded from "datas/shop/Skins", with a journal of the flag and
// in-use events in the order they were raised.
class SkinDataTest : public ::testing::Test {
protected:
    SkinDataTest() {
        engine_.Provide<engine::SettingsStore>(&store_);
        // The last part of this path, "Skins", ends up in the settings key "using_skin_Skins", so
        // a change here changes the key the tests look for.
        list_->SetAssetPath("datas/shop/Skins");
        for (const char* id : {"red", "blue", "green"}) {
            skins_.push_back(MakeSkin(id));
            // The link is made in both directions: a skin reaches its list through Manager when it
            // is put in use, and the list walks Datas for its queries.
            skins_.back()->Manager = list_;
            list_->Datas.emplace_back(skins_.back());
        }
        // The order here matters: the destructor removes the listeners by index, each from its own
        // event.
        listeners_ = {
            WLExtension::LockedFeatureData::OnUnlocked.Add(
                [this](const std::string& id) { journal_.push_back("unlocked " + id); }),
            WLExtension::LockedFeatureData::OnOwned.Add(
                [this](const std::string& id) { journal_.push_back("owned " + id); }),
            ListShopDataPZ::OnChangeUsing.Add([this](const std::string& id, ShopDataPZ* data) {
                // The suffix " (other)" appears when the event's id and its item disagree or the
                // item is null, so a plain "using blue" also proves that the right item was
                // passed.
                journal_.push_back("using " + id + (data && data->ID == id ? "" : " (other)"));
            })};
    }
    // The events are static and outlive the fixture. Their listeners capture this, so one left
    // behind would write into a destroyed journal during a later test.
    ~SkinDataTest() override {
        WLExtension::LockedFeatureData::OnUnlocked.Remove(listeners_[0]);
        WLExtension::LockedFeatureData::OnOwned.Remove(listeners_[1]);
        ListShopDataPZ::OnChangeUsing.Remove(listeners_[2]);
    }

    engine::MemorySettings store_;  // outlives the engine that uses it
    engine::Engine engine_;
    std::shared_ptr<ListShopDataPZ> list_ = std::make_shared<ListShopDataPZ>();
    std::vector<std::shared_ptr<SkinDataPZ>> skins_;
    Journal journal_;

private:
    std::vector<engine::ListenerId> listeners_;
};

TEST_F(SkinDataTest, UnlockProgressIsClampedToItsTotalAndStoredAtOnce) {
    SkinDataPZ& skin = *skins_[0];
    EXPECT_EQ(skin.UnlockProgress(), 0) << "nothing stored";
    struct Case {
        int written, stored;
    };
    // With a total of 3, -3 is raised to 0 and 7 is cut to 3, while 2 and 3 pass unchanged.
    for (const Case c : {Case{-3, 0}, Case{2, 2}, Case{3, 3}, Case{7, 3}}) {
        const int saves = store_.SaveCount();
        skin.SetUnlockProgress(c.written);
        EXPECT_EQ(store_.GetInt("SkinProgress_red", -1), c.stored) << "written " << c.written;
        EXPECT_EQ(skin.UnlockProgress(), c.stored);
        // One save for each write, even when the value stays the same: the last case stores 3 over
        // the 3 of the case before.
        EXPECT_EQ(store_.SaveCount(), saves + 1);
    }
    EXPECT_FLOAT_EQ(skin.UnlockPercent(), 1.f);
    skin.SetUnlockProgress(1);
    EXPECT_FLOAT_EQ(skin.UnlockPercent(), 1.f / 3.f);
}

TEST_F(SkinDataTest, ATotalOfZeroOrLessShowsNoShareAndCanUnlockAtOnce) {
    for (const int total : {0, -2}) {
        // The ids become "odd_0" and "odd_2", which keeps the stored progress and flags of the two
        // cases apart.
        auto skin = MakeSkin("odd_" + std::to_string(-total), total);
        skin->SetUnlockProgress(4);
        // The upper limit wins here: with a total of 0 or -2 the written 4 is stored as 0, not as
        // a negative number, and the share is 0 rather than a division by the total.
        EXPECT_EQ(skin->UnlockProgress(), 0) << "total " << total;
        EXPECT_FLOAT_EQ(skin->UnlockPercent(), 0.f);
        EXPECT_TRUE(skin->CanUnlock());
        skin->SetIsOwned(true);
        EXPECT_FALSE(skin->CanUnlock()) << "an owned skin has nothing left to unlock";
    }
    SkinDataPZ& skin = *skins_[1];
    skin.SetUnlockProgress(2);
    EXPECT_FALSE(skin.CanUnlock());
    skin.SetUnlockProgress(3);
    EXPECT_TRUE(skin.CanUnlock());
}

TEST_F(SkinDataTest, OwningALockedSkinUnlocksOwnsThenPutsItInUse) {
    skins_[1]->Own("");
    EXPECT_EQ(journal_, (Journal{"unlocked blue", "owned blue", "using blue"}));
    EXPECT_TRUE(skins_[1]->IsUsing());
    EXPECT_FALSE(skins_[0]->IsUsing());
    EXPECT_EQ(list_->Using(), skins_[1].get());
    EXPECT_EQ(store_.GetString("using_skin_Skins"), "blue") << "kept under the list's file name";

    journal_.clear();
    skins_[1]->Own("");
    EXPECT_EQ(journal_, Journal{"using blue"}) << "owned already: only worn again";

    auto loose = MakeSkin("loose");
    // This skin has no Manager, so the chain stops after "owned". The journal was not cleared,
    // which is why "using blue" still leads the expected list.
    loose->Own("");
    EXPECT_EQ(journal_, (Journal{"using blue", "unlocked loose", "owned loose"}))
        << "a skin without a list is owned but put in no use";
}

TEST_F(SkinDataTest, OnlyUnlockedItemsArePutInUse) {
    // Three refused requests: a locked skin asking for itself, a locked skin given to the list,
    // and null. None may raise an event, change UsingID or write the key.
    skins_[0]->Use();
    list_->Use(skins_[2].get());
    list_->Use(nullptr);
    EXPECT_TRUE(journal_.empty());
    EXPECT_EQ(list_->UsingID, "");
    EXPECT_EQ(list_->Using(), nullptr);
    EXPECT_FALSE(store_.HasKey("using_skin_Skins"));

    skins_[0]->SetIsUnlocked(true);
    skins_[0]->Use();
    EXPECT_EQ(journal_, Journal{"using red"});
    EXPECT_EQ(list_->UsingID, "red");
}

TEST_F(SkinDataTest, ListQueriesFollowTheFlagsInListOrder) {
    // Puts an empty reference between red and blue, so each query below has to step over an entry
    // without data.
    list_->Datas.insert(list_->Datas.begin() + 1, engine::AssetRef<ShopDataPZ>());
    EXPECT_EQ(list_->LockedSkin(), skins_[0].get());
    EXPECT_TRUE(list_->GetCanOwnSkins().empty());

    skins_[0]->SetIsUnlocked(true);
    skins_[2]->SetIsUnlocked(true);
    skins_[2]->SetIsOwned(true);
    // Red and green are unlocked by now, so the first locked skin in list order is blue.
    EXPECT_EQ(list_->LockedSkin(), skins_[1].get());
    // An item can be owned when it is unlocked but not owned yet: red qualifies, green is owned
    // already and blue is still locked.
    EXPECT_EQ(list_->GetCanOwnSkins(), std::vector<ShopDataPZ*>{skins_[0].get()});
    EXPECT_EQ(list_->OwnedSkins(), std::vector<ShopDataPZ*>{skins_[2].get()});

    skins_[1]->SetIsUnlocked(true);
    EXPECT_EQ(list_->LockedSkin(), nullptr);
    EXPECT_TRUE(ListShopDataPZ().OwnedSkins().empty());
}

TEST(AssetObjectName, IsTheLastPartOfTheResourcePath) {
    SkinDataPZ skin;
    EXPECT_EQ(AssetObjectName(skin), "");
    skin.SetAssetPath("datas/skins/Skin 03");
    EXPECT_EQ(AssetObjectName(skin), "Skin 03");
    skin.SetAssetPath("Loose");
    EXPECT_EQ(AssetObjectName(skin), "Loose");
}

}  // namespace
}  // namespace parkour
