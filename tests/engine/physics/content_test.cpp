/*
 * Loads collider templates from the physics fixtures and checks what reaches the collision world
 * from good fields, refused sizes and broken entries. `Build` loads and instantiates a template;
 * the tests then read the components back and put queries to `world`. The log capture is opened
 * before `Build`, because the messages under test are written while the content loads. A bad field
 * does not cost the whole object: it is still built, and the log tells what was wrong.
 */
#include "engine/assert.h"
#include "engine/engine_types.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/type_registry.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

// Members are built in declaration order: `resources` is given `registry`, and `world` is bound
// through `engine`, so both must stay below what they use. The constructor body runs after them,
// which still registers the engine's types before a test loads a template.
struct PhysicsContentTest : ::testing::Test {
    PhysicsContentTest() { RegisterEngineTypes(registry); }

    TypeRegistry registry;
    Resources resources{PHYSICS_FIXTURES, registry};
    Engine engine;
    PhysicsWorld& world = engine.AddSubsystem<PhysicsWorld>();

    // Gives null when the template can't be loaded, so the tests assert on the result before they
    // touch its components.
    GameObject* Build(const char* path) {
        auto source = resources.LoadTemplate(path);
        return source ? resources.Instantiate(*source) : nullptr;
    }
};

TEST_F(PhysicsContentTest, AuthoredCollidersEnterTheWorldWithTheirFields) {
    LogCapture log;
    GameObject* crate = Build("templates/Colliders");
    ASSERT_NE(crate, nullptr);
    // The streamed `front()` is evaluated only on failure, when the log does hold an entry.
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
    Transform& t = crate->GetTransform();

    auto* box = crate->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsTrigger());
    ExpectNear(box->Center(), {0, 1, 0});
    ExpectNear(box->WorldBounds().min, {-1, 0, -1});
    // From z = -20 the ray meets the box at z = -1. It asks for layer 3 and makes no trigger
    // choice, so the hit shows both that the authored layer arrived and that queries meet triggers
    // by default.
    EXPECT_EQ(world.Raycast({0, 1, -20}, {0, 0, 1}, 100.f, LayerBit(3))->collider.Get(), box);

    auto* ball = t.Find("Ball")->GetGameObject().GetComponent<SphereCollider>();
    ASSERT_NE(ball, nullptr);
    EXPECT_FLOAT_EQ(ball->Radius(), 0.25f);
    EXPECT_FALSE(ball->IsTrigger());

    auto* pill = t.Find("Pill")->GetGameObject().GetComponent<CapsuleCollider>();
    ASSERT_NE(pill, nullptr);
    // A radius of 0.3 gives 0.6 across, and the 1.5 along Y shows that the capsule stands upright.
    ExpectNear(pill->WorldBounds().Size(), {0.6f, 1.5f, 0.6f});

    auto* ground = t.Find("Ground")->GetGameObject().GetComponent<MeshCollider>();
    ASSERT_NE(ground, nullptr);
    EXPECT_TRUE(ground->InWorld());
    EXPECT_EQ(ground->indices.size(), 6u);

    auto* runner = t.Find("Runner")->GetGameObject().GetComponent<CharacterController>();
    ASSERT_NE(runner, nullptr);
    EXPECT_FLOAT_EQ(runner->Height(), 1.8f);
    EXPECT_FLOAT_EQ(runner->Radius(), 0.4f);
    EXPECT_FLOAT_EQ(runner->SlopeLimit(), 50.f);
    // With its centre at 0.9, half of the 1.8 m height, the controller's bottom is at y = 0.
    ExpectNear(runner->WorldBounds().Center(), {0, 0.9f, 5});

    GameObject& shot = t.Find("Shot")->GetGameObject();
    ExpectNear(shot.GetComponent<Rigidbody>()->velocity, {0, 0, 10});
    EXPECT_TRUE(shot.GetComponent<SphereCollider>()->IsTrigger());
    // Box, ball, pill, ground, runner and shot: the controller counts as a collider, and so do the
    // triggers.
    EXPECT_EQ(world.ColliderCount(), 6);
}

// Sizes out of the setters' limits are content errors, refused before they reach the setters
// (which would fail an assert and end the game).
TEST_F(PhysicsContentTest, NegativeSizesInContentAreRefusedWithAMessage) {
    LogCapture log;
    AssertCapture asserts;
    GameObject* negative = Build("templates/NegativeColliders");
    ASSERT_NE(negative, nullptr);
    EXPECT_EQ(asserts.Count(), 0) << asserts.LastMessage();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "(BoxCollider) > size: refused: the value has a"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "(SphereCollider) > radius: refused: the value is"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "(CapsuleCollider) > height: refused"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "(CharacterController) > radius: refused"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "(CharacterController) > stepOffset: refused"));
    ExpectNear(negative->GetComponent<BoxCollider>()->Size(), {1, 1, 1});
    // A refused value leaves the field at its default, the same 0.5 that an unreadable radius
    // leaves in the next test.
    EXPECT_FLOAT_EQ(negative->GetComponent<SphereCollider>()->Radius(), 0.5f);
    EXPECT_FLOAT_EQ(negative->GetComponent<CapsuleCollider>()->Radius(), 0.3f);
    EXPECT_FLOAT_EQ(negative->GetComponent<CapsuleCollider>()->Height(), 2.f);
    EXPECT_GT(negative->GetComponent<CharacterController>()->Radius(), 0.f);
}

TEST_F(PhysicsContentTest, BrokenFieldsAreReportedAndTheRestLoads) {
    LogCapture log;
    GameObject* broken = Build("templates/BrokenColliders");
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "(SphereCollider) > radius: expected a number"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "isTrigger: unknown field of CharacterController"));
    // Three vertices allow the indices 0 to 2. The mesh component is still created, but it stays
    // out of the world, as the last check shows.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "index 5 is outside the 3 vertices"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Collider\" is abstract"));
    auto* sphere = broken->GetComponent<SphereCollider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_FLOAT_EQ(sphere->Radius(), 0.5f) << "the default stays";
    EXPECT_TRUE(sphere->InWorld());
    EXPECT_TRUE(broken->GetComponent<CharacterController>()->InWorld());
    EXPECT_FALSE(broken->GetComponent<MeshCollider>()->InWorld());
}

}  // namespace
}  // namespace engine::physics_test
