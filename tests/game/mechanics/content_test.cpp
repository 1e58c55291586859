// The mechanics test scene of the game's own content loads every field, and its map button
// opens the bridge; the set pieces of the worlds are wired to everything they use.

#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content_scene_source.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "engine/type_registry.h"
#include "items/items.h"
#include "mechanics/interactables.h"
#include "mechanics/movers.h"
#include "mechanics/pickups.h"
#include "mechanics/red_green.h"
#include "mechanics/traps.h"
#include "register_types.h"

namespace parkour {
namespace {

// Hands the registry back so that a member initializer can fill it and pass it on in one
// expression.
engine::TypeRegistry& WithAllTypes(engine::TypeRegistry& registry) {
    app::RegisterAllTypes(registry);
    return registry;
}

/// The game's content on an engine with physics, tweens and in-memory settings.
struct ContentEngine {
    // Declared first, so that it already listens while the content below is set up and the scene
    // is loaded.
    engine::LogCapture log;
    engine::TypeRegistry registry;
    // The types have to be registered by the time the resources are built on them, which is why
    // the call sits inside this initializer and `registry` is declared above it.
    engine::Resources resources{PARKOUR_CONTENT_DIR, WithAllTypes(registry)};
    engine::ContentSceneSource source{resources};
    engine::MemorySettings settings;
    // Declared last and so destroyed first: it holds plain pointers to the resources, the settings
    // and the scene source above.
    engine::Engine engine;

    explicit ContentEngine(const char* scene) {
        engine.Provide<engine::Resources>(&resources);
        engine.Provide<engine::SettingsStore>(&settings);
        engine.Scenes().SetSource(&source);
        engine.AddSubsystem<engine::PhysicsWorld>();
        engine.AddSubsystem<engine::tween::TweenManager>(engine);
        engine.Scenes().LoadScene(scene);
        // One frame runs before the log is read, so content errors reported during the first
        // update count as well as those from loading.
        engine.RunFrame();
        for (const engine::LogEntry& entry : log.Snapshot())
            EXPECT_EQ(entry.text.find("content error"), std::string::npos) << entry.text;
    }
};

TEST(MechanicsContentTest, TheTestSceneLoadsCleanly) {
    ContentEngine content("MechanicsTest");
    engine::Engine& engine = content.engine;

    auto* toggler = engine.FindObjectOfType<TransformTogglerPZ>();
    // ASSERT leaves the test at once, which keeps a missing object from being dereferenced on the
    // next line; plain value checks use EXPECT and carry on.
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

// True for an empty list as well, so a caller that needs at least one entry has to check that
// separately, as is done for the doll's toggles.
template <class T>
bool AllPresent(const std::vector<engine::Ref<T>>& refs) {
    return std::all_of(refs.begin(), refs.end(),
                       [](const auto& ref) { return static_cast<bool>(ref); });
}

// A set piece with a missing part loads without a content error (an empty field is allowed),
// and then silently does nothing on the course.
TEST(MechanicsContentTest, EveryWorldsSetPiecesHaveAllTheirParts) {
    for (const char* world : {"World 01", "World 02"}) {
        SCOPED_TRACE(world);
        // A fresh engine, registry and settings for each world, so nothing found or stored in the
        // first can satisfy a check on the second.
        ContentEngine content(world);
        const engine::Engine& engine = content.engine;

        const auto games = engine.FindObjectsOfType<RedGreenGamePZ>(true);
        // A failed ASSERT in this loop returns from the whole test: if World 01 fails here, World
        // 02 is not looked at.
        ASSERT_EQ(games.size(), 1u);
        for (const RedGreenGamePZ* game : games) {
            // The `&&` chain tests `bar` before reading through it, so a missing outer part fails
            // the check instead of crashing it.
            EXPECT_TRUE(game->bar && game->bar->bar && game->warning && game->playArea &&
                        game->killArea);
            EXPECT_TRUE(game->readyWarning && game->readySound) << "the warning before the watch";
            ASSERT_TRUE(game->dollToggler);
            EXPECT_FALSE(game->dollToggler->toggles.empty());
            EXPECT_TRUE(AllPresent(game->dollToggler->toggles));
            // The count is exact: adding or removing a shooter in either world's content means
            // changing this number too.
            ASSERT_EQ(game->shooters.size(), 2u);
            for (const auto& shooter : game->shooters) {
                ASSERT_TRUE(shooter);
                EXPECT_TRUE(shooter->shootPoint && shooter->model && shooter->bulletPrefab);
            }
        }

        const auto buttons = engine.FindObjectsOfType<MapButtonPZ>(true);
        EXPECT_FALSE(buttons.empty());
        for (const MapButtonPZ* button : buttons) {
            EXPECT_GT(button->TotalToggle(), 0);
            // Either list may be empty here; the check on `TotalToggle()` above is the one that
            // rejects a button with nothing to toggle.
            EXPECT_TRUE(AllPresent(button->outsideToggles) && AllPresent(button->insideToggles));
            EXPECT_TRUE(button->objectParent);
            // An implication written as an or: a button that doesn't save passes without `data`,
            // one that saves must have it.
            EXPECT_TRUE(!button->saveState || button->data) << "a stored use needs its key";
        }
        for (const TransformTogglerPZ* toggler : engine.FindObjectsOfType<TransformTogglerPZ>(true))
            EXPECT_TRUE(toggler->main) << toggler->GetGameObject().Name();

        const auto items = engine.FindObjectsOfType<ItemPZ>(true);
        // A lower limit only, so worlds may gain items freely; each one found still has to pass
        // the checks below.
        EXPECT_GE(items.size(), 3u);
        for (const ItemPZ* item : items) {
            EXPECT_TRUE(item->Data && item->Data->Prefab) << item->GetGameObject().Name();
            EXPECT_TRUE(item->Mover && item->Mover->Graphic()) << item->GetGameObject().Name();
            EXPECT_NE(item->GetComponent<ItemPickupPZ>(), nullptr);
        }
        // For these three kinds it is enough that the world has one; their fields are not
        // examined.
        EXPECT_FALSE(engine.FindObjectsOfType<TrapPZ>(true).empty());
        EXPECT_FALSE(engine.FindObjectsOfType<TrapGroundPZ>(true).empty());
        EXPECT_FALSE(engine.FindObjectsOfType<DoorPZ>(true).empty());
    }
}

}  // namespace
}  // namespace parkour
