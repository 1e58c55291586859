/*
 * Checks the controller that moves a guard over a single floor: when it accepts a destination, how
 * it stops, how it samples points and how it warps. The switch set by Active, the agent's stopped
 * state and the presence of a mesh together decide whether a destination counts. Tests therefore
 * set these first, then run frames and compare the bot's position with where it stood.
 */
#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "bots/navmesh_agent_controller.h"
#include "engine/random.h"
#include "nav_fixture.h"

namespace parkour {
namespace {

class NavmeshAgentControllerTest : public bots_test::NavFixture {
protected:
    // Builds no mesh, since the first test needs the time before there is one. The bot stands near
    // the left edge at x = -8, which leaves a 16 m walk to x = 8.
    NavmeshAgentControllerTest() {
        AddFloor("Floor", {0, 0, 0}, {20, 20});
        bot = &engine.CreateObject("Guard");
        bot->GetTransform().SetPosition({-8, 0, 0});
        agent = bot->AddComponent<engine::NavAgent>();
        agent->SetSpeed(5.f);
        agent->SetStoppingDistance(0.5f);
        controller = bot->AddComponent<NavmeshAgentControllerPZ>();
        controller->walkRadius = 3.f;
    }
    glm::vec3 Position() const { return bot->GetTransform().Position(); }

    engine::GameObject* bot = nullptr;
    engine::NavAgent* agent = nullptr;
    NavmeshAgentControllerPZ* controller = nullptr;
};

TEST_F(NavmeshAgentControllerTest, DestinationsAreTakenOnlyWhileSwitchedOnAndOnTheMesh) {
    controller->Active(true);
    controller->SetDestination({8, 0, 0});  // no mesh yet: ignored
    BuildLevel();
    engine.RunFrames(2);
    EXPECT_TRUE(controller->IsReachTarget()) << "no path is nothing to walk";

    controller->Active(false);
    EXPECT_TRUE(agent->IsStopped());
    controller->SetDestination({8, 0, 0});
    // Half a second at 5 m/s would be up to 2.5 m, far outside the 0.05 m tolerance, so a
    // destination wrongly taken would show.
    engine.RunFrames(30);
    EXPECT_NEAR(Position().x, -8.f, 0.05f);
    controller->Active(true);  // switched on again, with no new destination
    engine.RunFrames(30);
    EXPECT_NEAR(Position().x, -8.f, 0.05f) << "the destination given while off was not taken";
    EXPECT_TRUE(controller->IsReachTarget());

    controller->SetDestination({8, 0, 0});
    engine.RunFrames(20);
    EXPECT_TRUE(controller->IsMoving());
    EXPECT_FALSE(controller->IsReachTarget());
    EXPECT_GT(controller->SpeedPercent(), 0.5f);
    EXPECT_LE(controller->SpeedPercent(), 1.01f);
    // The 16 m need about 3.2 s at 5 m/s, and 400 frames give 6.7 s. The bot halts at its stopping
    // distance, so it ends about 0.5 m short of the point, not on it.
    engine.RunFrames(400);
    EXPECT_TRUE(controller->IsReachTarget());
    EXPECT_NEAR(glm::distance(Position(), glm::vec3(8, 0, 0)), 0.5f, 0.4f);
}

// Unlike AgentController, whose SetDestination un-stops the agent, this controller leaves a
// stopped agent standing. The 0.3 m leaves room for slowing down; a second of walking would cover
// up to 5 m.
TEST_F(NavmeshAgentControllerTest, AStoppedAgentIsNotStartedAgainByADestination) {
    BuildLevel();
    controller->Active(true);
    controller->SetDestination({8, 0, 0});
    engine.RunFrames(10);
    controller->Stop();
    const float stoppedAt = Position().x;
    controller->SetDestination({8, 0, -5});
    engine.RunFrames(60);
    EXPECT_NEAR(Position().x, stoppedAt, 0.3f);
    EXPECT_TRUE(controller->IsReachTarget());
    EXPECT_FALSE(controller->IsMoving());
}

TEST_F(NavmeshAgentControllerTest, SamplingAndRandomMovesStayOnTheMeshNearThePoint) {
    BuildLevel();
    engine.RunFrames(2);
    // A point over the floor maps onto it; one far off gives the controller's own position.
    const glm::vec3 onFloor = controller->GetReachablePosition({2, 1.5f, 2});
    EXPECT_NEAR(onFloor.y, 0.f, 0.3f);
    EXPECT_NEAR(onFloor.x, 2.f, 0.05f);
    EXPECT_EQ(controller->GetReachablePosition({50, 0, 50}), Position());

    controller->Active(true);
    // A fixed seed makes the five random picks the same on each run.
    engine::Random::Seed(7);
    for (int i = 0; i < 5; ++i) {
        controller->RandomMove({0, 0, 0});
        // The centre is the origin, so the length is the distance from it: at most 2 × 3 + 0.3 =
        // 6.3 m, well inside the floor's 10 m half width.
        EXPECT_LE(glm::length(agent->Destination()), 2 * controller->walkRadius + 0.3f);
    }
    controller->RandomMove({60, 0, 60});  // nothing near: the destination stays
    EXPECT_LE(glm::length(agent->Destination()), 2 * controller->walkRadius + 0.3f);
}

TEST_F(NavmeshAgentControllerTest, SetPositionWarpsAndANullPointIsIgnored) {
    BuildLevel();
    engine.RunFrames(2);
    controller->SetPosition(nullptr);
    EXPECT_NEAR(Position().x, -8.f, 0.05f);
    engine::GameObject& point = engine.CreateObject("Spot");
    point.GetTransform().SetPosition({5, 0, 5});
    // No frame runs before the check: the move takes effect within the call and leaves the agent
    // on the mesh.
    controller->SetPosition(&point.GetTransform());
    EXPECT_NEAR(glm::distance(Position(), glm::vec3(5, 0, 5)), 0.f, 0.3f);
    EXPECT_TRUE(agent->IsOnNavMesh());
    // The same 0.5 the fixture set as the agent's stopping distance.
    EXPECT_FLOAT_EQ(controller->InteractionRange(), 0.5f);
    // A top speed of zero must give 0 and not the result of a division by zero.
    agent->SetSpeed(0.f);
    EXPECT_EQ(controller->SpeedPercent(), 0.f);
}

}  // namespace
}  // namespace parkour
