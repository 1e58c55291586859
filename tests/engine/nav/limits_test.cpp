// Out-of-limit speeds, sizes and points given to the navigation components are programmer
// mistakes: each fails an assert with a message naming the call (in the tests' debug builds
// the game stops), and when an assert handler lets the game go on the value is refused and
// the old one kept.

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assert.h"
#include "engine/engine.h"
#include "engine/nav.h"
#include "engine/transform.h"

namespace engine {
namespace {

// NaN is neither below nor above zero, so a test of the sign alone would let it pass; the NaN
// cases reach the finiteness half of the limits.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

// One bad call to run on a fresh object. The message is matched as a regular expression within
// what the dying process writes to stderr, so characters special to one, such as brackets, would
// need escaping.
struct EdgeCase {
    std::string name;
    std::function<void(GameObject&)> call;
    const char* message;
};

// Adds a component at each call and looks nothing up, so a test that needs the agent again keeps
// the reference.
NavAgent& AgentOn(GameObject& object) {
    return *object.AddComponent<NavAgent>();
}

std::vector<EdgeCase> EdgeCases() {
    return {
        {"negative speed", [](GameObject& o) { AgentOn(o).SetSpeed(-3.5f); },
         "NavAgent::SetSpeed: the speed is negative or not finite"},
        {"NaN speed", [](GameObject& o) { AgentOn(o).SetSpeed(kNaN); },
         "NavAgent::SetSpeed: the speed is negative or not finite"},
        {"negative acceleration", [](GameObject& o) { AgentOn(o).SetAcceleration(-8.f); },
         "NavAgent::SetAcceleration: the acceleration is negative or not finite"},
        {"infinite turning speed", [](GameObject& o) { AgentOn(o).SetAngularSpeed(kInfinity); },
         "NavAgent::SetAngularSpeed: the turning speed is negative or not finite"},
        {"negative stopping distance", [](GameObject& o) { AgentOn(o).SetStoppingDistance(-0.5f); },
         "NavAgent::SetStoppingDistance: the distance is negative or not finite"},
        {"NaN agent radius", [](GameObject& o) { AgentOn(o).SetRadius(kNaN); },
         "NavAgent::SetRadius: the radius is negative or not finite"},
        {"negative agent height", [](GameObject& o) { AgentOn(o).SetHeight(-2.f); },
         "NavAgent::SetHeight: the height is negative or not finite"},
        {"NaN destination",
         [](GameObject& o) {
             // One bad coordinate out of three, and not the first: a check of x alone would miss
             // it.
             AgentOn(o).SetDestination({0, kNaN, 0});
         },
         "NavAgent::SetDestination: the destination is not finite"},
        {"infinite warp",
         [](GameObject& o) {
             AgentOn(o).Warp({kInfinity, 0, 0});
         },
         "NavAgent::Warp: the position is not finite"},
        {"negative obstacle size",
         [](GameObject& o) {
             o.AddComponent<NavObstacle>()->SetSize({1, -2, 1});
         },
         "NavObstacle::SetSize: a size is negative or not finite"},
        {"NaN obstacle centre",
         [](GameObject& o) {
             o.AddComponent<NavObstacle>()->SetCenter({kNaN, 0, 0});
         },
         "NavObstacle::SetCenter: the centre is not finite"},
        {"negative link radius", [](GameObject& o) { o.AddComponent<NavLink>()->SetRadius(-0.5f); },
         "NavLink::SetRadius: the radius is negative or not finite"},
    };
}

TEST(NavLimitsDeathTest, OutOfLimitValuesFailAnAssertNamingTheCall) {
    // The threadsafe style runs the test binary again for each death check instead of going on
    // from a bare fork, which is unreliable once a process has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const EdgeCase& c : EdgeCases()) {
        SCOPED_TRACE(c.name);
        // The engine is made inside the dying statement, so it lives in the child process and each
        // case begins with a new one.
        EXPECT_DEATH(
            {
                Engine engine;
                engine.AddSubsystem<NavWorld>();
                c.call(engine.CreateObject("bot"));
            },
            c.message);
    }
}

TEST(NavLimits, ARefusedValueKeepsTheOldOneAndZeroIsTaken) {
    Engine engine;
    engine.AddSubsystem<NavWorld>();
    GameObject& bot = engine.CreateObject("bot");
    bot.GetTransform().SetPosition({1, 2, 3});
    NavAgent& agent = AgentOn(bot);
    // Zero is the lowest value allowed. It is set before the capture exists, so an assert raised
    // by it would not be counted among the refusals below.
    agent.SetSpeed(0.f);
    agent.SetStoppingDistance(0.f);
    agent.SetRadius(0.4f);
    auto& obstacle = *bot.AddComponent<NavObstacle>();
    obstacle.SetSize({0, 2, 3});

    // From here asserts are counted and the calls return. The five bad calls below raise one each,
    // hence the count of 5.
    AssertCapture capture;
    agent.SetSpeed(-1.f);
    agent.SetRadius(kNaN);
    obstacle.SetSize({-1, 1, 1});
    EXPECT_FALSE(agent.Warp({kNaN, 0, 0}));
    EXPECT_FALSE(agent.SetDestination({0, 0, kInfinity}));
    EXPECT_EQ(capture.Count(), 5);
    EXPECT_FLOAT_EQ(agent.Speed(), 0.f);
    EXPECT_FLOAT_EQ(agent.Radius(), 0.4f);
    // Two of the three refused sizes were in range, yet none is taken: the size is kept or
    // replaced as a whole.
    EXPECT_EQ(obstacle.Size(), glm::vec3(0, 2, 3));
    EXPECT_EQ(bot.GetTransform().Position(), glm::vec3(1, 2, 3)) << "a refused warp moves nothing";
    engine.RunFrames(2);  // the crowd reads the kept values
}

}  // namespace
}  // namespace engine
