/*
 * Runs navigation end to end in a live engine: meshes are built from box colliders, then queried
 * for paths, walked by agents, joined by links and carved by obstacles. The NavTest fixture holds
 * the engine, the nav world and a level object, and its helpers lay out floors and links before a
 * build is asked for. A build arrives on a later frame, so tests start it, run frames until
 * nothing is pending, and then look at the mesh. NavRebuildTest makes builds deterministic, which
 * lets it count the rebuilds started per frame and compare whole meshes for equality.
 */
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include <DetourNavMesh.h>
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/nav.h"
#include "engine/physics.h"
#include "engine/transform.h"

namespace engine {
namespace {

// Two floors 4 m apart along X, tops at y = 0: A spans x -10..10, B spans x 14..24.
class NavTest : public ::testing::Test {
protected:
    // A surface takes its ground from the colliders beneath its own object, so floors meant for
    // one mesh must be parented to the object that carries the surface; level is that object in
    // most tests.
    NavTest() {
        engine.AddSubsystem<PhysicsWorld>();
        world = &engine.AddSubsystem<NavWorld>();
        level = &engine.CreateObject("Level");
    }

    // The centre is the middle of the box, so a floor 1 m thick with its top at y = 0 is centred
    // at y = -0.5.
    BoxCollider& AddFloor(GameObject& parent, const char* name, glm::vec3 center, glm::vec3 size) {
        GameObject& box = engine.CreateObject(name, &parent.GetTransform());
        box.GetTransform().SetPosition(center);
        auto* collider = box.AddComponent<BoxCollider>();
        collider->SetSize(size);
        return *collider;
    }
    // Passing the same object twice puts both floors into one surface; passing two objects lets
    // each floor have a surface of its own.
    void AddBothFloors(GameObject& a, GameObject& b) {
        AddFloor(a, "FloorA", {0, -0.5f, 0}, {20, 1, 20});
        AddFloor(b, "FloorB", {19, -0.5f, 0}, {10, 1, 20});
    }
    // The link gets its own object outside the level, so switching off or removing a surface
    // leaves it in place. The name matters: it is what the warning about an unattached link shows.
    NavLink& AddLink(const char* name, glm::vec3 start, glm::vec3 end) {
        auto* link = engine.CreateObject(name).AddComponent<NavLink>();
        link->startPoint = start;
        link->endPoint = end;
        return *link;
    }
    NavSurface& AddSurface(GameObject& object) { return *object.AddComponent<NavSurface>(); }
    // Runs frames until every build has arrived (builds run on a worker thread).
    void WaitForBuilds() {
        // The frame takes in finished builds and the sleep gives the worker time. 20000 rounds of
        // 200 microseconds allow at least 4 seconds before giving up. How many frames pass here
        // depends on the worker's speed, so tests should not count on it.
        for (int i = 0; i < 20000 && world->PendingBuildCount() > 0; ++i) {
            engine.RunFrame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // A fatal failure leaves this function but not the test that called it.
        ASSERT_EQ(world->PendingBuildCount(), 0) << "build never arrived";
    }
    // Adds a new surface to the level at each call, so a test calls it once, after the floors are
    // in, and uses the returned surface for later rebuilds or removal.
    NavSurface& BuildLevel() {
        NavSurface& surface = AddSurface(*level);
        // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(surface.BuildNavMesh());
        WaitForBuilds();
        return surface;
    }
    // Asks done() before each frame and gives up silently after maxFrames, so callers check the
    // outcome themselves afterwards. Some conditions also record things on the way, which works
    // because they are asked once per frame.
    void RunUntil(const std::function<bool()>& done, int maxFrames = 1200) {
        for (int i = 0; i < maxFrames && !done(); ++i) engine.RunFrame();
    }

    Engine engine;
    // Set in the constructor to what the engine hands out, so neither this nor level may be used
    // once the engine is gone.
    NavWorld* world = nullptr;
    GameObject* level = nullptr;
};

TEST_F(NavTest, BuildArrivesOnALaterFrameAndPathsReportPartialAcrossAGap) {
    AddBothFloors(*level, *level);
    NavSurface& surface = AddSurface(*level);
    int deliveries = 0;
    // Counts arrivals, to show that one build calls back exactly once.
    surface.onBuilt = [&](NavSurface&) { ++deliveries; };
    ASSERT_TRUE(surface.BuildNavMesh());
    EXPECT_FALSE(surface.HasData()) << "a build must not finish within the call";
    WaitForBuilds();
    ASSERT_TRUE(surface.HasData());
    EXPECT_EQ(deliveries, 1);
    EXPECT_EQ(surface.LastBuildStatus(), NavStatus::Complete);
    EXPECT_EQ(world->SurfaceCount(), 1);

    const NavPath across = world->CalculatePath({-8, 0, 3}, {8, 0, -3});
    EXPECT_EQ(across.status, NavStatus::Complete);
    ASSERT_GE(across.corners.size(), 2u);
    EXPECT_NEAR(across.corners.back().x, 8.f, 0.3f);

    // Both ends lie on the mesh, but no link joins the floors, so the result is Partial and not
    // Failed.
    const NavPath gap = world->CalculatePath({-8, 0, 0}, {20, 0, 0});
    EXPECT_EQ(gap.status, NavStatus::Partial);
    ASSERT_FALSE(gap.corners.empty());
    EXPECT_LT(gap.corners.back().x, 10.f) << "a partial path ends on the start's floor";

    // Failed is for a start with no mesh near it. A goal off the mesh, as in the next check, still
    // gives a Partial path towards it.
    EXPECT_EQ(world->CalculatePath({100, 0, 100}, {0, 0, 0}).status, NavStatus::Failed);
    EXPECT_EQ(world->CalculatePath({0, 0, 0}, {0, 0, 50}).status, NavStatus::Partial);
}

TEST_F(NavTest, SamplePositionFindsTheNearestPointWithinTheRadiusOnly) {
    AddBothFloors(*level, *level);
    BuildLevel();
    NavHit hit;
    // The point is 1 m above the floor, inside the 1.5 m radius. The nearest mesh is straight
    // below, so x hardly changes, while the height gets more slack because the mesh only
    // approximates the collider's top.
    ASSERT_TRUE(world->SamplePosition({2, 1, 2}, 1.5f, hit));
    EXPECT_NEAR(hit.position.y, 0.f, 0.3f);
    EXPECT_NEAR(hit.position.x, 2.f, 0.01f);
    EXPECT_NEAR(hit.distance, 1.f, 0.3f);
    EXPECT_FALSE(world->SamplePosition({2, 5, 2}, 1.f, hit)) << "nothing within 1 m";
    // x = 12 is 2 m from either floor's edge, twice the radius.
    EXPECT_FALSE(world->SamplePosition({12, 0, 0}, 1.f, hit)) << "the gap is empty";
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(world->SamplePosition({nan, 0, 0}, 1.f, hit));
    EXPECT_FALSE(world->SamplePosition({0, 0, 0}, -1.f, hit));
}

TEST_F(NavTest, SurfacesJoinOneQuerySpaceAndCanBeRemoved) {
    GameObject& other = engine.CreateObject("LevelB");
    AddBothFloors(*level, other);
    // Starts half a metre inside floor A's edge at x = 10 and ends half a metre inside floor B's
    // at x = 14, so the two ends land on the meshes of different surfaces.
    AddLink("GapJump", {9.5f, 0, 0}, {14.5f, 0, 0});
    NavSurface& a = AddSurface(*level);
    NavSurface& b = AddSurface(other);
    ASSERT_TRUE(a.BuildNavMesh());
    ASSERT_TRUE(b.BuildNavMesh());
    WaitForBuilds();
    EXPECT_EQ(world->SurfaceCount(), 2);
    EXPECT_EQ(world->CalculatePath({-8, 0, 0}, {20, 0, 0}).status, NavStatus::Complete);

    // Takes away the ground under the link's far end, so the same path drops from Complete to
    // Partial. With the other surface gone too, even the start has no mesh and the path fails.
    b.RemoveData();
    EXPECT_FALSE(b.HasData());
    EXPECT_EQ(world->SurfaceCount(), 1);
    EXPECT_EQ(world->CalculatePath({-8, 0, 0}, {20, 0, 0}).status, NavStatus::Partial);
    a.RemoveData();
    EXPECT_EQ(world->CalculatePath({-8, 0, 0}, {8, 0, 0}).status, NavStatus::Failed);
}

TEST_F(NavTest, RemovingASurfaceDiscardsItsBuildInFlight) {
    AddBothFloors(*level, *level);
    NavSurface& surface = AddSurface(*level);
    ASSERT_TRUE(surface.BuildNavMesh());
    // Called while the build is still in flight: its result must be dropped on arrival, or a mesh
    // would appear for a surface that has been cleared.
    surface.RemoveData();
    WaitForBuilds();
    EXPECT_FALSE(surface.HasData());
    EXPECT_EQ(world->SurfaceCount(), 0);
}

TEST_F(NavTest, BadSurfacesAreRefusedWithAWarning) {
    LogCapture log;
    NavSurface& empty = AddSurface(*level);
    EXPECT_FALSE(empty.BuildNavMesh());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no solid colliders"));

    AddFloor(*level, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    // The floor is in place by now, so the settings are the one thing left to refuse.
    empty.settings.cellSize = 0.f;
    EXPECT_FALSE(empty.BuildNavMesh());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "unusable build settings"));

