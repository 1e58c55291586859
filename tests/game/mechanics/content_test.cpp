// The mechanics test scene of the game's own content loads every field, and its map button
// opens the bridge.

#include <memory>

#include <gtest/gtest.h>

#include "engine/content_scene_source.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "engine/type_registry.h"
#include "mechanics/interactables.h"
#include "mechanics/movers.h"
#include "mechanics/red_green.h"
#include "mechanics/traps.h"
#include "register_types.h"

namespace parkour {
namespace {

TEST(MechanicsContentTest, TheTestSceneLoadsCleanly) {
    engine::LogCapture log;
    engine::TypeRegistry registry;
    app::RegisterAllTypes(registry);
    engine::Resources resources(PARKOUR_CONTENT_DIR, registry);
    engine::ContentSceneSource source(resources);
    engine::MemorySettings settings;
    engine::Engine engine;
    engine.Provide<engine::Resources>(&resources);
    engine.Provide<engine::SettingsStore>(&settings);
    engine.Scenes().SetSource(&source);
    engine.AddSubsystem<engine::PhysicsWorld>();
    engine.AddSubsystem<engine::tween::TweenManager>(engine);
    engine.Scenes().LoadScene("MechanicsTest");
    engine.RunFrame();
    for (const engine::LogEntry& entry : log.Snapshot())
        EXPECT_EQ(entry.text.find("content error"), std::string::npos) << entry.text;

    auto* toggler = engine.FindObjectOfType<TransformTogglerPZ>();
    ASSERT_NE(toggler, nullptr);
    EXPECT_EQ(toggler->ease, engine::tween::Ease::InOutSine);
    EXPECT_EQ(toggler->openConfig.Angle, glm::vec3(0, 90, 0));
    auto* door = engine.FindObjectOfType<DoorPZ>();
    ASSERT_NE(door, nullptr);
    EXPECT_TRUE(door->reverseAngle);
    ASSERT_NE(engine.FindObjectOfType<MoveObjectPZ>(), nullptr);
    EXPECT_EQ(engine.FindObjectOfType<MoveObjectPZ>()->loopType, engine::tween::LoopType::Yoyo);
    ASSERT_NE(engine.FindObjectOfType<RedGreenGamePZ>(), nullptr);

    auto* button = engine.FindObjectOfType<MapButtonPZ>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->TotalToggle(), 2);
    EXPECT_EQ(toggler->main->LocalPosition(), glm::vec3(0, -3, 10)) << "started off: bridge down";
}

}  // namespace
}  // namespace parkour
