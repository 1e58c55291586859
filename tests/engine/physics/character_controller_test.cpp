#include <cmath>
#include <functional>
#include <string>

#include <glm/trigonometric.hpp>

#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

constexpr float kSkin = CharacterController::kSkinWidth;

struct ControllerTest : PhysicsTest {
    ControllerTest() { engine.RunFrame(); }  // from here on a frame's delta is 1/60 s

    /// A 2 m tall, 0.5 m wide capsule standing with its feet at `feet`.
    CharacterController& AddController(const glm::vec3& feet, int layer = 0,
                                       const std::string& name = "player") {
        GameObject& object = Place(name, feet, layer);
        auto* controller = object.AddComponent<CharacterController>();
        controller->SetHeight(2.f);
        controller->SetRadius(0.5f);
        controller->SetCenter({0, 1, 0});
        return *controller;
    }
    BoxCollider& AddFloor() { return AddBox("floor", {0, -0.5f, 0}, {60, 1, 60}); }
    /// A ramp rising towards +Z from z = 1 at `degrees` from level, as a mesh quad.
    MeshCollider& AddRamp(float degrees) {
        const float length = 6.f;
        const float rise = length * std::tan(glm::radians(degrees));
        auto* ramp = Place("ramp", {0, 0, 0}).AddComponent<MeshCollider>();
        ramp->SetMesh({{-3, 0, 1}, {3, 0, 1}, {3, rise, 1 + length}, {-3, rise, 1 + length}},
                      {0, 2, 1, 0, 3, 2});
        return *ramp;
    }
    void ClearScene() {
        engine.ForEachRoot([&](GameObject& root) { engine.Destroy(&root); });
        engine.RunFrame();
    }
    glm::vec3 Feet(const CharacterController& controller) {
        return controller.GetTransform().Position();
    }
    /// Walks one frame's worth at `speed` m/s along `direction`, pressed down a little as
    /// gravity would.
    void Walk(CharacterController& controller, const glm::vec3& direction, float speed,
              int frames) {
        for (int i = 0; i < frames; ++i) {
            controller.Move(direction * speed / 60.f + glm::vec3(0, -0.05f, 0));
            engine.RunFrame();
        }
    }
};

TEST_F(ControllerTest, StopsOnAFloorOfEitherKindAndIsGrounded) {
    const std::function<void(ControllerTest&)> floors[] = {
        [](ControllerTest& t) { t.AddFloor(); },
        [](ControllerTest& t) { t.AddFloorMesh("floor", 0.f, 30.f); },
    };
    for (const auto& addFloor : floors) {
        addFloor(*this);
        CharacterController& player = AddController({0, 3, 0});
        const CollisionFlags flags = player.Move({0, -10, 0});
        EXPECT_EQ(flags, CollisionFlags::Below);
        EXPECT_TRUE(player.IsGrounded());
        EXPECT_NEAR(Feet(player).y, kSkin, 2e-3f);
        EXPECT_NEAR(player.Velocity().y, (Feet(player).y - 3.f) * 60.f, 1e-2f);
        // Pressed down again it stays where it is.
        player.Move({0, -1, 0});
        EXPECT_NEAR(Feet(player).y, kSkin, 2e-3f);
        EXPECT_TRUE(player.IsGrounded());
        player.Move({1, 0, 0});
        EXPECT_FALSE(player.IsGrounded()) << "a move that touches nothing clears the flags";
        ClearScene();
    }
}

TEST_F(ControllerTest, SlidesAlongAWallKeepingTheMotionAlongIt) {
    AddBox("wall", {0, 1, 2}, {20, 2, 1});  // its face at z = 1.5
    CharacterController& player = AddController({0, 0, 0});
    player.GetGameObject().GetTransform().SetPosition({0, 0.01f, 0});
    const CollisionFlags flags = player.Move({1, 0, 3});
    EXPECT_EQ(flags, CollisionFlags::Sides);
    EXPECT_NEAR(Feet(player).z, 1.5f - 0.5f - kSkin, 2e-3f);
    EXPECT_NEAR(Feet(player).x, 1.f, 2e-3f) << "the part along the wall is kept";
    EXPECT_NEAR(Feet(player).y, 0.01f, 1e-4f);
    ExpectNear(player.Velocity(), (Feet(player) - glm::vec3(0, 0.01f, 0)) * 60.f, 1e-2f);
}

