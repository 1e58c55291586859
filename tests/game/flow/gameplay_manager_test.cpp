/*
 * Plays the game from the end of its start-up through worlds, death, restart and rooms. The
 * start-up opens the gameplay scene, whose manager picks a world from the settings, has the world
 * loader bring it in and then starts the play clock. Most checks let a fraction of a second pass
 * first, because scenes finish loading over frames. Static events report the steps, and the tests
 * remove their listeners because these capture local variables.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_item.h"
#include "audio/audio_manager.h"
#include "bots/parkour_area.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "flow/app_manager.h"
#include "flow/gameplay_manager.h"
#include "flow/world_loader.h"
#include "flow_fixture.h"
#include "foundation/dont_destroy_tag.h"
#include "player/player.h"
#include "rooms/checkpoint.h"

namespace parkour::testing {
namespace {

// The start-up takes a little over 8 s; the gameplay scene then starts its run.
constexpr double kGameplayStarts = 8.1;

// The player stands where it was put: its motor holds its feet a few centimetres above the
// ground it was put on.
void ExpectStandingAt(const glm::vec3& feet, const glm::vec3& point) {
    // Sideways the position must match to float precision. In height it may lie from 0.01 below to
    // 0.1 above the point, which leaves room for the motor's gap.
    EXPECT_FLOAT_EQ(feet.x, point.x);
    EXPECT_FLOAT_EQ(feet.z, point.z);
    EXPECT_GE(feet.y, point.y - 0.01f);
    EXPECT_LE(feet.y, point.y + 0.1f);
}

// Adds the step from a started game to a running gameplay scene, plus lookups that are repeated on
// each call because the manager and the loading screen come and go with their scenes.
class GameplayTest : public FlowTest {
protected:
    void StartRun() {
        StartGame();
        RunUntil(kGameplayStarts);
        ASSERT_NE(GameplayManagerPZ::Ins(), nullptr);
    }
    GameplayManagerPZ& Manager() { return *GameplayManagerPZ::Ins(); }
    // Gives null once the canvas is gone, which the tests take as the sign that loading has ended.
    engine::GameObject* LoadingScreen() {
        for (auto* canvas : Engine().FindObjectsOfType<engine::ui::Canvas>()) {
            if (canvas->Name() == "LoadingGUI") return &canvas->GetGameObject();
        }
        return nullptr;
    }
};

TEST_F(GameplayTest, StoredMapChoosesTheWorld) {
    struct Case {
        const char* map;
        const char* world;
    };
    // The stored text is compared exactly: only "2" leads to the second world, while "02", "2 "
    // with a trailing space and a missing key fall back to the first.
    for (const Case& c : {Case{nullptr, "World 01"}, Case{"1", "World 01"}, Case{"02", "World 01"},
                          Case{"2", "World 02"}, Case{"2 ", "World 01"}}) {
        SCOPED_TRACE(c.map ? c.map : "(absent)");
        DataLoader::ResetStaticsForTests();
        // The settings outlive the session, so without this the case with no stored map would
        // depend on what ran before it.
        settings.DeleteAll();
        if (c.map) settings.SetString("map", c.map);
        StartRun();
        ASSERT_NE(Manager().CurrentWorld(), nullptr);
        EXPECT_EQ(Manager().CurrentWorld()->Name, c.world);
        // The manager has chosen its world at this point, but the scene itself needs some frames
        // to load.
        RunSeconds(0.2);
        EXPECT_TRUE(IsLoaded(c.world));
        session.reset();
    }
}

TEST_F(GameplayTest, PlayStartsWhileTheLoadingBarStillFillsForFourSeconds) {
    StartRun();
    const double start = Engine().GetTime().time;
    RunSeconds(0.2);
    EXPECT_TRUE(IsLoaded("World 01"));
    EXPECT_TRUE(Manager().IsPlaying()) << "the world loads well within the bar's 4 seconds";
    ASSERT_NE(LoadingScreen(), nullptr);
    PlayerPZ* player = Manager().Player();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsActivated());

    auto* rooms = Engine().FindObjectOfType<CheckPointManagerPZ>();
    ASSERT_NE(rooms, nullptr);
    const glm::vec3 startPoint = rooms->areas.front()->FirstPointGroup->GetTransform().Position();
    ExpectStandingAt(player->GetTransform().Position(), startPoint);

    // At 1.95 s of 4 s a steady fill stands at 0.4875, inside the accepted band from 0.48 to 0.52.
    RunUntil(start + 1.95);
    auto* fill = LoadingScreen()
                     ->GetTransform()
                     .Find("LoadingBar/Fill")
                     ->GetGameObject()
                     .GetComponent<engine::ui::Image>();
    EXPECT_NEAR(fill->FillAmount(), 0.5f, 0.02f);
    // The two times around 4 s bracket the end: the screen is still there at 3.9 s and gone at 4.1
    // s.
    RunUntil(start + 3.9);
    EXPECT_NE(LoadingScreen(), nullptr);
    RunUntil(start + 4.1);
    EXPECT_EQ(LoadingScreen(), nullptr);
}

TEST_F(GameplayTest, PlayClockStopsWhileDeadAndResumesAfterRevive) {
    StartRun();
    std::vector<float> raised;
    const auto listener =
        GameplayManagerPZ::OnUpdatePlayTime.Add([&](float time) { raised.push_back(time); });
    RunSeconds(1.0);
    const float alive = Manager().playTime;
    EXPECT_GT(alive, 0.5f);
    ASSERT_GE(raised.size(), 59u) << "raised every frame of play";
    EXPECT_FLOAT_EQ(raised.back(), alive) << "with the clock's new value";
    EXPECT_LT(raised.front(), raised.back());

    Manager().Player()->Die(true);
    // Counted after Die, so an event raised by the death itself would not disturb the comparison
    // below.
    const std::size_t beforeDeath = raised.size();
    RunSeconds(1.0);
    EXPECT_FLOAT_EQ(Manager().playTime, alive);
    EXPECT_EQ(raised.size(), beforeDeath) << "nothing raised while the player is dead";
    Manager().Revive();
    RunSeconds(0.5);
    // Removed before the checks, because the listener writes into a local vector and the static
    // event would keep calling it after the test ends.
    GameplayManagerPZ::OnUpdatePlayTime.Remove(listener);
    // Half a second of play must add more than 0.4 s to the old value: the clock goes on from
    // where it stopped instead of starting at zero, and the second spent dead is not added.
    EXPECT_GT(Manager().playTime, alive + 0.4f);
    EXPECT_FLOAT_EQ(raised.back(), Manager().playTime);
    ExpectStandingAt(Manager().Player()->GetTransform().Position(),
                     CheckPointPZ::LastCheckpointPosition);
}

TEST_F(GameplayTest, WorldLoaderRaisesLoadedThenCompleteThenCallsFinish) {
    StartRun();
    RunSeconds(0.2);
    // StartRun has brought up "World 01", so loading the second world is a real change and the
    // last check can see the first one leave.
    auto world = session->GetResources().Load<WorldDataPZ>("datas/worlds/World 02");
    ASSERT_NE(world, nullptr);
    WorldLoaderPZ* loader = WorldLoaderPZ::Ins();
    ASSERT_NE(loader, nullptr);

    std::vector<std::string> order;
    const auto start = WorldLoaderPZ::OnLoadWorldStart.Add([&] { order.push_back("start"); });
    // Captures the loader and the world as well, so the entry records the loader's state at the
    // moment of the event and not after the load has finished.
    const auto loaded = WorldLoaderPZ::OnLoadedNewWorld.Add([&] {
        // The loader counts as done with this world before it tells anyone.
        const bool ready = loader->IsInitialized() && loader->currentWorld() == world.get();
        order.push_back(ready && IsLoaded("World 02") ? "loaded" : "loaded too early");
    });
    const auto complete = WorldLoaderPZ::OnLoadWorldComplete.Add(
        [&](WorldDataPZ* done) { order.push_back("complete " + done->Name); });
    loader->LoadWorld(world, [&] { order.push_back("finish"); });
    RunSeconds(0.3);
    WorldLoaderPZ::OnLoadWorldStart.Remove(start);
    WorldLoaderPZ::OnLoadedNewWorld.Remove(loaded);
    WorldLoaderPZ::OnLoadWorldComplete.Remove(complete);

    EXPECT_EQ(order, (std::vector<std::string>{"start", "loaded", "complete World 02", "finish"}));
    EXPECT_FALSE(IsLoaded("World 01")) << "the world scene replaced the one before";
}

TEST_F(GameplayTest, ReplayRaisesReplayBeforeRestart) {
    StartRun();
    std::vector<std::string> order;
    const auto replay = GameplayManagerPZ::OnReplay.Add([&] { order.push_back("replay"); });
    const auto restart = GameplayManagerPZ::OnRestart.Add([&] { order.push_back("restart"); });
    Manager().Replay();
    GameplayManagerPZ::OnReplay.Remove(replay);
    GameplayManagerPZ::OnRestart.Remove(restart);
    EXPECT_EQ(order, (std::vector<std::string>{"replay", "restart"}));
}

TEST_F(GameplayTest, RestartReturnsToTheStartSceneWithoutFetchingAgain) {
    StartRun();
    RunSeconds(0.5);
    // Both pages are summed into one baseline, so a repeated connectivity test would be noticed
    // just like a repeated download.
    const int requests = server.RequestCount(kConfigPath) + server.RequestCount(kConnectivityPath);
    ads.ClearCalls();
    Manager().RestartGame();
    // Checked before another frame runs: the interstitial is requested inside RestartGame itself.
    EXPECT_EQ(ads.Calls(), (std::vector<std::string>{"Ads: interstitial"}));
    RunSeconds(0.1);
    ASSERT_EQ(Engine().Scenes().SceneCount(), 1);
    EXPECT_EQ(Engine().Scenes().GetSceneAt(0)->Name(), "StartScene");
    EXPECT_EQ(WLExtension::DontDestroyTag::Instance(), nullptr);
    EXPECT_EQ(GameplayManagerPZ::Ins(), nullptr);
    EXPECT_EQ(PlayerPZ::Instance(), nullptr) << "the player went with the persistent root";

    // Ten seconds are longer than the whole start-up sequence, so a second run of it would have
    // shown up as new requests or a changed scene.
    RunSeconds(10.0);
    EXPECT_EQ(server.RequestCount(kConfigPath) + server.RequestCount(kConnectivityPath), requests);
    EXPECT_TRUE(IsLoaded("StartScene")) << "the second start scene waits for its controls";
    EXPECT_EQ(Engine().FindObjectsOfType<DataLoader>().size(), 1u);
    // The start-up object of the new start scene removed itself whole: one application
    // manager, one audio manager, still playing the music.
    EXPECT_EQ(Engine().FindObjectsOfType<AppManagerPZ>().size(), 1u);
    EXPECT_EQ(Engine().FindObjectsOfType<WLExtension::AudioManager>().size(), 1u);
    ASSERT_NE(WLExtension::AudioManager::Ins(), nullptr);
    ASSERT_NE(WLExtension::AudioManager::Ins()->bgAudioItem.Get(), nullptr);
    EXPECT_TRUE(WLExtension::AudioManager::Ins()->bgAudioItem->IsPlaying());

    // Its play button starts a new run, which reads the stored world again.
    for (auto* button : Engine().FindObjectsOfType<engine::ui::Button>()) {
        // The button is found by its object's name, so renaming "Play" in the content would leave
        // nothing clicked and the checks below would fail.
        if (button->Name() == "Play") button->Click();
    }
    RunSeconds(0.3);
    EXPECT_TRUE(IsLoaded("World 01"));
    ASSERT_NE(GameplayManagerPZ::Ins(), nullptr);
    EXPECT_TRUE(Manager().IsPlaying());
}

TEST_F(GameplayTest, TeleportsAtTheEndsOfTheCourseDoNothing) {
    StartRun();
    RunSeconds(0.2);
    PlayerPZ* player = Manager().Player();
    // The position is compared exactly afterwards, which works because no frame runs in between
    // that could move the player.
    const glm::vec3 before = player->GetTransform().Position();
    // The bots' start-up registered the world's room manager once the world had loaded.
    auto* rooms = Engine().FindObjectOfType<CheckPointManagerPZ>();
    ASSERT_EQ(Manager().RoomManager(), rooms);
    Manager().GoToLastRoom();
    EXPECT_EQ(player->GetTransform().Position(), before) << "no room before the first";

    Manager().NextRoom();
    // From the first room, index 0, the next one is index 1, and the player lands exactly on its
    // start point.
    EXPECT_EQ(player->GetTransform().Position(), rooms->rooms[1]->StartPoint->Position());

    // Reporting the last room as reached makes it the current one without playing through the
    // course, so NextRoom has nowhere left to go.
    rooms->OnReachRoom(rooms->rooms.back()->Data.get());
    const glm::vec3 atLast = player->GetTransform().Position();
    Manager().NextRoom();
    EXPECT_EQ(player->GetTransform().Position(), atLast) << "no room after the last";

    // Go takes the target room's data and does not depend on the neighbours: it jumps from the
    // last room straight back to the first.
    Manager().Go(rooms->rooms[0]->Data.get());
    EXPECT_EQ(player->GetTransform().Position(), rooms->rooms[0]->StartPoint->Position());
}

TEST_F(GameplayTest, UseVehicleHasTheBoosterManagerGrantIt) {
    StartRun();
    auto jetpack = session->GetResources().Load<VehicleDataPZ>("datas/vehicles/Jetpack");
    ASSERT_NE(jetpack, nullptr);
    log.Clear();
    Manager().UseVehicle(jetpack.get(), "shop");
    // Exactly two entries, one for showing the vehicle and one for the grant, so a vehicle granted
    // twice would fail here. The log is cleared just before the call to keep start-up lines out of
    // the count.
    EXPECT_EQ(log.Entries().size(), 2u);
    EXPECT_TRUE(log.Contains("[Vehicle] Showing fly vehicle: vehicle_jetpack"));
    EXPECT_TRUE(log.Contains("[BoosterManager] Vehicle granted: vehicle_jetpack"));
}

}  // namespace
}  // namespace parkour::testing
