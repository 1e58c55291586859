/*
 * Drives a bot with a NavAgent and an AgentController over two floors joined by one link, and
 * checks what happens at the link, in jumps, during a boost and off the mesh. The fixture lays the
 * floors and wakes the controller by hand but builds no mesh, so a test that needs a path calls
 * BuildLevel first. From there a test sets a destination, runs frames until the agent stands at
 * the link or a fixed time has passed, and compares positions, flags and the count of announced
 * landings.
 */
#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "bots/agent_controller.h"
#include "engine/tween.h"
#include "nav_fixture.h"

namespace parkour {
namespace {

// Two floors with a 4 m gap along X (A: x -10..10, B: x 14..24) and a link over it.
class AgentControllerTest : public bots_test::NavFixture {
protected:
    // The bot starts on floor A at x = 6, 3.5 m before the link's start at 9.5. Both link ends lie
    // half a metre inside their floor's edge: 9.5 against 10 and 14.5 against 14.
    AgentControllerTest() {
        engine.AddSubsystem<engine::tween::TweenManager>(engine);
        AddFloor("FloorA", {0, 0, 0}, {20, 20});
        AddFloor("FloorB", {19, 0, 0}, {10, 20});
        AddLink("GapJump", "Untagged", {9.5f, 0, 0}, {14.5f, 0, 0});
        bot = &engine.CreateObject("Bot");
        bot->GetTransform().SetPosition({6, 0, 0});
        agent = bot->AddComponent<engine::NavAgent>();
        controller = bot->AddComponent<AgentController>();
        controller->baseAcceleration = 20.f;
        controller->baseAngularSpeed = 720.f;
        controller->baseJumpTime = 0.1f;
        controller->jumpLookSpeed = 4.f;
        controller->OnFinishJump = [this] { ++finishedJumps; };
        controller->Awake();  // takes up the authored values, as made from a template
        controller->SetSpeed(6.f);
    }
    glm::vec3 Position() const { return bot->GetTransform().Position(); }
    // Gives up after 600 frames, ten seconds at 60 per second. It returns with the agent at the
    // link and the controller yet to react, so callers run a further frame to see that reaction. A
    // failed ASSERT leaves this helper alone; the calling test carries on.
    void RunUntilOnLink() {
        for (int i = 0; i < 600 && !agent->IsOnOffMeshLink(); ++i) engine.RunFrame();
        ASSERT_TRUE(agent->IsOnOffMeshLink()) << "the agent never reached the link";
    }

