/*
 * Checks how features keep their unlocked and owned flags in the stored settings, and how data
 * assets are compared and found by ID. Most tests write through a feature into an in-memory store,
 * then read back both the store and a journal of the static unlock and own events, so values and
 * order are checked together. Owning a feature unlocks it first and then works through its
 * follow-up lists, which is where cycles, empty entries and dropped references are tried. The
 * flags need a current engine that holds a store, and the cases without one expect a failed assert
 * and the defaults.
 */
#include "data/base_data.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assert.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace WLExtension {
namespace {

using Journal = std::vector<std::string>;

// The caller must hold the returned pointer: the lists that link features do not keep them alive.
std::shared_ptr<LockedFeatureData> MakeFeature(std::string id, bool defaultUnlocked = false,
                                               bool defaultOwned = false) {
    auto feature = std::make_shared<LockedFeatureData>();
    feature->ID = std::move(id);
    feature->DefaultUnlocked = defaultUnlocked;
    feature->DefaultOwned = defaultOwned;
    return feature;
}

// An engine whose stored settings the test can inspect, and a journal of the flag events.
class FeatureTest : public ::testing::Test {
protected:
    FeatureTest() {
        engine_.Provide<engine::SettingsStore>(&store_);
        // The events are static and these listeners capture the fixture, so the IDs are kept for
        // the destructor to remove them. A listener left behind would write to a journal that no
        // longer exists.
        unlockedId_ = LockedFeatureData::OnUnlocked.Add(
            [this](const std::string& id) { journal_.push_back("unlocked " + id); });
        ownedId_ = LockedFeatureData::OnOwned.Add(
            [this](const std::string& id) { journal_.push_back("owned " + id); });
    }
    ~FeatureTest() override {
        LockedFeatureData::OnUnlocked.Remove(unlockedId_);
        LockedFeatureData::OnOwned.Remove(ownedId_);
    }