TEST_F(ControllerTest, ClimbsWalkableSlopesCurbsAndStairsButNotWallsHighStepsOrSteepSlopes) {
    struct Case {
        const char* obstacle;
        std::function<void(ControllerTest&)> build;
        bool climbs;
        float minimumRise;  // when it climbs
    };
    const Case cases[] = {
        {"1 m wall",
         [](ControllerTest& t) {
             t.AddBox("wall", {0, 0.5f, 3}, {6, 1, 2});
         },
         false, 0},
        {"40 cm step",
         [](ControllerTest& t) {
             t.AddBox("step", {0, 0.2f, 3}, {6, 0.4f, 2});
         },
         false, 0},
        {"25 cm stairs",
         [](ControllerTest& t) {
             for (int i = 0; i < 4; ++i) {
                 const float top = 0.25f * static_cast<float>(i + 1);
                 t.AddBox("stair", {0, top / 2, 2.5f + 0.4f * i + 10.f}, {6, top, 20});
             }
         },
         true, 0.95f},
        {"60 degree slope", [](ControllerTest& t) { t.AddRamp(60.f); }, false, 0},
        {"30 degree slope", [](ControllerTest& t) { t.AddRamp(30.f); }, true, 1.f},
        {"5 cm curb",
         [](ControllerTest& t) {
             t.AddBox("curb", {0, 0.025f, 7}, {6, 0.05f, 10});
         },
         true, 0.04f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.obstacle);
        AddFloor();
        c.build(*this);
        CharacterController& player = AddController({0, kSkin, 0});
        Walk(player, {0, 0, 1}, 4.f, 90);
        const float rise = Feet(player).y;
        if (c.climbs) {
            EXPECT_GT(rise, c.minimumRise);
        } else {
            EXPECT_LT(rise, 0.02f);
            EXPECT_LT(Feet(player).z, 2.f) << "held at the foot of it";
        }
        ClearScene();
    }
}

