// Each shipped world, started as a player starts it: every checkpoint of its course can be
// entered, in course order, and moves the respawn point to its own start point.

#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ads.h"
#include "engine/engine.h"
#include "engine/local_server.h"
#include "engine/physics.h"
#include "engine/settings.h"
#include "flow/data_loader.h"
#include "flow/gameplay_manager.h"
#include "game_session.h"
#include "player/player.h"
#include "rooms/checkpoint.h"

namespace parkour {
namespace {

std::string BundledRemoteDocument() {
    std::ifstream in(std::string(PARKOUR_CONTENT_DIR) + "/config/remote.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct World {
    const char* map;  // the stored "map" that selects it
    const char* scene;
    std::size_t checkpoints;
    /// Places off the running path, level with a checkpoint, where a player stands at none.
    std::vector<glm::vec3> offThePath;
};
void PrintTo(const World& world, std::ostream* out) {
    *out << world.scene;
}

class WorldCheckpointsTest : public ::testing::TestWithParam<World> {
protected:
    void SetUp() override {
        DataLoader::ResetStaticsForTests();
        CheckPointPZ::LastCheckpointPosition = glm::vec3(0.f);
        ASSERT_TRUE(server.Start());
        server.Serve("/connectivity.txt", 200, "reachable");
        server.Serve("/config/remote.json", 200, BundledRemoteDocument(), "application/json");
        settings.SetString("map", GetParam().map);
        app::SessionConfig config;
        config.contentDir = PARKOUR_CONTENT_DIR;
        config.settings = &settings;
        config.ads = &ads;
        config.startup.connectivityUrl = server.Url("/connectivity.txt");
        config.startup.configUrl = server.Url("/config/remote.json");
        session = std::make_unique<app::GameSession>(config);
        session->LoadStartScene();
        entered = CheckPointPZ::OnEntered.Add(
            [this](CheckPointPZ& checkpoint) { names.push_back(checkpoint.Name()); });
    }
    void TearDown() override {
        CheckPointPZ::OnEntered.Remove(entered);
        session.reset();
        DataLoader::ResetStaticsForTests();
    }

    /// Runs until the world is loaded and its player plays (the start-up takes about 8 s).
    PlayerPZ* PlayTheWorld() {
        engine::Engine& engine = session->GetEngine();
        while (engine.GetTime().unscaledTime < 20.0) {
            engine.RunFrame();
            GameplayManagerPZ* manager = GameplayManagerPZ::Ins();
            if (engine.Scenes().GetSceneByName(GetParam().scene) && manager &&
                manager->IsPlaying() && manager->Player() && manager->Player()->IsAlive())
                return manager->Player();
        }
        return nullptr;
    }

    engine::ads::LoggingAds ads;
    engine::net::LocalServer server;
    engine::MemorySettings settings;
    std::unique_ptr<app::GameSession> session;
    std::vector<std::string> names;
    engine::ListenerId entered = 0;
};

TEST_P(WorldCheckpointsTest, EveryCheckpointIsEnteredInCourseOrder) {
    PlayerPZ* player = PlayTheWorld();
    ASSERT_NE(player, nullptr) << GetParam().scene << " never started";
    auto* rooms = session->GetEngine().FindObjectOfType<CheckPointManagerPZ>();
    ASSERT_NE(rooms, nullptr);
    ASSERT_EQ(rooms->rooms.size(), GetParam().checkpoints);

    std::vector<std::string> expected;
    float previousZ = -1e9f;
    for (auto& room : rooms->rooms) {
        ASSERT_NE(room.Get(), nullptr);
        CheckPointPZ& checkpoint = *room;
        SCOPED_TRACE(checkpoint.Name());
        auto* trigger = checkpoint.GetGameObject().GetComponent<engine::BoxCollider>();
        ASSERT_NE(trigger, nullptr) << "no trigger volume";
        ASSERT_TRUE(trigger->IsTrigger());
        ASSERT_NE(checkpoint.StartPoint.Get(), nullptr) << "no respawn point";
        const glm::vec3 at = checkpoint.GetTransform().Position();
        EXPECT_GT(at.z, previousZ) << "the rooms' list runs along the course";
        previousZ = at.z;
        EXPECT_FALSE(checkpoint.isUnlocked);

        // The player's feet just above the bottom of the volume, in its middle.
        const glm::vec3 center = at + trigger->Center();
        player->GetTransform().SetPosition(
            glm::vec3(center.x, center.y - trigger->Size().y / 2.f + 0.1f, center.z));
        session->RunSeconds(0.1);
        expected.push_back(checkpoint.Name());
        EXPECT_TRUE(checkpoint.isUnlocked);
        EXPECT_EQ(CheckPointPZ::LastCheckpointPosition, checkpoint.StartPoint->Position());
        EXPECT_EQ(settings.GetString(checkpoint.DoneKey()), "done");
    }
    EXPECT_EQ(names, expected);
}

TEST_P(WorldCheckpointsTest, APlayerOffTheRunningPathIsAtNoCheckpoint) {
    PlayerPZ* player = PlayTheWorld();
    ASSERT_NE(player, nullptr) << GetParam().scene << " never started";
    for (const glm::vec3& place : GetParam().offThePath) {
        SCOPED_TRACE(::testing::Message() << "x " << place.x << ", z " << place.z);
        player->GetTransform().SetPosition(place);
        session->RunSeconds(0.1);
        EXPECT_TRUE(names.empty()) << "at " << names.front();
        names.clear();
    }
}

// World 02's second checkpoint stands level with the warden's arena (x -6 to -1.5, behind its
// wall), where a fighting player walks along the wall and across the middle.
INSTANTIATE_TEST_SUITE_P(
    ShippedWorlds, WorldCheckpointsTest,
    ::testing::Values(World{"1", "World 01", 3, {}},
                      World{"2",
                            "World 02",
                            2,
                            {{-2.1f, 0.1f, 76.f}, {-3.75f, 0.1f, 76.f}, {-5.5f, 0.1f, 76.f}}}),
    [](const auto& info) { return std::string(info.param.scene).replace(5, 1, ""); });

}  // namespace
}  // namespace parkour
