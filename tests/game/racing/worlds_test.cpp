// Both worlds as authored: every link attached, and a bot made from the game's template runs
// from the first parkour area to the end of the route.

#include <gtest/gtest.h>

#include "engine/content_scene_source.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/nav.h"
#include "engine/physics.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "engine/type_registry.h"
#include "racing/parkour_bot.h"
#include "racing/race_ranking.h"
#include "register_types.h"

namespace parkour {
namespace {

// Built on first use and shared by the tests of both worlds, so the types are registered once.
const engine::TypeRegistry& Registry() {
    static engine::TypeRegistry* registry = [] {
        auto* r = new engine::TypeRegistry;  // lives as long as the test program
        app::RegisterAllTypes(*r);
        return r;
    }();
    return *registry;
}

class WorldsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(WorldsTest, LinksAttachAndABotRunsTheWholeRoute) {
    // Declared before anything is loaded, so that messages from the loading are captured too.
    engine::LogCapture log;
    engine::Resources resources(PARKOUR_CONTENT_DIR, Registry());
    engine::ContentSceneSource source(resources);
    engine::MemorySettings settings;
    // World 01's key gate opened in an earlier run: shut, the bots' route ends before it.
    settings.SetInt("world_01_gate_INTERACTED", 1);
    // The engine comes after the resources, scene source and settings it points to: locals are
    // destroyed in reverse order, so these outlive it.
    engine::Engine engine;
    engine.Provide<engine::Resources>(&resources);
    engine.Provide<engine::SettingsStore>(&settings);
    engine.Scenes().SetSource(&source);
    engine.AddSubsystem<engine::PhysicsWorld>();
    auto& nav = engine.AddSubsystem<engine::NavWorld>();
    // Set before the scene is loaded, so it already holds when the world's surfaces are built.
    nav.SetDeterministic(true);
    engine.AddSubsystem<engine::tween::TweenManager>(engine);
    engine.Scenes().LoadScene(GetParam());
    // The surfaces must be built before links can be judged, so the test stops here if a build is
    // still pending after three frames.
    engine.RunFrames(3);
    ASSERT_EQ(nav.PendingBuildCount(), 0);
    EXPECT_GE(nav.SurfaceCount(), 2);
    // Reported one by one without stopping, so a single run names every loose link.
    for (const auto& link : nav.UnattachedLinks())
        ADD_FAILURE() << "link " << (link ? link->Name() : "?") << " is not attached";
    for (const engine::LogEntry& entry : log.Snapshot()) {
        EXPECT_EQ(entry.text.find("content error"), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find("navigation"), std::string::npos) << entry.text;
    }

    ParkourArea* first = nullptr;
    std::vector<ParkourArea*> areas;
    for (ParkourArea* area : engine.FindObjectsOfType<ParkourArea>()) {
        areas.push_back(area);
        // Picked by name, so the order in which the areas are found does not matter.
        if (area->Name() == "Area 01") first = area;
    }
    ASSERT_NE(first, nullptr);
    auto prefab = engine::TemplateRef<ParkourBot>(resources.LoadTemplate("bots/JumperBot"));
    ParkourBot* bot = resources.Instantiate(prefab, first->GetTransform().Position(),
                                            glm::quat(1.f, 0.f, 0.f, 0.f));
    ASSERT_NE(bot, nullptr);
    bot->SetCurrentArea(first);
    bot->StartNewArea(true);
    // At most 60 * 180 = 10800 frames, three minutes of game time; the bot switching itself off
    // ends the loop earlier.
    for (int i = 0; i < 60 * 180 && bot->GetGameObject().ActiveSelf(); ++i) {
        engine.RunFrame();
        // Stops at the frame where the bot drops below the course, which tells more than a bot
        // that merely never arrives.
        ASSERT_GT(bot->GetTransform().Position().y, -0.3f) << "fell at " << i;
    }
    // The loop also ends when its frames run out, so finishing is checked separately.
    EXPECT_TRUE(bot->HasFinished());
    EXPECT_GT(bot->GroupsPassed(), 3);
}

// The values are scene names, passed unchanged to LoadScene.
INSTANTIATE_TEST_SUITE_P(BothWorlds, WorldsTest, ::testing::Values("World 01", "World 02"));

}  // namespace
}  // namespace parkour