    engine::GameObject* bot = nullptr;
    engine::NavAgent* agent = nullptr;
    AgentController* controller = nullptr;
    // Counts OnFinishJump calls. One landing can raise it twice, once from the jump and once from
    // the link's completion.
    int finishedJumps = 0;
};

TEST_F(AgentControllerTest, WithoutAnActionALinkIsCompletedOnTheFrameItIsDetected) {
    BuildLevel();
    engine.RunFrames(2);
    controller->SetDestination({20, 0, 0});
    RunUntilOnLink();
    engine.RunFrame();  // the controller sees the agent at the link
    EXPECT_FALSE(controller->isDoingOffMeshLink());
    EXPECT_FALSE(agent->IsOnOffMeshLink());
    EXPECT_GT(Position().x, 14.f) << "completing puts the agent at the link's far end";
    EXPECT_EQ(finishedJumps, 0) << "only a completion through the controller is announced";
    // Four seconds at 6 m/s is ample for the 5.5 m left between 14.5 and 20.
    engine.RunFrames(240);
    EXPECT_NEAR(Position().x, 20.f, 0.5f);
}

// A destination asked for is searched on the next navigation update: until then the path is
// pending, and a pending path is not a target reached, however near the agent stands.
TEST_F(AgentControllerTest, APendingPathIsNotReachedBeforeTheNextNavigationUpdate) {
    BuildLevel();
    engine.RunFrames(2);
    // The 14 m to go are far beyond this half metre. The first false below therefore comes from
    // the pending path, the second from the distance.
    agent->SetStoppingDistance(0.5f);
    ASSERT_TRUE(controller->IsReachTarget()) << "no path: nothing left to walk";
    controller->SetDestination({20, 0, 0});
    ASSERT_TRUE(agent->PathPending());
    EXPECT_FALSE(controller->IsReachTarget());
    engine.RunFrame();
    EXPECT_FALSE(agent->PathPending());
    EXPECT_FALSE(controller->IsReachTarget()) << "14 m to go";
}

// The override keeps the finish callback without calling it, so the crossing stays open for as
// long as the test likes. Half a second more at the link must not start another one.
TEST_F(AgentControllerTest, NoSecondCrossingStartsWhileOneRuns) {
    BuildLevel();
    int crossings = 0;
    std::function<void()> pendingFinish;
    controller->OverrideOffMeshLink(
        [&](const glm::vec3& destination, engine::GameObject* link, std::function<void()> finish) {
            ++crossings;
            EXPECT_NEAR(destination.x, 14.5f, 0.5f);
            ASSERT_NE(link, nullptr);
            EXPECT_EQ(link->Name(), "GapJump");
            pendingFinish = std::move(finish);
        });
    engine.RunFrames(2);
    controller->SetDestination({20, 0, 0});
    RunUntilOnLink();
    engine.RunFrames(30);
    EXPECT_EQ(crossings, 1);
    EXPECT_TRUE(controller->isDoingOffMeshLink());
    // Called between frames and checked with no frame run: finishing clears the flag, announces
    // the landing and moves the bot across within the call.
    pendingFinish();
    EXPECT_FALSE(controller->isDoingOffMeshLink());
    EXPECT_EQ(finishedJumps, 1);
    EXPECT_GT(Position().x, 14.f);
}

// The two announcements have separate sources. Completing the link through the finish callback
// raises one, as in the test above, and the jump's own landing raises the other, as it does for a
// jump with no callback at all.
TEST_F(AgentControllerTest, AJumpWhoseFinishCompletesTheLinkAnnouncesTheLandingTwice) {
    BuildLevel();
    controller->changeAccelAfterOffMeshLink = true;
    controller->accelAfterOffMeshLink = 1.f;
    // Longer than the two seconds the loop below may take, so the delayed ChangeAcceleration is
    // still waiting when it is checked.
    controller->timeChangeAccel = 5.f;
    // Starts at a value no jump here passes, so reading 3 afterwards proves that OnStartJump ran
    // with jumpForce.
    float startForce = -1.f;
    controller->jumpForce = 3.f;
    controller->OnStartJump = [&](float force) { startForce = force; };
    controller->OverrideOffMeshLink([this](const glm::vec3& destination, engine::GameObject* link,
                                           std::function<void()> finish) {
        controller->Jump(destination, link, finish);  // as a jumping bot does
    });
    engine.RunFrames(2);
    controller->SetDestination({20, 0, 0});
    RunUntilOnLink();
    engine.RunFrame();
    EXPECT_TRUE(controller->isJumping());
    EXPECT_EQ(startForce, 3.f);
    for (int i = 0; i < 120 && controller->isJumping(); ++i) engine.RunFrame();
    EXPECT_FALSE(controller->isJumping());
    EXPECT_EQ(finishedJumps, 2);
    EXPECT_TRUE(controller->IsInvoking("ChangeAcceleration"));
    EXPECT_NEAR(Position().x, 14.5f, 0.5f);
}

TEST_F(AgentControllerTest, StoppingAJumpDuringItsTurnStillMoves) {
    BuildLevel();
    engine.RunFrames(2);
    agent->updatePosition = false;    // a jump away from any link: the agent keeps out of it
    controller->jumpLookSpeed = 2.f;  // the turn takes half a second
    // A null link and an empty finish callback are both accepted: a jump does not need a link to
    // land.
    controller->Jump({0, 0, 5}, nullptr, {});
    // Five frames are a twelfth of a second, well inside the half-second turn, so the stop comes
    // before the turn is over.
    engine.RunFrames(5);
    controller->StopJump();
    EXPECT_FALSE(controller->isJumping());
    // isJumping is already false here, yet the bot must still arrive and announce one landing.
    engine.RunFrames(90);
    EXPECT_NEAR(glm::distance(Position(), glm::vec3(0, 0, 5)), 0.f, 0.01f);
    EXPECT_EQ(finishedJumps, 1);
}

// With a rate of 0 a turn would never be completed, so the landing must not wait for it. The
// finish callback has to come exactly once within a second.
TEST_F(AgentControllerTest, AJumpWithoutATurnRateStillLands) {
    BuildLevel();
    engine.RunFrames(2);
    agent->updatePosition = false;
    controller->jumpLookSpeed = 0.f;
    int finished = 0;
    controller->Jump({0, 0, 5}, nullptr, [&] { ++finished; });
    engine.RunFrames(60);
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(glm::distance(Position(), glm::vec3(0, 0, 5)), 0.f, 0.01f);
}

// In time: the first boost starts at 0 s and the second at 0.6 s, to end at 1.6 s. The check at
// 1.2 s would fail if the first boost's end were still due at 1 s, and the one at 1.7 s finds the
// boost over.
TEST_F(AgentControllerTest, ASecondBoostRestartsTheBoostAndEndsAtTheLastSetSpeed) {
    controller->maxBoostSpeed = 12.f;
    controller->timeBoostSpeed = 1.f;
    controller->Boost();
    engine.RunFrames(36);  // 0.6 s
    // Set while boosted, this becomes the speed to return to, in place of the 6 that held when the
    // first boost began.
    controller->SetSpeed(4.f);
    controller->Boost();
    EXPECT_EQ(agent->Speed(), 12.f);
    engine.RunFrames(36);  // 1.2 s after the first boost
    EXPECT_EQ(agent->Speed(), 12.f) << "the second boost runs its full second";
    engine.RunFrames(30);
    EXPECT_EQ(agent->Speed(), 4.f);
    EXPECT_EQ(controller->MaxSpeed(), 4.f);
}

TEST_F(AgentControllerTest, OffTheMeshDestinationsAndSamplingFallBack) {
    controller->SetDestination({8, 0, 0});  // no mesh yet
    EXPECT_FALSE(agent->PathPending());
    BuildLevel();
    engine.RunFrames(2);
    // x = 12 is the middle of the gap, 2 m from both edges at 10 and 14. With no mesh found near
    // enough, the result is the bot's own position, unchanged, hence the exact comparison.
    EXPECT_EQ(controller->GetReachablePosition({12, 0, 0}), Position()) << "the gap is 2 m wide";
    EXPECT_NEAR(controller->GetReachablePosition({8, 1, 0}).y, 0.f, 0.3f);
    controller->Active(false);
    EXPECT_TRUE(agent->IsStopped());
    controller->SetDestination({0, 0, 5});  // the racing bots' controller un-stops
    EXPECT_FALSE(agent->IsStopped());
    controller->StopMove();
    EXPECT_TRUE(agent->IsStopped());
    EXPECT_TRUE(controller->IsReachTarget());
}

}  // namespace
}  // namespace parkour
