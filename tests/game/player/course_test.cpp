// The player template on the test course of the game's own content: what it can walk up,
// what stops it, and that it crosses the gap with a jump.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/content_scene_source.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "engine/type_registry.h"
#include "engine/ui.h"
#include "player/player.h"
#include "player/simple_character_controller.h"
#include "register_types.h"

namespace parkour::testing {
namespace {

// Members are built from the top down and destroyed in reverse, and that order matters. Resources
// takes the registry, the scene source takes the resources, and the engine is handed plain
// pointers to both and to the settings, so it is declared after them and goes first.
struct CourseTest : ::testing::Test {
    engine::TypeRegistry registry;
    std::unique_ptr<engine::Resources> resources;
    std::unique_ptr<engine::ContentSceneSource> source;
    engine::MemorySettings settings;
    engine::Engine engine;
    engine::input::Input* input = nullptr;
    PlayerPZ* player = nullptr;

    // Types are registered, services provided and the scene source set before LoadScene. The
    // player comes from a template rather than the scene, and stays null if the template, the
    // object or its component can't be had, which is why each test asserts on it first.
    CourseTest() {
        app::RegisterAllTypes(registry);
        resources = std::make_unique<engine::Resources>(PARKOUR_CONTENT_DIR, registry);
        source = std::make_unique<engine::ContentSceneSource>(*resources);
        engine.Provide<engine::Resources>(resources.get());
        engine.Provide<engine::SettingsStore>(&settings);
        engine.Scenes().SetSource(source.get());
        engine.AddSubsystem<engine::PhysicsWorld>();
        engine.AddSubsystem<engine::tween::TweenManager>(engine);
        input = &engine.AddSubsystem<engine::input::Input>();
        engine.Scenes().LoadScene("TestCourse");
        engine.RunFrame();
        auto playerTemplate = resources->LoadTemplate("characters/Player");
        engine::GameObject* object =
            playerTemplate ? resources->Instantiate(*playerTemplate) : nullptr;
        player = object ? object->GetComponent<PlayerPZ>() : nullptr;
        engine.RunFrame();
    }
    // The joystick input is static and outlives the fixture. A test that an ASSERT ends early
    // would otherwise leave the stick pushed for the next one.
    ~CourseTest() override { engine::ui::Joystick::input = glm::vec2{0.f, 0.f}; }

    /// Puts the player at `feet`, facing +Z, and activates it.
    void StartAt(const glm::vec3& feet) {
        player->Mover()->SetPosition(feet, glm::quat(1.f, 0.f, 0.f, 0.f));
        // Tests that loop reuse one player, so speed from the previous case must not carry into
        // the next.
        player->Mover()->ResetVelocity();
        player->SetIsActivated(true);
    }
    void Run(float seconds) {
        // The cast drops any fraction of a frame: 0.5 s gives 30 frames, 1.5 s gives 90.
        for (int i = 0; i < static_cast<int>(seconds * 60.f); ++i) engine.RunFrame();
    }
    glm::vec3 Feet() const { return player->GetTransform().Position(); }
};

TEST_F(CourseTest, ThePlayerTemplateIsWired) {
    ASSERT_NE(player, nullptr);
    ASSERT_NE(player->Mover(), nullptr);
    EXPECT_NE(player->Mover()->Controller(), nullptr);
    EXPECT_NE(player->Mover()->configs, nullptr);
    EXPECT_NE(player->Configs(), nullptr);
    EXPECT_NE(player->Rotator(), nullptr);
    EXPECT_NE(player->_mcamera.Get(), nullptr);
    EXPECT_NE(player->Storage(), nullptr);
    EXPECT_EQ(player->GetGameObject().Layer(), 6);
}

TEST_F(CourseTest, WallsStopItAtFullSpeedAndTheSlopeAndStepsLeadUp) {
    ASSERT_NE(player, nullptr);
    struct Case {
        const char* lane;
        float x;
        float maxZ;  // it must not get further (walls)
        float minRise;
    };
    // The fixture's capsule has a radius of 0.35, so against a face at z = 5 its centre stops at
    // 4.65, and the limit of 4.66 leaves 1 cm. For the slope, 40 is out of reach in the time given
    // and so sets no limit.
    const Case cases[] = {
        {"wall", 2.f, 5.f - 0.34f, 0.f},
        {"thin wall", 7.f, 5.f - 0.34f, 0.f},
        {"slope", -3.f, 40.f, 2.5f},
        {"low steps, then a high one", -8.f, 10.f - 0.34f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lane);
        StartAt({c.x, 0.01f, 0.f});
        engine::ui::Joystick::input = glm::vec2{0.f, 1.f};
        float highest = 0.f;
        float furthest = 0.f;
        // The extremes are taken on every frame, not at the end, so passing into a wall and being
        // pushed back out still counts as getting through.
        for (int i = 0; i < 150; ++i) {
            engine.RunFrame();
            highest = std::max(highest, Feet().y);
            furthest = std::max(furthest, Feet().z);
        }
        engine::ui::Joystick::input = glm::vec2{0.f, 0.f};
        EXPECT_LE(furthest, c.maxZ);
        EXPECT_GE(highest, c.minRise);
    }
}

TEST_F(CourseTest, AJumpGetsOnTheHighStep) {
    ASSERT_NE(player, nullptr);
    StartAt({-8.f, 0.37f, 8.f});
    engine::ui::Joystick::input = glm::vec2{0.f, 1.f};
    // At about 6 m/s half a second would cover 3 m, more than the 2 m to the step, so the player
    // is pressing against it when the check runs.
    Run(0.5f);
    EXPECT_LT(Feet().z, 10.f) << "held at the foot of it";
    player->Jump();
    // The stick stays forward through the jump. The limit of 120 frames makes a failed jump end in
    // a failed check after 2 s.
    for (int i = 0; i < 120 && Feet().z < 11.5f; ++i) engine.RunFrame();
    engine::ui::Joystick::input = glm::vec2{0.f, 0.f};
    // Half a second without input lets it settle, so the height below is that of standing and not
    // of a landing.
    Run(0.5f);
    EXPECT_GT(Feet().z, 11.f);
    EXPECT_NEAR(Feet().y, 0.86f, 0.1f) << "standing on it";
}

// Running over the edge drops into the pit; a jump from the edge lands beyond.
TEST_F(CourseTest, TheGapTakesAJump) {
    ASSERT_NE(player, nullptr);
    for (const bool jump : {false, true}) {
        SCOPED_TRACE(jump ? "jumping" : "running on");
        // The first pass ends in the pit, so the second depends on this teleport to bring the same
        // player back to the run-up.
        StartAt({0.f, 0.01f, 20.f});
        engine::ui::Joystick::input = glm::vec2{0.f, 1.f};
        while (Feet().z < 24.5f) engine.RunFrame();
        if (jump) player->Jump();
        Run(1.5f);
        engine::ui::Joystick::input = glm::vec2{0.f, 0.f};
        Run(0.5f);
        if (jump) {
            EXPECT_GT(Feet().z, 27.5f);
            EXPECT_NEAR(Feet().y, 0.f, 0.1f);
        } else {
            EXPECT_NEAR(Feet().y, -3.f, 0.1f) << "on the pit's floor";
        }
        EXPECT_TRUE(player->IsGrounded() || Feet().y < 0.1f);
    }
}

}  // namespace
}  // namespace parkour::testing
