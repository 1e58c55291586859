/*
 * Plays World 01 through its checkpoints, deaths, revive offers and world gate, and checks where
 * the player ends up and how often the game restarts. Each test starts from a living player in the
 * loaded world, moves or kills that player, and then runs game time past the delay under test.
 * Restarts are counted through a static event, so the fixture must add its listener before play
 * and remove it afterwards. Most screens are looked up by type, and a hidden one is not found.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "flow/gameplay_manager.h"
#include "flow/world_gate.h"
#include "flow_fixture.h"
#include "player/player.h"
#include "rooms/checkpoint.h"
#include "screens/checkpoint_gui.h"
#include "screens/save_game_gui.h"

namespace parkour::testing {
namespace {

// The start-up takes a little over 8 s; World 01 is loaded and played a moment later.
constexpr double kPlayStarts = 8.4;

// A run of World 01 whose player has a capsule, so it enters the course's trigger volumes
// when it is put in them. Restarts of the game are counted.
class RunLoopTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        // Registered before the game starts, so a restart during start-up would be counted too and
        // upset the totals the tests expect.
        restartListener_ = GameplayManagerPZ::OnRestart.Add([this] { ++restarts; });
        StartGame();
        RunUntil(kPlayStarts);
        ASSERT_TRUE(IsLoaded("World 01"));
        ASSERT_NE(GameplayManagerPZ::Ins(), nullptr);
        player = GameplayManagerPZ::Ins()->Player();
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(player->IsAlive());
        player->GetGameObject().AddComponent<engine::CapsuleCollider>();
    }
    void TearDown() override {
        // OnRestart is static and outlives this fixture, while the listener captures `this`; left
        // in place, it would be called on a destroyed object by a later test.
        GameplayManagerPZ::OnRestart.Remove(restartListener_);
        FlowTest::TearDown();
    }

    /// Puts the player at `position` and lets the physics report what it entered.
    void PutPlayerAt(const glm::vec3& position) {
        player->GetTransform().SetPosition(position);
        RunSeconds(0.05);
    }
    CheckPointPZ& Checkpoint(int index) {
        auto* rooms = Engine().FindObjectOfType<CheckPointManagerPZ>();
        // at() throws on an index outside the list, so a course with too few rooms fails the test
        // at once.
        return *rooms->rooms.at(static_cast<std::size_t>(index));
    }
    /// The player dies; the revive offer opens a real second later.
    ReviveGUIPZ* DieAndWaitForTheOffer() {
        player->Die(true);
        // The extra 0.05 s takes the run safely past the one-second delay. The result is null when
        // no offer is showing.
        RunSeconds(1.05);
        return Engine().FindObjectOfType<ReviveGUIPZ>();
    }

    PlayerPZ* player = nullptr;
    int restarts = 0;

private:
    engine::ListenerId restartListener_ = 0;
};

TEST_F(RunLoopTest, TheFirstCheckpointOpensItsScreenAndARevivePutsThePlayerBackThere) {
    CheckPointPZ& first = Checkpoint(0);
    const glm::vec3 respawn = first.StartPoint->Position();
    PutPlayerAt(first.GetTransform().Position() + glm::vec3(0.f, 1.f, 0.f));
    EXPECT_TRUE(first.isUnlocked);
    EXPECT_EQ(CheckPointPZ::LastCheckpointPosition, respawn);
    // The key is the checkpoint's name followed directly by the world's, with no separator.
    EXPECT_EQ(settings.GetString("CheckPoint 01World 01"), "done");

    EXPECT_EQ(Engine().FindObjectOfType<CheckPointGUIPZ>(), nullptr);
    RunSeconds(1.0);
    auto* screen = Engine().FindObjectOfType<CheckPointGUIPZ>();
    ASSERT_NE(screen, nullptr) << "a second after the first entry";
    ASSERT_NE(screen->nextSkin, nullptr);
    EXPECT_EQ(screen->nextSkin->ID, "skin_02");
    ASSERT_TRUE(screen->nextButton->Click());

    player->GetTransform().SetPosition({0.f, 0.f, 60.f});  // on into the next room
    ReviveGUIPZ* offer = DieAndWaitForTheOffer();
    ASSERT_NE(offer, nullptr);
    EXPECT_GT(offer->progressImage->FillAmount(), 0.f) << "the countdown runs";
    ASSERT_TRUE(offer->acceptButton->Click());
    EXPECT_TRUE(player->IsAlive());
    EXPECT_EQ(player->GetTransform().Position(), respawn);

    // Runs past the end of the countdown, which would restart the game if accepting had not
    // stopped it. The offer is only hidden, so its timeWait can still be read.
    RunSeconds(offer->timeWait + 1.0);
    EXPECT_EQ(restarts, 0) << "a revive before the end of the countdown never restarts";
    EXPECT_EQ(Engine().FindObjectOfType<ReviveGUIPZ>(), nullptr);
    EXPECT_TRUE(IsLoaded("World 01"));
}

TEST_F(RunLoopTest, AReviveBeforeAnyCheckpointReturnsToTheOrigin) {
    ReviveGUIPZ* offer = DieAndWaitForTheOffer();
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(offer->acceptButton->Click());
    EXPECT_EQ(player->GetTransform().Position(), glm::vec3(0.f));
}

// The offer is hidden when taken and shown again at the next death: the same screen, with a
// fresh countdown, buttons that act once, and a countdown that still restarts when let run.
TEST_F(RunLoopTest, TheNextDeathShowsTheSameOfferAgainWithAFreshCountdown) {
    ReviveGUIPZ* first = DieAndWaitForTheOffer();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->acceptButton->Click());
    EXPECT_EQ(Engine().FindObjectOfType<ReviveGUIPZ>(), nullptr) << "hidden once taken";
    RunSeconds(2.0);

    ReviveGUIPZ* again = DieAndWaitForTheOffer();
    ASSERT_EQ(again, first);
    EXPECT_GT(again->progressImage->FillAmount(), 0.f);
    // The fill grows as time passes, so a low value shows that the countdown did not carry on from
    // the first offer.
    EXPECT_LT(again->progressImage->FillAmount(), 0.5f) << "a countdown begun anew";
    int revives = 0;
    const engine::ListenerId counting = player->OnRevive.Add([&revives] { ++revives; });
    ASSERT_TRUE(again->acceptButton->Click());
    EXPECT_EQ(revives, 1) << "the button was wired once";
    // The listener refers to a local variable, so it is removed before the test ends.
    player->OnRevive.Remove(counting);
    EXPECT_TRUE(player->IsAlive());

    ReviveGUIPZ* third = DieAndWaitForTheOffer();
    ASSERT_EQ(third, first);
    RunSeconds(third->timeWait + 0.1);
    EXPECT_EQ(restarts, 1);
}

TEST_F(RunLoopTest, LettingTheCountdownRunOutRestartsTheGameOnce) {
    ReviveGUIPZ* offer = DieAndWaitForTheOffer();
    ASSERT_NE(offer, nullptr);
    RunSeconds(offer->timeWait + 0.1);
    EXPECT_EQ(restarts, 1);
    // Leaves time for the scene change that follows the restart, and for a second restart to show
    // up if there were one.
    RunSeconds(1.0);
    EXPECT_TRUE(IsLoaded("StartScene"));
    EXPECT_FALSE(IsLoaded("World 01"));
    EXPECT_EQ(restarts, 1);
}

TEST_F(RunLoopTest, DecliningRestartsOnceAndAPressInTheSameFrameChangesNothing) {
    ReviveGUIPZ* offer = DieAndWaitForTheOffer();
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(offer->noThanksButton->Click());
    // All three answers come without a frame in between. The first one decides: the revive must
    // not bring the player back, and the second refusal must not restart again.
    offer->OnClickReviveButton();
    offer->Deny();
    EXPECT_EQ(restarts, 1);
    EXPECT_FALSE(player->IsAlive());
    RunSeconds(7.0);
    EXPECT_EQ(restarts, 1);
}

TEST_F(RunLoopTest, TheWorldGateSendsTheNextRunToTheSecondWorld) {
    auto* gate = Engine().FindObjectOfType<WorldGatePZ>();
    ASSERT_NE(gate, nullptr);
    PutPlayerAt(gate->GetTransform().Position() + glm::vec3(0.f, 1.f, 0.f));
    EXPECT_EQ(settings.GetString("map"), "2");
    gate->OnPlayerEnter(*player);  // entered again while the change is under way

    auto worldChange = [this] {
        for (auto* canvas : Engine().FindObjectsOfType<engine::ui::Canvas>()) {
            if (canvas->Name() == "LoadWorldGUIPZ") return true;
        }
        return false;
    };
    // PutPlayerAt has already used 0.05 s. This stop is therefore at 0.45 s, before the half
    // second, the next at 0.65 s, after it, and the third at 1.65 s, past the restart due at about
    // 1.5 s.
    RunSeconds(0.4);
    EXPECT_FALSE(worldChange());
    RunSeconds(0.2);
    EXPECT_TRUE(worldChange()) << "half a second after the entry";
    EXPECT_EQ(restarts, 0);
    RunSeconds(1.0);
    EXPECT_EQ(restarts, 1) << "a second after the world-change screen";
    // Had the second entry started a change of its own, its restart would fall within these two
    // seconds.
    RunSeconds(2.0);
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(IsLoaded("StartScene"));
}

}  // namespace
}  // namespace parkour::testing