    engine::MemorySettings store_;  // outlives the engine that uses it
    engine::Engine engine_;
    Journal journal_;

private:
    engine::ListenerId unlockedId_ = 0;
    engine::ListenerId ownedId_ = 0;
};

TEST_F(FeatureTest, DefaultsApplyWhileNothingIsStored) {
    auto plain = MakeFeature("plain");
    EXPECT_FALSE(plain->IsUnlocked());
    EXPECT_FALSE(plain->IsOwned());

    auto open = MakeFeature("open", /*defaultUnlocked=*/true, /*defaultOwned=*/true);
    EXPECT_TRUE(open->IsUnlocked());
    EXPECT_TRUE(open->IsOwned());

    // Already unlocked by default: no event, nothing written.
    open->Unlock();
    EXPECT_TRUE(journal_.empty());
    EXPECT_EQ(store_.Count(), 0u);
    EXPECT_EQ(store_.SaveCount(), 0);
}

TEST_F(FeatureTest, LockOverridesTrueDefaults) {
    auto feature = MakeFeature("skin_1", true, true);
    feature->Lock();
    EXPECT_FALSE(feature->IsUnlocked());
    EXPECT_FALSE(feature->IsOwned());
    // Locking stores zeros instead of removing the keys, because a missing key would bring back
    // the true defaults. The fallback of -1 tells a stored 0 from a key that isn't there.
    EXPECT_EQ(store_.GetInt("skin_1_UNLOCKED", -1), 0);
    EXPECT_EQ(store_.GetInt("skin_1_OWNED", -1), 0);
    EXPECT_TRUE(journal_.empty());
}

TEST_F(FeatureTest, OwningALockedFeatureUnlocksItFirstAndOnlyOnce) {
    auto feature = MakeFeature("skin_3");
    feature->Own();
    EXPECT_EQ(journal_, (Journal{"unlocked skin_3", "owned skin_3"}));
    EXPECT_TRUE(feature->IsUnlocked());
    EXPECT_TRUE(feature->IsOwned());
    // The ID and the suffix are joined without a separator.
    EXPECT_EQ(store_.GetInt("skin_3_UNLOCKED"), 1);
    EXPECT_EQ(store_.GetInt("skin_3_OWNED"), 1);

    // Already owned and unlocked, so neither call raises an event, whatever the placement; the
    // journal stays at two entries.
    feature->Own("shop");
    feature->Unlock();
    EXPECT_EQ(journal_.size(), 2u);
}

TEST_F(FeatureTest, OwnedByDefaultStillUnlocksButRaisesNoOwned) {
    auto feature = MakeFeature("gift", /*defaultUnlocked=*/false, /*defaultOwned=*/true);
    // The default makes the feature count as owned already, so only the unlocking is news.
    feature->Own();
    EXPECT_EQ(journal_, (Journal{"unlocked gift"}));
}

TEST_F(FeatureTest, FeaturesThatOwnEachOtherAreOwnedOnceEach) {
    auto a = MakeFeature("a");
    auto b = MakeFeature("b");
    a->FeaturesToOwn = {b};
    b->FeaturesToOwn = {a};
    // Owning a owns b, whose list leads back to a. That second visit finds a already owned and
    // ends there, leaving two events for each feature.
    a->Own();
    EXPECT_EQ(journal_, (Journal{"unlocked a", "owned a", "unlocked b", "owned b"}));
    EXPECT_TRUE(b->IsOwned());
}

TEST_F(FeatureTest, FollowUpsRunInListOrderAndSkipEmptyEntries) {
    auto root = MakeFeature("root");
    auto toUnlock = MakeFeature("next_room");
    auto alreadyOpen = MakeFeature("open_room", /*defaultUnlocked=*/true);
    auto toOwn = MakeFeature("bonus");
    auto gone = MakeFeature("gone");
    root->FeaturesToUnlock = {nullptr, toUnlock, gone, alreadyOpen};
    root->FeaturesToOwn = {gone, toOwn, nullptr};
    // This was the only owner, so both list entries now point at nothing, like the null ones
    // beside them, and must be passed over.
    gone.reset();  // its references now test empty

    root->Own();
    // The unlock list runs before the own list. The room that was already open raises nothing, and
    // bonus is unlocked on the way to being owned.
    EXPECT_EQ(journal_, (Journal{"unlocked root", "owned root", "unlocked next_room",
                                 "unlocked bonus", "owned bonus"}));
    EXPECT_TRUE(toUnlock->IsUnlocked());
    EXPECT_FALSE(toUnlock->IsOwned());
    EXPECT_FALSE(alreadyOpen->IsOwned());
}

// A derived feature that records how it was owned.
class RecordingFeature : public LockedFeatureData {
public:
    // Notes the placement and then hands over to the base, which does the actual unlocking and
    // owning.
    void Own(std::string_view placement = "") override {
        placements.emplace_back(placement);
        LockedFeatureData::Own(placement);
    }
    std::vector<std::string> placements;
};

TEST_F(FeatureTest, FollowUpsAreOwnedThroughTheOverride) {
    auto root = MakeFeature("root");
    auto derived = std::make_shared<RecordingFeature>();
    derived->ID = "derived";
    root->FeaturesToOwn = {std::static_pointer_cast<LockedFeatureData>(derived)};
    root->Own("checkpoint");
    // The placement given to the root isn't passed on: the follow-up is owned through the virtual
    // call with an empty one.
    EXPECT_EQ(derived->placements, (std::vector<std::string>{""}));
    EXPECT_TRUE(derived->IsOwned());
}

TEST_F(FeatureTest, StoredValuesOtherThanOneReadFalse) {
    struct Case {
        const char* name;
        void (*store)(engine::SettingsStore&, const std::string& key);
    };
    // Only the integer 1 reads as true. A 1 stored as text or as a float doesn't count, and
    // neither does any other integer.
    const Case cases[] = {
        {"int 2", [](engine::SettingsStore& s, const std::string& k) { s.SetInt(k, 2); }},
        {"int -1", [](engine::SettingsStore& s, const std::string& k) { s.SetInt(k, -1); }},
        {"string 1", [](engine::SettingsStore& s, const std::string& k) { s.SetString(k, "1"); }},
        {"float 1", [](engine::SettingsStore& s, const std::string& k) { s.SetFloat(k, 1.f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // True defaults must not leak through a value that is present but not 1.
        auto feature = MakeFeature("odd", true, true);
        c.store(store_, feature->UnlockedKey());
        c.store(store_, feature->OwnedKey());
        EXPECT_FALSE(feature->IsUnlocked());
        EXPECT_FALSE(feature->IsOwned());
    }
}

TEST_F(FeatureTest, EveryWriteIsSavedAtOnceButResetIsNot) {
    auto feature = MakeFeature("room_2", /*defaultUnlocked=*/true);
    auto saves = [&] { return store_.SaveCount(); };

    // The running total is 1 and 2 for the two setters and 3 for Unlock, since the flag had just
    // been set to false. Lock writes both flags, giving 5, and Own on the locked feature writes
    // both again, giving 7.
    feature->SetIsOwned(true);
    EXPECT_EQ(saves(), 1);
    feature->SetIsUnlocked(false);
    EXPECT_EQ(saves(), 2);
    feature->Unlock();
    EXPECT_EQ(saves(), 3);
    feature->Lock();
    EXPECT_EQ(saves(), 5);
    feature->Own();  // unlock and own: one save each
    EXPECT_EQ(saves(), 7);

    // Removes both keys without saving, so the count stays at 7 and the reads fall back to the
    // defaults given above.
    feature->ResetData();
    EXPECT_EQ(saves(), 7);
    EXPECT_FALSE(store_.HasKey("room_2_UNLOCKED"));
    EXPECT_FALSE(store_.HasKey("room_2_OWNED"));
    EXPECT_TRUE(feature->IsUnlocked());  // back to the defaults
    EXPECT_FALSE(feature->IsOwned());
}

TEST_F(FeatureTest, RefusedWritesStillEndACycle) {
    // The store refuses keys that are not UTF-8, so the owned flag never sticks; owning
    // must still end instead of recursing through the cycle.
    engine::LogCapture capture;
    // The byte 0xff never occurs in UTF-8, so both IDs make keys that the store turns down.
    const std::string notUtf8 = "\xff";
    auto a = MakeFeature(notUtf8 + "a");
    auto b = MakeFeature(notUtf8 + "b");
    a->FeaturesToOwn = {b};
    b->FeaturesToOwn = {a};
    a->Own();
    // Two events for each feature, as in a cycle whose writes succeed. The stored flag can't be
    // what ends this one, because it still reads false afterwards.
    EXPECT_EQ(journal_.size(), 4u);
    EXPECT_FALSE(a->IsOwned());
}

TEST_F(FeatureTest, AListenerMayDropTheFeatureItIsOwning) {
    auto root = MakeFeature("root");
    auto next = MakeFeature("next");
    root->FeaturesToOwn = {next};
    // Drops the last outside reference while Own is still running on that very feature. The
    // feature must stay alive until Own returns, or going on to its follow-ups would read a
    // destroyed object.
    const engine::ListenerId id = LockedFeatureData::OnOwned.Add([&](const std::string& owned) {
        if (owned == "root") root.reset();
    });
    // A weak pointer sees whether the feature still exists without keeping it alive.
    std::weak_ptr<LockedFeatureData> watch = root;
    root->Own();
    LockedFeatureData::OnOwned.Remove(id);

    EXPECT_TRUE(next->IsOwned());
    EXPECT_TRUE(watch.expired());  // released once its Own returned
}

// A flag written with no store to hold it must not survive anywhere: the write fails an
// assert, and a later read still sees the default.
TEST(LockedFeatureDataWithoutStore, WritesFailAnAssertAndAreKeptNowhere) {
    // A precondition: with an engine still current, the writes below would meet a different assert
    // or a real store.
    ASSERT_EQ(engine::Engine::Current(), nullptr);
    auto feature = MakeFeature("room_9");
    {
        engine::AssertCapture asserts;
        feature->Own();
        // Own writes more than one flag, so the number of asserts is left open here, while the
        // single write further down must give exactly one.
        EXPECT_GE(asserts.Count(), 1);
        EXPECT_STREQ(asserts.LastMessage(), "stored settings used with no engine running");
        EXPECT_FALSE(feature->IsOwned());
        EXPECT_FALSE(feature->IsUnlocked());
    }
    {
        engine::Engine bare;  // an engine nobody gave a store
        engine::AssertCapture asserts;
        feature->SetIsUnlocked(true);
        EXPECT_EQ(asserts.Count(), 1);
        EXPECT_STREQ(asserts.LastMessage(), "the engine holds no stored settings");
        EXPECT_FALSE(feature->IsUnlocked());
    }
    // Declared before the engine, so that it is destroyed after it. The empty store shows that the
    // failed writes were not held back and delivered once a store appeared.
    engine::MemorySettings store;
    engine::Engine engine;
    engine.Provide<engine::SettingsStore>(&store);
    EXPECT_FALSE(feature->IsUnlocked());
    EXPECT_EQ(store.Count(), 0u);
}

TEST(BaseData, HasSameIDComparesThePresentDatasIDsExactly) {
    auto skin = std::make_shared<BaseData>();
    skin->ID = "skin_1";
    auto same = std::make_shared<BaseData>();
    same->ID = "skin_1";
    auto other = std::make_shared<BaseData>();
    other->ID = "Skin_1";
    auto blank = std::make_shared<BaseData>();

    EXPECT_TRUE(skin->HasSameID(same.get()));
    EXPECT_TRUE(skin->HasSameID(engine::AssetRef<BaseData>(same)));
    EXPECT_TRUE(skin->HasSameID("skin_1"));
    EXPECT_FALSE(skin->HasSameID(other.get()));
    EXPECT_FALSE(skin->HasSameID("Skin_1"));
    // Missing data matches nothing, not even a blank ID, as the last check shows. That keeps an
    // empty reference apart from an asset whose ID was left empty.
    EXPECT_FALSE(skin->HasSameID(nullptr));
    EXPECT_FALSE(skin->HasSameID(engine::AssetRef<BaseData>()));
    // Plain equality: two assets left without an ID share the empty one.
    EXPECT_TRUE(blank->HasSameID(""));
    EXPECT_TRUE(blank->HasSameID(std::make_shared<BaseData>().get()));
    EXPECT_FALSE(skin->HasSameID(""));
    EXPECT_FALSE(blank->HasSameID(nullptr));
}

TEST(ListBaseData, GetDataFindsTheFirstPresentEntryWithTheID) {
    auto first = MakeFeature("room_1");
    auto duplicate = MakeFeature("room_1");
    auto second = MakeFeature("room_2");
    auto gone = MakeFeature("room_2");
    ListBaseData<LockedFeatureData> list;
    // The expired room_2 stands ahead of the live one, so finding the second proves that the
    // search goes on past empty entries. Of the two with room_1 the earlier wins, which makes the
    // list's order matter.
    list.Datas = {nullptr, gone, first, duplicate, second};
    gone.reset();

    EXPECT_EQ(list.GetData("room_1"), first.get());
    EXPECT_EQ(list.GetData("room_2"), second.get());
    EXPECT_EQ(list.GetData("ROOM_1"), nullptr);
    EXPECT_EQ(list.GetData("room_3"), nullptr);
    // Neither the null entry nor the expired one may pass for an entry with an empty ID.
    EXPECT_EQ(list.GetData(""), nullptr);
    EXPECT_TRUE(list.Has("room_2"));
    EXPECT_FALSE(list.Has("room_3"));
    EXPECT_FALSE(list.Has(""));

    auto unnamed = MakeFeature("");
    list.Datas.push_back(unnamed);
    EXPECT_EQ(list.GetData(""), unnamed.get()) << "an entry without an ID matches the empty ID";
    EXPECT_TRUE(list.Has(""));

    ListBaseData<LockedFeatureData> empty;
    EXPECT_EQ(empty.GetData("room_1"), nullptr);
    EXPECT_FALSE(empty.Has("room_1"));
}

}  // namespace
}  // namespace WLExtension
