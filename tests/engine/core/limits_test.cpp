// Out-of-limit values at the engine's API edges are programmer mistakes: each fails an assert
// with a message naming the call (in the tests' debug builds the game stops there), and when
// an assert handler lets the game go on, the value is refused and the old one kept.

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assert.h"
#include "engine/engine.h"

namespace engine {
namespace {

// Every ordered comparison with NaN is false, so a check written as "refuse if value <= 0" would
// let it through; that is why it gets cases apart from zero and the negatives.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The call runs on a fresh engine in a death test, where gtest matches the message as a regular
// expression against what the dying process prints.
struct EdgeCase {
    std::string name;
    std::function<void(Engine&)> call;
    const char* message;
};

std::vector<EdgeCase> EdgeCases() {
    // Captures nothing and is copied into each case that uses it, so the cases stay usable after
    // this function returns.
    auto transform = [](Engine& engine) -> Transform& {
        return engine.CreateObject("moved").GetTransform();
    };
    return {
        {"zero fixed step", [](Engine& e) { e.SetFixedDeltaTime(0.f); },
         "SetFixedDeltaTime: the fixed step must be finite and above 0"},
        {"negative fixed step", [](Engine& e) { e.SetFixedDeltaTime(-0.02f); },
         "SetFixedDeltaTime: the fixed step must be finite and above 0"},
        {"NaN fixed step", [](Engine& e) { e.SetFixedDeltaTime(kNaN); },
         "SetFixedDeltaTime: the fixed step must be finite and above 0"},
        {"negative time scale", [](Engine& e) { e.SetTimeScale(-1.f); },
         "SetTimeScale: the time scale must be finite and not negative"},
        {"NaN time scale", [](Engine& e) { e.SetTimeScale(kNaN); },
         "SetTimeScale: the time scale must be finite and not negative"},
        {"NaN local position",
         [transform](Engine& e) {
             transform(e).SetLocalPosition({0, kNaN, 0});
         },
         "SetLocalPosition: the position is NaN"},
        {"NaN position",
         [transform](Engine& e) {
             transform(e).SetPosition({kNaN, 0, 0});
         },
         "SetPosition: the position is NaN"},
        {"NaN local rotation",
         [transform](Engine& e) {
             // The quaternion lists w first, so the NaN sits in w here and in y in the world
             // rotation case.
             transform(e).SetLocalRotation({kNaN, 0, 0, 0});
         },
         "SetLocalRotation: the rotation is NaN"},
        {"NaN rotation",
         [transform](Engine& e) {
             transform(e).SetRotation({1, 0, kNaN, 0});
         },
         "SetRotation: the rotation is NaN"},
        {"NaN euler angles",
         [transform](Engine& e) {
             // The expected message names SetRotation: the angles are to be caught there, once
             // turned into a rotation.
             transform(e).SetEulerAngles({0, kNaN, 0});
         },
         "SetRotation: the rotation is NaN"},
        {"NaN scale",
         [transform](Engine& e) {
             transform(e).SetLocalScale({1, 1, kNaN});
         },
         "SetLocalScale: the scale is NaN"},
    };
}

TEST(EngineLimitsDeathTest, OutOfLimitValuesFailAnAssertNamingTheCall) {
    // Threadsafe style starts the test program anew for each death check instead of carrying on
    // from a bare fork, so threads already running do no harm.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const EdgeCase& c : EdgeCases()) {
        SCOPED_TRACE(c.name);
        // The engine is built inside the statement, so it lives only in the dying process. A call
        // that returns normally fails the check.
        EXPECT_DEATH(
            {
                Engine engine;
                c.call(engine);
            },
            c.message);
    }
}

TEST(EngineLimits, ARefusedValueKeepsTheOldOne) {
    // Has to be in place before the first refused value, since it counts the failed asserts while
    // the test runs on.
    AssertCapture capture;
    Engine engine;
    engine.SetFixedDeltaTime(0.02f);
    engine.SetTimeScale(2.f);
    engine.SetFixedDeltaTime(kNaN);
    engine.SetTimeScale(-1.f);
    EXPECT_EQ(capture.Count(), 2);
    EXPECT_FLOAT_EQ(engine.GetTime().fixedDeltaTime, 0.02f);
    EXPECT_FLOAT_EQ(engine.GetTime().timeScale, 2.f);
    // At normal speed the same frames would give 0.05 s and so two steps, or 0.04; one step too
    // many or too few misses by 0.02, far beyond the tolerance.
    engine.RunFrames(3);  // 0.1 s of scaled time: five fixed steps, no NaN reaching the count
    EXPECT_NEAR(engine.GetTime().fixedTime, 0.1, 1e-6);

    Transform& moved = engine.CreateObject("moved").GetTransform();
    moved.SetPosition({1, 2, 3});
    // The value is refused as a whole: y and z are plain zeros here, yet 2 and 3 must stay.
    moved.SetPosition({kNaN, 0, 0});
    EXPECT_EQ(moved.Position(), glm::vec3(1, 2, 3));
}

}  // namespace
}  // namespace engine