    // Triggers are not ground.
    GameObject& triggerOnly = engine.CreateObject("TriggerOnly");
    // The level already has a solid floor, but it is not beneath this object, so it can't serve as
    // ground for this surface.
    AddFloor(triggerOnly, "Zone", {0, 0, 0}, {4, 4, 4}).SetIsTrigger(true);
    EXPECT_FALSE(AddSurface(triggerOnly).BuildNavMesh());
    EXPECT_EQ(world->PendingBuildCount(), 0);
}

TEST_F(NavTest, LinksAreCheckedAfterABuildAndUnattachedOnesReportedByName) {
    AddBothFloors(*level, *level);
    NavLink& jump = AddLink("GapJump", {9.5f, 0, 0}, {14.5f, 0, 0});
    // The start is on floor A, but the end hangs 6 m up over the gap: one good end is not enough
    // to attach.
    NavLink& dangling = AddLink("BrokenLadder", {9.5f, 0, 5}, {12, 6, 5});
    // Must exist before the build, because the links are checked, and the warning logged, when the
    // build arrives.
    LogCapture log;
    BuildLevel();
    EXPECT_TRUE(jump.Attached());
    EXPECT_FALSE(dangling.Attached());
    ASSERT_EQ(world->UnattachedLinks().size(), 1u);
    EXPECT_EQ(world->UnattachedLinks()[0].Get(), &dangling);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "BrokenLadder"));
    EXPECT_FALSE(log.Contains("GapJump"));
    EXPECT_EQ(world->CalculatePath({-8, 0, 0}, {20, 0, 0}).status, NavStatus::Complete);
}

