// Out-of-limit sizes given to the collider setters are programmer mistakes: each fails an
// assert with a message that names the setter (in the tests' debug builds the game stops).

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

// One bad call and the assert it must raise. `name` labels a failure through the trace, and `call`
// gets a fresh object to put its collider on. `message` is matched as a regular expression found
// somewhere in the dying process's error output, so the start of a message is enough, and special
// characters in it would need escaping.
struct SetterCase {
    std::string name;
    std::function<void(GameObject&)> call;
    const char* message;
};

TEST(ColliderLimitsDeathTest, OutOfLimitSizesFailAnAssertNamingTheSetter) {
    // The threadsafe style starts the test program again for the child process instead of only
    // forking it, so threads already running in the parent can't upset the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // NaN compares false with everything, so a plain `size < 0` check would let it through; that
    // is why it has cases of its own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<SetterCase> cases = {
        {"negative box size",
         [](GameObject& o) {
             // One bad axis of the three is enough to fail.
             o.AddComponent<BoxCollider>()->SetSize({1, -1, 1});
         },
         "BoxCollider::SetSize: a size is negative or not finite"},
        {"NaN box size",
         [nan](GameObject& o) {
             o.AddComponent<BoxCollider>()->SetSize({nan, 1, 1});
         },
         "BoxCollider::SetSize: a size is negative or not finite"},
        {"negative sphere radius",
         [](GameObject& o) { o.AddComponent<SphereCollider>()->SetRadius(-1.f); },
         "SphereCollider::SetRadius: the radius is negative"},
        {"NaN capsule radius",
         [nan](GameObject& o) { o.AddComponent<CapsuleCollider>()->SetRadius(nan); },
         "CapsuleCollider::SetRadius: the radius is negative or not finite"},
        {"negative capsule height",
         [](GameObject& o) { o.AddComponent<CapsuleCollider>()->SetHeight(-2.f); },
         "CapsuleCollider::SetHeight: the height is negative"},
        {"zero controller radius",
         [](GameObject& o) { o.AddComponent<CharacterController>()->SetRadius(0.f); },
         "CharacterController::SetRadius: the radius is not above 0"},
        {"negative controller height",
         [](GameObject& o) { o.AddComponent<CharacterController>()->SetHeight(-0.5f); },
         "CharacterController::SetHeight: the height is negative"},
        {"infinite step offset",
         [](GameObject& o) {
             // Infinity is not negative, so only the check for finite values stops it.
             o.AddComponent<CharacterController>()->SetStepOffset(
                 std::numeric_limits<float>::infinity());
         },
         "CharacterController::SetStepOffset: the step is negative or not finite"},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The statement runs in a child process. The engine is built inside it, so the parent
        // keeps no half-made world and the cases can't affect one another.
        EXPECT_DEATH(
            {
                Engine engine;
                engine.AddSubsystem<PhysicsWorld>();
                c.call(engine.CreateObject("collider"));
            },
            c.message);
    }
}

// The other side of the limits: zero is a legal box size, controller height and step offset, while
// a controller radius of zero fails in the cases above. The getters must give the zeros back
// unchanged, not raised to some minimum.
TEST(ColliderLimits, SizesWithinTheLimitsAreTaken) {
    Engine engine;
    engine.AddSubsystem<PhysicsWorld>();
    GameObject& object = engine.CreateObject("collider");
    auto* box = object.AddComponent<BoxCollider>();
    box->SetSize({0, 2, 3});
    ExpectNear(box->Size(), {0, 2, 3});
    auto* controller = object.AddComponent<CharacterController>();
    controller->SetHeight(0.f);
    controller->SetStepOffset(0.f);
    EXPECT_FLOAT_EQ(controller->Height(), 0.f);
    EXPECT_FLOAT_EQ(controller->StepOffset(), 0.f);
}

}  // namespace
}  // namespace engine::physics_test