TEST_F(ControllerTest, ThinWallsAndCornersHoldAtThirtyMetresPerSecond) {
    struct Case {
        const char* what;
        std::function<void(ControllerTest&)> build;
        glm::vec3 direction;
    };
    // 5 cm walls across +Z at z = 4; the corner closes +X at x = 4 as well.
    const Case cases[] = {
        {"box wall",
         [](ControllerTest& t) {
             t.AddBox("wall", {0, 1, 4}, {20, 4, 0.05f});
         },
         {0, 0, 1}},
        {"mesh wall of one quad",
         [](ControllerTest& t) {
             auto* wall = t.Place("wall", {0, 0, 4}).AddComponent<MeshCollider>();
             wall->SetMesh({{-10, -1, 0}, {10, -1, 0}, {10, 3, 0}, {-10, 3, 0}},
                           {0, 1, 2, 0, 2, 3});
         },
         {0, 0, 1}},
        {"corner",
         [](ControllerTest& t) {
             t.AddBox("wall", {0, 1, 4}, {8, 4, 0.05f});
             t.AddBox("side", {4, 1, 0}, {0.05f, 4, 8});
         },
         glm::normalize(glm::vec3(1, 0, 1))},
        {"corner, grazing",
         [](ControllerTest& t) {
             t.AddBox("wall", {0, 1, 4}, {8, 4, 0.05f});
             t.AddBox("side", {4, 1, 0}, {0.05f, 4, 8});
         },
         glm::normalize(glm::vec3(1, 0, 3))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.build(*this);
        CharacterController& player = AddController({0, 0.1f, 0});
        for (int frame = 0; frame < 40; ++frame) {
            player.Move(c.direction * (30.f / 60.f));
            engine.RunFrame();
            // Touching the wall is as far as it may get.
            ASSERT_LE(Feet(player).z, 4.f - 0.5f) << "through the wall at frame " << frame;
            ASSERT_LE(Feet(player).x, 4.f - 0.5f + (c.direction.x == 0 ? 20.f : 0.f));
        }
        // One huge move in a single call is cut up as well.
        player.Move(c.direction * 80.f);
        EXPECT_LE(Feet(player).z, 4.f - 0.5f);
        ClearScene();
    }
}

TEST_F(ControllerTest, ADisabledControllerNeitherMovesNorCollides) {
    CharacterController& player = AddController({0, 0, 0});
    player.Move({1, 0, 0});
    player.SetEnabled(false);
    EXPECT_EQ(player.Move({5, 0, 0}), CollisionFlags::None);
    ExpectNear(Feet(player), {1, 0, 0});
    ExpectNear(player.Velocity(), {0, 0, 0});
    EXPECT_FALSE(world.Raycast({1, 1, -5}, {0, 0, 1})) << "rays pass through it";

    CharacterController& other = AddController({-1, 0, 0}, 0, "other");
    other.Move({4, 0, 0});
    ExpectNear(Feet(other), {3, 0, 0});  // others pass through it

    player.SetEnabled(true);
    other.Move({-4, 0, 0});
    EXPECT_NEAR(Feet(other).x, 1.f + 1.f + kSkin, 2e-3f) << "enabled again, it blocks";
    EXPECT_TRUE(world.Raycast({1, 1, -5}, {0, 0, 1}));
}

TEST_F(ControllerTest, CeilingsSetAboveAndCrouchingGoesUnderThem) {
    AddFloor();
    AddBox("low ceiling", {0, 2.3f, 3}, {6, 1, 2});  // its underside at y = 1.8
    CharacterController& player = AddController({0, kSkin, 0});
    EXPECT_EQ(player.Move({0, 1, 0}), CollisionFlags::None);
    player.GetTransform().SetPosition({0, kSkin, 3});  // a teleport is taken by the next move
    player.SetHeight(1.5f);
    player.SetCenter({0, 0.75f, 0});
    EXPECT_EQ(player.Move({0, 1, 0}), CollisionFlags::Above);
    EXPECT_NEAR(Feet(player).y, 1.8f - 1.5f - kSkin, 2e-3f);

    // Standing height walks into the ceiling's edge; crouched it walks under.
    player.GetTransform().SetPosition({0, kSkin, 0});
    player.SetHeight(2.f);
    player.SetCenter({0, 1, 0});
    player.Move({0, 0, 3});
    EXPECT_LT(Feet(player).z, 1.7f);
    player.SetHeight(1.5f);
    player.SetCenter({0, 0.75f, 0});
    player.Move({0, 0, 3});
    EXPECT_GT(Feet(player).z, 2.9f);
}

TEST_F(ControllerTest, PassesThroughTriggersItsOwnCollidersAndLayersItDoesNotMeet) {
    AddBox("volume", {0, 1, 2}, {4, 4, 1}, 0, true);
    AddBox("ghost wall", {0, 1, 4}, {4, 4, 1}, 6);
    BoxCollider& wall = AddBox("wall", {0, 1, 6}, {4, 4, 1}, 0);
    CharacterController& player = AddController({0, 0.1f, 0}, 3);
    player.GetGameObject().AddComponent<SphereCollider>()->SetRadius(1.5f);
    world.SetLayerCollision(3, 6, false);
    player.Move({0, 0, 10});
    EXPECT_NEAR(Feet(player).z, 5.5f - 0.5f - kSkin, 2e-3f) << "stopped by the wall only";
    world.SetLayerCollision(3, 0, false);
    player.Move({0, 0, 10});
    EXPECT_NEAR(Feet(player).z, 5.f + 10.f - kSkin, 2e-3f);
    (void)wall;
}

TEST_F(ControllerTest, VelocityIsTheActualMoveOverTheFrameDelta) {
    AddBox("wall", {0, 1, 2}, {20, 2, 1});
    CharacterController& player = AddController({0, 0.1f, 0});
    player.Move({0.1f, 0, 0});
    ExpectNear(player.Velocity(), {6, 0, 0});
    player.Move({0, 0, 3});  // stopped after 0.99 m
    ExpectNear(player.Velocity(), {0, 0, (1.f - kSkin) * 60.f}, 0.1f);
    engine.SetTimeScale(0);
    engine.RunFrame();
    player.Move({0.1f, 0, 0});
    ExpectNear(player.Velocity(), {0, 0, 0});  // no time passed
}

}  // namespace
}  // namespace engine::physics_test