TEST_F(NavTest, AgentWalksToItsDestination) {
    AddBothFloors(*level, *level);
    BuildLevel();
    GameObject& bot = engine.CreateObject("Bot");
    bot.GetTransform().SetPosition({-8, 0, -8});
    auto* agent = bot.AddComponent<NavAgent>();
    agent->SetSpeed(6.f);
    ASSERT_TRUE(agent->SetDestination({8, 0, 8}));
    // SetDestination accepts the goal but the path comes with a later frame, so the status and
    // corners are read after a few frames have run.
    EXPECT_TRUE(agent->PathPending());
    engine.RunFrames(3);
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_FALSE(agent->PathPending());
    EXPECT_EQ(agent->PathStatus(), NavStatus::Complete);
    // From -8 to 8 on both x and z is 16 m each way, so the straight line is about 22.6 m. The
    // slack of 1 covers the steps already walked.
    EXPECT_NEAR(agent->RemainingDistance(), std::sqrt(2.f) * 16.f, 1.f);
    EXPECT_GE(agent->PathCorners().size(), 2u);
    // Waits for the agent to be both near the goal and slow, so the position checked next is where
    // it came to rest.
    RunUntil(
        [&] { return agent->RemainingDistance() < 0.2f && glm::length(agent->Velocity()) < 0.1f; });
    EXPECT_NEAR(bot.GetTransform().Position().x, 8.f, 0.5f);
    EXPECT_NEAR(bot.GetTransform().Position().z, 8.f, 0.5f);
    // Walking the diagonal, x and z of the facing are each about 0.71, so 0.5 leaves room for a
    // turn that is not quite finished.
    const glm::vec3 forward = bot.GetTransform().Forward();
    EXPECT_GT(forward.x, 0.5f) << "it turned to face where it walked";
    EXPECT_GT(forward.z, 0.5f);
    EXPECT_FALSE(agent->SetDestination({500, 0, 0})) << "nowhere near the mesh";
}

// Two agents walking head-on along one line get past each other at every avoidance
// quality that steers, and never walk through each other.
TEST_F(NavTest, AgentsMeetingHeadOnPassEachOtherWhenTheySteerAround) {
    AddBothFloors(*level, *level);
    BuildLevel();
    for (NavAvoidance quality :
         {NavAvoidance::None, NavAvoidance::Low, NavAvoidance::Medium, NavAvoidance::High}) {
        SCOPED_TRACE(static_cast<int>(quality));
        NavAgent* agents[2];
        // Each agent's goal is its start mirrored, -8 to 8 and 8 to -8 with z = 0 for both, so
        // they meet exactly head-on.
        const float startX[2] = {-8.f, 8.f};
        for (int i = 0; i < 2; ++i) {
            GameObject& bot = engine.CreateObject("Bot");
            bot.GetTransform().SetPosition({startX[i], 0, 0});
            agents[i] = bot.AddComponent<NavAgent>();
            agents[i]->avoidance = quality;
            agents[i]->SetSpeed(4.f);
            ASSERT_TRUE(agents[i]->SetDestination({-startX[i], 0, 0}));
        }
        // Starts far above any real distance and is lowered inside the RunUntil condition, which
        // samples the gap between the agents before each frame.
        float closest = 1e9f;
        auto arrived = [&](const NavAgent* agent, float x) {
            return std::abs(agent->GetTransform().Position().x - x) < 0.5f;
        };
        RunUntil([&] {
            closest = std::min(closest, glm::distance(agents[0]->GetTransform().Position(),
                                                      agents[1]->GetTransform().Position()));
            return arrived(agents[0], 8.f) && arrived(agents[1], -8.f);
        });
        // Without avoidance, two agents meeting exactly head-on only push against each other.
        if (quality != NavAvoidance::None) {
            EXPECT_TRUE(arrived(agents[0], 8.f));
            EXPECT_TRUE(arrived(agents[1], -8.f));
        }
        // Bodies that just touch are two radii apart. Asking for more than one radius allows some
        // squeezing in passing but not one centre going through the other.
        EXPECT_GT(closest, agents[0]->Radius()) << "they walked through each other";
        // The pair goes, and a frame runs, before the next quality starts two new agents on the
        // same spots; leftovers would get in their way.
        for (NavAgent* agent : agents) engine.Destroy(&agent->GetGameObject());
        engine.RunFrame();
    }
}

TEST_F(NavTest, AgentHaltsAtItsStoppingDistance) {
    AddBothFloors(*level, *level);
    BuildLevel();
    GameObject& bot = engine.CreateObject("Bot");
    bot.GetTransform().SetPosition({-8, 0, 0});
    auto* agent = bot.AddComponent<NavAgent>();
    // With the goal at x = 8 the agent should halt near x = 5, and the checks below accept 4 to 6.
    agent->SetStoppingDistance(3.f);
    agent->SetDestination({8, 0, 0});
    engine.RunFrames(600);
    const float x = bot.GetTransform().Position().x;
    EXPECT_LT(x, 8.f - 2.f);
    EXPECT_GT(x, 8.f - 4.f);
    EXPECT_LT(glm::length(agent->Velocity()), 0.5f);
}

TEST_F(NavTest, AgentLeftWithoutGroundIsPlacedAgainOnTheNextMesh) {
    AddBothFloors(*level, *level);
    NavSurface& surface = BuildLevel();
    GameObject& bot = engine.CreateObject("Bot");
    bot.GetTransform().SetPosition({-8, 0, 0});
    auto* agent = bot.AddComponent<NavAgent>();
    engine.RunFrames(2);
    ASSERT_TRUE(agent->IsOnNavMesh());
    // Takes the mesh from under a standing agent. The agent is not warped or recreated afterwards:
    // it has to find its place by itself once the surface is built again.
    surface.RemoveData();
    engine.RunFrames(2);
    EXPECT_FALSE(agent->IsOnNavMesh());
    ASSERT_TRUE(surface.BuildNavMesh());
    WaitForBuilds();
    engine.RunFrames(2);
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_TRUE(agent->SetDestination({-8, 0, 5}));
    engine.RunFrames(300);
    EXPECT_NEAR(bot.GetTransform().Position().z, 5.f, 0.5f);
}

TEST_F(NavTest, StoppedAgentHoldsAndWarpMovesIt) {
    AddBothFloors(*level, *level);
    BuildLevel();
    GameObject& bot = engine.CreateObject("Bot");
    bot.GetTransform().SetPosition({-8, 0, 0});
    auto* agent = bot.AddComponent<NavAgent>();
    agent->SetDestination({8, 0, 0});
    // Stopping keeps the destination: after SetStopped(false) below the agent sets off without
    // being given it again.
    agent->SetStopped(true);
    engine.RunFrames(60);
    EXPECT_NEAR(bot.GetTransform().Position().x, -8.f, 0.05f);
    agent->SetStopped(false);
    engine.RunFrames(60);
    EXPECT_GT(bot.GetTransform().Position().x, -7.f);

    // The warp moves the transform within the call, so no frame runs before the check. The target
    // is 0.5 m above the floor, which is close enough to find the mesh.
    ASSERT_TRUE(agent->Warp({18, 0.5f, 0}));
    EXPECT_NEAR(bot.GetTransform().Position().x, 18.f, 0.01f);
    EXPECT_FALSE(agent->Warp({12, 0, 0})) << "the gap has no mesh";
}

TEST_F(NavTest, AgentStopsAtALinkAndCrossesOnlyWhenTheGameCompletesIt) {
    AddBothFloors(*level, *level);
    NavLink& jump = AddLink("GapJump", {9.5f, 0, 0}, {14.5f, 0, 0});
    // A tag on the link's object is how a game can tell one kind of crossing from another; it is
    // read back through the crossing below.
    jump.GetGameObject().SetTag("Jump");
    BuildLevel();
    GameObject& bot = engine.CreateObject("Bot");
    bot.GetTransform().SetPosition({0, 0, 0});
    auto* agent = bot.AddComponent<NavAgent>();
    agent->SetSpeed(6.f);
    ASSERT_TRUE(agent->SetDestination({20, 0, 0}));
    RunUntil([&] { return agent->IsOnOffMeshLink(); });
    ASSERT_TRUE(agent->IsOnOffMeshLink());
    // Kept as a copy, because its end point is still needed after CompleteOffMeshLink has ended
    // the crossing.
    const NavLinkCrossing crossing = agent->CurrentLink();
    EXPECT_EQ(crossing.link.Get(), &jump);
    EXPECT_EQ(crossing.link->GetGameObject().Tag(), "Jump");
    EXPECT_NEAR(crossing.start.x, 9.5f, 0.6f);  // snapped to the eroded mesh
    EXPECT_NEAR(crossing.end.x, 14.5f, 0.6f);
    EXPECT_NEAR(bot.GetTransform().Position().x, crossing.start.x, 0.05f);

    // It waits there however long the game takes; the game moves the transform itself.
    bot.GetTransform().SetPosition({12, 1, 0});
    engine.RunFrames(30);
    EXPECT_TRUE(agent->IsOnOffMeshLink());
    EXPECT_NEAR(bot.GetTransform().Position().x, 12.f, 0.01f);

    // Completing puts the agent at the link's end, near x = 14.5, wherever the game had moved it;
    // here it was at x = 12, over the gap. The destination is kept, and the agent walks on to it
    // below.
    ASSERT_TRUE(agent->CompleteOffMeshLink());
    EXPECT_FALSE(agent->IsOnOffMeshLink());
    EXPECT_NEAR(bot.GetTransform().Position().x, crossing.end.x, 0.01f);
    EXPECT_FALSE(agent->CompleteOffMeshLink()) << "no second completion";
    RunUntil([&] { return std::abs(bot.GetTransform().Position().x - 20.f) < 0.3f; });
    EXPECT_NEAR(bot.GetTransform().Position().x, 20.f, 0.3f);
}

TEST_F(NavTest, LinkCompletedOnTheFrameItIsReached) {
    AddBothFloors(*level, *level);
    AddLink("GapJump", {9.5f, 0, 0}, {14.5f, 0, 0});
    BuildLevel();
    GameObject& bot = engine.CreateObject("Bot");
    bot.GetTransform().SetPosition({5, 0, 0});
    auto* agent = bot.AddComponent<NavAgent>();
    agent->SetDestination({20, 0, 0});
    int crossings = 0;
    for (int i = 0; i < 1200 && std::abs(bot.GetTransform().Position().x - 20.f) > 0.3f; ++i) {
        engine.RunFrame();
        // The bool adds 0 or 1, so the total counts successful completions. A total of 1 also
        // shows that the agent is not caught by the link again after it has crossed.
        if (agent->IsOnOffMeshLink()) crossings += agent->CompleteOffMeshLink();
    }
    EXPECT_EQ(crossings, 1);
    EXPECT_NEAR(bot.GetTransform().Position().x, 20.f, 0.3f);
}

TEST_F(NavTest, ObstacleCarvesOnceAtRestAndDisablingItRestoresTheMesh) {
    AddFloor(*level, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    BuildLevel();
    ASSERT_EQ(world->CalculatePath({-8, 0, 0}, {8, 0, 0}).status, NavStatus::Complete);

    // A wall across the whole floor.
    GameObject& wall = engine.CreateObject("Wall");
    wall.GetTransform().SetPosition({0, 1, 0});
    auto* obstacle = wall.AddComponent<NavObstacle>();
    // 24 m along z against a floor 20 m deep, so there is no way round the ends.
    obstacle->SetSize({1, 2, 24});
    // An obstacle is carved once it has been seen at rest, which takes frames. WaitForBuilds on
    // its own would return at once, as no rebuild is pending yet.
    engine.RunFrames(3);
    WaitForBuilds();
    EXPECT_EQ(world->CalculatePath({-8, 0, 0}, {8, 0, 0}).status, NavStatus::Partial);
    NavHit hit;
    EXPECT_FALSE(world->SamplePosition({0, 0, 0}, 0.5f, hit)) << "the wall's footprint is carved";

    // Moved off the floor, it stops carving once it rests.
    wall.GetTransform().SetPosition({0, 1, 40});
    engine.RunFrames(3);
    WaitForBuilds();
    EXPECT_EQ(world->CalculatePath({-8, 0, 0}, {8, 0, 0}).status, NavStatus::Complete);

    wall.GetTransform().SetPosition({0, 1, 0});
    engine.RunFrames(3);
    WaitForBuilds();
    ASSERT_EQ(world->CalculatePath({-8, 0, 0}, {8, 0, 0}).status, NavStatus::Partial);
    // No frames are run first, unlike after a move: the rebuild for a disabled obstacle already
    // counts as pending when WaitForBuilds looks.
    obstacle->SetEnabled(false);
    WaitForBuilds();
    EXPECT_EQ(world->CalculatePath({-8, 0, 0}, {8, 0, 0}).status, NavStatus::Complete);
}

TEST_F(NavTest, AgentWaitsAtAClosedObstacleAndWalksOnOnceItIsTakenAway) {
    AddFloor(*level, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& gate = engine.CreateObject("Gate");
    gate.GetTransform().SetPosition({0, 1, 0});
    auto* obstacle = gate.AddComponent<NavObstacle>();
    obstacle->SetSize({1, 2, 24});
    BuildLevel();
    engine.RunFrames(3);
    WaitForBuilds();

    GameObject& bot = engine.CreateObject("Bot");
    bot.GetTransform().SetPosition({-8, 0, 0});
    auto* agent = bot.AddComponent<NavAgent>();
    agent->SetSpeed(6.f);
    agent->SetRadius(0.4f);
    // Stopping short of its destination, as the racing bots do: the end of the path at the
    // gate must not count as arriving, or the agent never walks on.
    agent->SetStoppingDistance(0.5f);
    ASSERT_TRUE(agent->SetDestination({8, 0, 0}));
    // A fixed number of frames, since the agent is meant to stay waiting and no arrival would end
    // the run. It is long enough to walk the 7 m or so up to the gate.
    engine.RunFrames(240);
    const float waitingX = bot.GetTransform().Position().x;
    EXPECT_LT(waitingX, -0.5f) << "the agent must stop before the closed gate";
    EXPECT_GT(waitingX, -2.f) << "the agent must come up to the gate";

    // The destination is not set again: the agent has to notice the rebuilt mesh and carry on to
    // the old goal.
    obstacle->SetEnabled(false);
    WaitForBuilds();
    RunUntil([&] { return bot.GetTransform().Position().x > 7.5f; }, 600);
    EXPECT_NEAR(bot.GetTransform().Position().x, 8.f, 0.5f) << "the open way is taken";
}

// A guard's own floor lies inside the course's floor at the same height, joined to it only by
// a link. Destinations on the spot where both lie go to the agent's own floor, whichever
// surface was built last: after the course's floor is rebuilt (a door or gate carving it) a
// chase must not turn into a walk to the link, where a guard would wait for ever.
TEST_F(NavTest, AgentOnOneOfTwoOverlappingSurfacesKeepsToItWhenTheOtherIsRebuilt) {
    AddFloor(*level, "Course Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& post = engine.CreateObject("Guard Post");
    AddFloor(post, "Guard Floor", {0, -0.5f, 0}, {8, 1, 8});
    // Leads from the guard's floor, which spans -4 to 4, to a spot on the course outside it.
    AddLink("Ledge", {3, 0, 0}, {8, 0, 0});
    NavSurface& course = BuildLevel();
    NavSurface& guardFloor = AddSurface(post);
    ASSERT_TRUE(guardFloor.BuildNavMesh());
    WaitForBuilds();

    GameObject& guard = engine.CreateObject("Guard");
    guard.GetTransform().SetPosition({-2, 0, 0});
    auto* agent = guard.AddComponent<NavAgent>();
    agent->SetSpeed(4.f);
    agent->SetRadius(0.4f);
    engine.RunFrame();
    ASSERT_TRUE(agent->IsOnNavMesh());

    // The guard's floor was built last before the loop. This order makes each of the two surfaces
    // the newest in turn, and goes back to the course once more.
    for (NavSurface* rebuilt : {&course, &guardFloor, &course}) {
        ASSERT_TRUE(rebuilt->BuildNavMesh());
        WaitForBuilds();
        // Swaps between z = 2 and z = -2, both on the guard's floor, so each round has a real
        // walk. From the start at z = 0 the first goal is z = 2.
        const glm::vec3 goal =
            guard.GetTransform().Position().z > 0 ? glm::vec3(0, 0, -2) : glm::vec3(0, 0, 2);
        ASSERT_TRUE(agent->SetDestination(goal));
        bool waitedAtLink = false;
        RunUntil([&] {
            // Collected with |= so that a stop at the link in one frame is remembered even if the
            // agent leaves it later.
            waitedAtLink |= agent->IsOnOffMeshLink();
            return glm::distance(guard.GetTransform().Position(), goal) < 0.3f;
        });
        EXPECT_FALSE(waitedAtLink) << "after rebuilding " << rebuilt->Name();
        EXPECT_LT(glm::distance(guard.GetTransform().Position(), goal), 0.3f)
            << "after rebuilding " << rebuilt->Name();
    }
}

// Takes the engine as a parameter because one test fills a second engine with the same obstacles.
// The position is set before the component is added, so the obstacle starts out where it belongs.
NavObstacle& AddObstacle(Engine& engine, const char* name, glm::vec3 position, glm::vec3 size) {
    GameObject& object = engine.CreateObject(name);
    object.GetTransform().SetPosition(position);
    auto* obstacle = object.AddComponent<NavObstacle>();
    obstacle->SetSize(size);
    return *obstacle;
}

// Stepped builds: each one runs within the frame that starts it and arrives at the start of
// the next, so the builds pending after a frame are the ones it started.
class NavRebuildTest : public NavTest {
protected:
    NavRebuildTest() { world->SetDeterministic(true); }
    // Adding up the pending count after each frame is right only with stepped builds: a build is
    // pending at the end of exactly one frame. Builds already pending before the call arrive in
    // its first frame and are not counted.
    int BuildsStartedIn(int frames) {
        int started = 0;
        for (int i = 0; i < frames; ++i) {
            engine.RunFrame();
            started += world->PendingBuildCount();
        }
        return started;
    }
};

TEST_F(NavRebuildTest, ObstaclesPresentAtTheFirstBuildAreCarvedInItWithNoRebuild) {
    AddFloor(*level, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& other = engine.CreateObject("LevelB");
    AddFloor(other, "FloorB", {40, -0.5f, 0}, {20, 1, 20});
    AddObstacle(engine, "Wall", {0, 1, 0}, {1, 2, 24});
    AddObstacle(engine, "Crate", {4, 1, 4}, {1, 2, 1});
    AddObstacle(engine, "WallB", {40, 1, 0}, {1, 2, 24});
    // No frame has run since the obstacles were added, so none has been seen at rest; the first
    // build has to carve them all the same.
    ASSERT_TRUE(AddSurface(*level).BuildNavMesh());
    ASSERT_TRUE(AddSurface(other).BuildNavMesh());
    EXPECT_EQ(world->PendingBuildCount(), 2);
    // The two builds above arrive in the first frame and don't count. The further frames give the
    // obstacles time to rest, which must not start a rebuild for what is already carved.
    EXPECT_EQ(BuildsStartedIn(6), 0) << "no surface is built again for the obstacles";
    EXPECT_EQ(world->SurfaceCount(), 2);
    EXPECT_EQ(world->CalculatePath({-8, 0, 0}, {8, 0, 0}).status, NavStatus::Partial)
        << "the wall is carved in the first build";
    EXPECT_EQ(world->CalculatePath({32, 0, 0}, {48, 0, 0}).status, NavStatus::Partial);
}

TEST_F(NavRebuildTest, ObstacleChangesOfOneFrameShareOneRebuildPerSurface) {
    AddFloor(*level, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    NavObstacle& wall = AddObstacle(engine, "Wall", {0, 1, 0}, {1, 2, 24});
    NavObstacle& crate = AddObstacle(engine, "Crate", {4, 1, 4}, {1, 2, 1});
    BuildLevel();
    ASSERT_EQ(BuildsStartedIn(3), 0);

    // A new obstacle comes to rest in the frame two others go away.
    NavObstacle& gate = AddObstacle(engine, "Gate", {-4, 1, 0}, {1, 2, 24});
    // The first frame takes note of the gate's pose and the second finds it unchanged, so the gate
    // is due for carving in the very frame the other two are disabled.
    ASSERT_EQ(BuildsStartedIn(1), 0) << "the gate's pose is seen";
    wall.SetEnabled(false);
    crate.SetEnabled(false);
    EXPECT_EQ(BuildsStartedIn(1), 1) << "one rebuild for the three";
    EXPECT_EQ(BuildsStartedIn(3), 0);
    NavHit hit;
    EXPECT_TRUE(world->SamplePosition({0, 0, 0}, 0.5f, hit)) << "the wall is gone";
    EXPECT_FALSE(world->SamplePosition({-4, 0, 0}, 0.5f, hit)) << "the gate is carved";

    // An obstacle going away is rebuilt for within its frame.
    gate.SetEnabled(false);
    EXPECT_EQ(BuildsStartedIn(1), 1);
    // The rebuild was started in the frame before, and this frame brings it in.
    engine.RunFrame();
    EXPECT_EQ(world->CalculatePath({-8, 0, 0}, {8, 0, 0}).status, NavStatus::Complete);
}

// Every mesh in the world: its vertices, its polygons' corners and its detail triangles.
std::vector<float> MeshShape(const NavWorld& world) {
    std::vector<float> shape;
    const dtNavMesh& mesh = *world.DetourMesh();
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        // Detour keeps a fixed number of tile slots, and a slot without a header holds no tile.
        if (!tile->header) continue;
        const dtMeshHeader& h = *tile->header;
        shape.insert(shape.end(), tile->verts, tile->verts + 3 * h.vertCount);
        shape.insert(shape.end(), tile->detailVerts, tile->detailVerts + 3 * h.detailVertCount);
        // A polygon has room for a fixed number of corners, so just the first vertCount are taken;
        // the rest carry no shape.
        for (int p = 0; p < h.polyCount; ++p)
            shape.insert(shape.end(), tile->polys[p].verts,
                         tile->polys[p].verts + tile->polys[p].vertCount);
        shape.insert(shape.end(), tile->detailTris, tile->detailTris + 4 * h.detailTriCount);
    }
    return shape;
}

TEST_F(NavRebuildTest, RebuildsAfterObstacleChangesMakeTheMeshAFirstBuildWould) {
    AddFloor(*level, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    AddFloor(*level, "Step", {6, 0.1f, 6}, {4, 0.2f, 4});
    NavObstacle& gate = AddObstacle(engine, "Gate", {-4, 1, 0}, {1, 2, 24});
    BuildLevel();
    // One obstacle moves and another is new, so the rebuild has both to undo an old carving and to
    // make new ones. Four frames cover seeing the poses, finding them at rest, building and
    // delivery.
    gate.GetTransform().SetPosition({3, 1, -2});
    AddObstacle(engine, "Crate", {-6, 1, 5}, {2, 2, 2});
    engine.RunFrames(4);
    ASSERT_EQ(world->PendingBuildCount(), 0);

    // A second engine gets the final layout from the start and builds it once. It must match the
    // first in floors, obstacles and the deterministic setting, or the comparison means nothing.
    Engine fresh;
    fresh.AddSubsystem<PhysicsWorld>();
    NavWorld& freshWorld = fresh.AddSubsystem<NavWorld>();
    freshWorld.SetDeterministic(true);
    GameObject& freshLevel = fresh.CreateObject("Level");
    for (const auto& [center, size] : {std::pair{glm::vec3(0, -0.5f, 0), glm::vec3(20, 1, 20)},
                                       std::pair{glm::vec3(6, 0.1f, 6), glm::vec3(4, 0.2f, 4)}}) {
        GameObject& box = fresh.CreateObject("Box", &freshLevel.GetTransform());
        box.GetTransform().SetPosition(center);
        box.AddComponent<BoxCollider>()->SetSize(size);
    }
    AddObstacle(fresh, "Gate", {3, 1, -2}, {1, 2, 24});
    AddObstacle(fresh, "Crate", {-6, 1, 5}, {2, 2, 2});
    ASSERT_TRUE(freshLevel.AddComponent<NavSurface>()->BuildNavMesh());
    fresh.RunFrames(3);
    ASSERT_EQ(freshWorld.SurfaceCount(), 1);
    EXPECT_EQ(MeshShape(*world), MeshShape(freshWorld));

    // New ground under the surface is built from, not the voxels of the old.
    AddFloor(*level, "FloorB", {19, -0.5f, 0}, {10, 1, 20});
    // Moving the gate brings on a rebuild. The new floor spans x 14 to 24, so the sample at x = 19
    // finds mesh only if that rebuild read the colliders again.
    gate.GetTransform().SetPosition({3, 1, 2});
    engine.RunFrames(4);
    NavHit hit;
    EXPECT_TRUE(world->SamplePosition({19, 0, 0}, 0.5f, hit));
}

TEST_F(NavRebuildTest, NothingRebuildsWhileTheLevelWithItsObstaclesGoes) {
    AddFloor(*level, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    // The walls hang under an object of their own, so they can be switched off before the level
    // that holds the surface.
    GameObject& walls = engine.CreateObject("Walls", &level->GetTransform());
    for (float x : {-4.f, 0.f, 4.f}) {
        GameObject& wall = engine.CreateObject("Wall", &walls.GetTransform());
        wall.GetTransform().SetPosition({x, 1, 0});
        wall.AddComponent<NavObstacle>()->SetSize({1, 2, 24});
    }
    BuildLevel();
    ASSERT_EQ(BuildsStartedIn(3), 0);

    // Obstacles first, then the surface, as a scene's objects go in one frame.
    walls.SetActive(false);
    level->SetActive(false);
    // Looked at before a frame runs: switching off the walls asks for a rebuild, and switching off
    // the surface must withdraw it at once.
    EXPECT_EQ(world->PendingBuildCount(), 0);
    EXPECT_EQ(BuildsStartedIn(3), 0);
    EXPECT_EQ(world->SurfaceCount(), 0);
}

}  // namespace
}  // namespace engine
