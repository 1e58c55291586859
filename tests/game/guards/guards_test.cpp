/*
 * Checks how guards patrol, chase, catch, speak, wait, replay and turn their heads. Most tests
 * make a guard with the fixture, set its fields before its first frame, then run frames and look
 * at what it did. Detection is raised by hand on the guard's trigger area, while the distance to
 * the player decides whether an attack follows. Tests in which a guard must walk build the
 * navigation mesh first; the patrol index moves on without one. Frame and step counts are chosen
 * with care, since patrol depends on both.
 */
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "flow/gameplay_manager.h"
#include "guards/police_bot.h"
#include "guards_fixture.h"

namespace parkour::guards_test {
namespace {

using WLExtension::testing::Clip;

// The frames (as the engine counts them during the frame) in which the guard took a new
// patrol point, with how many points it moved on in that frame.
struct Advance {
    // Read before RunFrame, so it is the number the guard itself saw during that frame.
    long long frame;
    int steps;
    bool operator==(const Advance&) const = default;
};

TEST_F(GuardsTest, PatrolTakesTheNextPointOnEachMultipleOfTheRhythm) {
    struct Case {
        const char* name;
        float rhythm;
        // Sets how many steps fit in a frame of 1/60 s: a step of 1/180 s gives three, and each of
        // them takes a point on a matching frame.
        float fixedDelta;
        std::vector<Advance> expected;
    };
    const std::vector<Case> cases = {
        {"one second, a step per frame", 1.f, 1.f / 60.f, {{60, 1}, {120, 1}, {180, 1}}},
        {"three steps in each frame", 1.f, 1.f / 180.f, {{60, 3}, {120, 3}, {180, 3}}},
        {"below one frame: no rhythm", 1.f / 120.f, 1.f / 60.f, {}},
        {"no patrol", 0.f, 1.f / 60.f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets an engine of its own, so the frame count starts at 0 and no step length
        // carries over.
        engine::Engine local;
        local.SetFixedDeltaTime(c.fixedDelta);
        engine::GameObject& object = local.CreateObject("Guard");
        auto* guard = object.AddComponent<PoliceBotPZ>();
        guard->TimeChangeGuardPoint = c.rhythm;
        // Seven points, so three moves in one frame cannot wrap round to the index they started
        // from.
        for (int i = 0; i < 7; ++i)
            guard->GuardPoints.push_back(&local.CreateObject("GuardPoint").GetTransform());
        local.RunFrame();  // frame 0, a multiple too, starts the guard off
        std::vector<Advance> advances;
        // Taken after the starting frame, so whatever that frame does to the index is not recorded
        // as an advance.
        int index = guard->GuardIndex();
        while (local.GetTime().frameCount < 200) {
            const long long frame = local.GetTime().frameCount;
            local.RunFrame();
            if (guard->GuardIndex() != index) {
                // Undoes the wrap at the end of the list: from index 5 to 1 gives (1 - 5 + 7) % 7
                // = 3 points.
                advances.push_back({frame, (guard->GuardIndex() - index + 7) % 7});
                index = guard->GuardIndex();
            }
        }
        EXPECT_EQ(advances, c.expected);
    }
}

TEST_F(GuardsTest, AtFiftyStepsASecondTheRhythmIsKeptThoughItsFramesRunNoStep) {
    // The step length is left at the engine's default. At fifty steps a second, six frames hold
    // only five steps, so some frames run none.
    auto& guard = AddGuard();
    guard.TimeChangeGuardPoint = 1.f;
    for (int i = 0; i < 3; ++i) guard.GuardPoints.push_back(&Point({i, 0, 0}));
    std::vector<long long> changes;
    int index = guard.GuardIndex();
    while (engine.GetTime().frameCount < 250) {
        engine.RunFrame();
        // Read after the frame has run, so the number is not the one the guard saw; that is why
        // the gaps of 60 are compared and not the numbers.
        if (guard.GuardIndex() != index) changes.push_back(engine.GetTime().frameCount);
        index = guard.GuardIndex();
    }
    ASSERT_EQ(changes.size(), 4u) << "frames 60, 120, 180 and 240 each give one point";
    for (std::size_t i = 1; i < changes.size(); ++i) EXPECT_EQ(changes[i] - changes[i - 1], 60);
}

TEST_F(GuardsTest, WithOneGuardPointTheGuardKeepsGoingBackToIt) {
    BuildMesh();
    engine.SetFixedDeltaTime(1.f / 60.f);
    auto& guard = AddGuard({-5, 0, 0});
    guard.TimeChangeGuardPoint = 0.5f;
    guard.patrolSpeed = 3.f;
    guard.GuardPoints.push_back(&Point({5, 0, 0}));
    // 360 frames are 6 s. The 10 units from -5 to 5 take about 3.3 s at speed 3, so the guard
    // arrives and then has several more rhythms to be sent to the same point.
    engine.RunFrames(360);
    EXPECT_EQ(guard.GuardIndex(), 0);
    EXPECT_NEAR(glm::distance(Agent(guard).Destination(), glm::vec3(5, 0, 0)), 0.f, 0.1f);
    EXPECT_FLOAT_EQ(Agent(guard).Speed(), 3.f);
    EXPECT_LT(glm::distance(guard.GetTransform().Position(), glm::vec3(5, 0, 0)), 0.5f);
}

TEST_F(GuardsTest, AGuardChasesCatchesOnceAndSoundsOncePerApproach) {
    BuildMesh();
    auto& guard = AddGuard();
    guard.chaseSpeed = 4.f;
    // The clip outlasts the test, so each start stays audible and Playing counts how often the
    // sound was started.
    guard.attackSound = Clip(60.f);
    // Lets the guard start before the enter event is raised.
    engine.RunFrame();
    PutPlayer({8, 0, 0});
    // Raised directly, so the detection volume needs no size or position.
    Area(guard).OnPlayerEnter(*player);
    engine.RunFrames(2);
    ASSERT_EQ(guard.ChasePlayer(), player);
    EXPECT_FLOAT_EQ(Agent(guard).Speed(), 4.f);
    EXPECT_NEAR(glm::distance(Agent(guard).Destination(), glm::vec3(8, 0, 0)), 0.f, 0.1f);
    EXPECT_EQ(deaths, 0);

    // One unit is inside the attack range of 1.5 that AddGuard sets; the offset is from the
    // guard's present position because it has walked.
    PutPlayer(guard.GetTransform().Position() + glm::vec3(1, 0, 0));
    engine.RunFrames(30);  // caught again at every step while lying there
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(guard.HasKilled());
    EXPECT_EQ(Playing(guard.attackSound), 1) << "one sound for one approach";
    EXPECT_FALSE(guard.IsAttacking());

    player->Revive();
    PutPlayer(guard.GetTransform().Position() + glm::vec3(8, 0, 0));
    // The guard has to see the player out of range for the approach to end; without these frames
    // the return would count as the same approach.
    engine.RunFrames(2);
    PutPlayer(guard.GetTransform().Position() + glm::vec3(1, 0, 0));
    engine.RunFrames(5);
    EXPECT_EQ(Playing(guard.attackSound), 2) << "a new approach sounds again";
    // Revive brings the player back but does not clear the guard's kill, so the second approach
    // only sounds.
    EXPECT_TRUE(player->IsAlive()) << "a guard kills once in a run";
    EXPECT_EQ(deaths, 1);

    Area(guard).OnPlayerExit(*player);
    EXPECT_EQ(guard.ChasePlayer(), nullptr);
}

TEST_F(GuardsTest, AGuardThatEndsTheRunKillsFirst) {
    engine::GameObject& managerObject = engine.CreateObject("GameplayManager");
    managerObject.AddComponent<GameplayManagerPZ>();
    auto& guard = AddGuard();
    guard.attackResetGame = true;
    engine.RunFrame();
    std::vector<std::string> order;
    player->OnDie.Add([&](bool) { order.push_back("death"); });
    // The event is static, so the handler is removed below, before the local list it refers to is
    // gone.
    const auto restart = GameplayManagerPZ::OnRestart.Add([&] { order.push_back("restart"); });
    PutPlayer({1, 0, 0});
    Area(guard).OnPlayerEnter(*player);
    // No frame runs in between, so both events must be raised within these direct calls, death
    // first.
    guard.Attack(*player);
    GameplayManagerPZ::OnRestart.Remove(restart);
    EXPECT_EQ(order, (std::vector<std::string>{"death", "restart"}));
}

TEST_F(GuardsTest, AShooterSoundsAndStopsButDoesNotKill) {
    BuildMesh();
    auto& guard = AddGuard<ShooterPolicePZ>();
    guard.attackSound = Clip(60.f);
    engine.RunFrame();
    PutPlayer({4, 0, 0});
    Area(guard).OnPlayerEnter(*player);
    engine.RunFrames(2);
    // Makes sure there was a path, so the empty one below means the guard stopped, not that it had
    // no route.
    ASSERT_FALSE(Agent(guard).PathCorners().empty()) << "chasing";
    PutPlayer(guard.GetTransform().Position() + glm::vec3(1, 0, 0));
    engine.RunFrames(3);
    EXPECT_EQ(Playing(guard.attackSound), 1);
    EXPECT_TRUE(Agent(guard).PathCorners().empty()) << "stopped, with no path left";
    EXPECT_TRUE(player->IsAlive());
    EXPECT_EQ(deaths, 0);
}

TEST_F(GuardsTest, TheVoiceLineComesAtTheFirstFrameThenEveryFiveToTenSeconds) {
    for (bool mute : {false, true}) {
        SCOPED_TRACE(mute ? "muted" : "speaking");
        auto& guard = AddGuard();
        guard.mute = mute;
        // Ends long before the next line can come, at least 5 s later, so each line shows as a
        // change from silent to playing.
        guard.voiceSound = Clip(0.1f);
        const double start = engine.GetTime().time;
        std::vector<double> lines;
        bool wasPlaying = false;
        // 40 s at gaps of up to 10 s still gives lines near 0, 10, 20 and 30 s, the four required
        // below.
        for (int frame = 0; frame < 60 * 40; ++frame) {
            engine.RunFrame();
            const bool playing = Playing(guard.voiceSound) > 0;
            if (playing && !wasPlaying) lines.push_back(engine.GetTime().time - start);
            wasPlaying = playing;
        }
        engine.Destroy(&guard.GetGameObject());
        if (mute) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_GE(lines.size(), 4u);
        EXPECT_LT(lines[0], 0.05) << "the first frame";
        for (std::size_t i = 1; i < lines.size(); ++i) {
            // Lines are noticed only once a frame, so the slack is a little over 1/60 s.
            EXPECT_GE(lines[i] - lines[i - 1], 5.0 - 0.02);
            EXPECT_LE(lines[i] - lines[i - 1], 10.0 + 0.02);
        }
    }
}

TEST_F(GuardsTest, AGuardActsOnlyWhenReadyAndAReplayTakesItBackToTheStart) {
    engine.SetFixedDeltaTime(1.f / 60.f);
    auto& guard = AddGuard();
    guard.defaultReady = false;
    guard.TimeChangeGuardPoint = 0.5f;
    for (int i = 0; i < 3; ++i) guard.GuardPoints.push_back(&Point({i, 0, 0}));
    // These frames include the multiples 30, 60, 90 and 120; four moves over three points would
    // end at index 1, so the 0 below is not a wrap-around.
    engine.RunFrames(130);
    EXPECT_FALSE(guard.IsReady());
    EXPECT_EQ(guard.GuardIndex(), 0) << "waiting guards do not patrol";
    guard.Ready();
    // Covers frames 150 and 180: two moves, not the three that would lead back to 0.
    engine.RunFrames(65);
    EXPECT_NE(guard.GuardIndex(), 0);
    // The guard resets inside Invoke; no frame is run before the checks.
    GameplayManagerPZ::OnReplay.Invoke();
    EXPECT_EQ(guard.GuardIndex(), 0);
    EXPECT_FALSE(guard.IsReady()) << "back to its authored readiness";
}

TEST_F(GuardsTest, TheHeadTurnsTowardTheRaisedLookPoint) {
    auto& guard = AddGuard();
    engine::GameObject& head = engine.CreateObject("Head", &guard.GetTransform());
    head.GetTransform().SetLocalPosition({0, 1.7f, 0});
    guard.Head = &head.GetTransform();
    guard.LookPoint = &Point({10, 0, 0});
    // The point lies on the floor and the head 1.7 above it, so raising it makes the wanted
    // direction level. Unraised, the direction (10, -1.7, 0) would give a dot product of about
    // 0.986 and fail.
    guard.lookPosY = 1.7f;
    guard.needLook = true;
    engine.RunFrames(120);
    EXPECT_NEAR(glm::dot(head.GetTransform().Forward(), glm::vec3(1, 0, 0)), 1.f, 1e-3f);
    guard.needLook = false;
    // On the opposite side, so any turn in the next ten frames would lower the dot product.
    guard.LookPoint = &Point({-10, 0, 0});
    engine.RunFrames(10);
    EXPECT_NEAR(glm::dot(head.GetTransform().Forward(), glm::vec3(1, 0, 0)), 1.f, 1e-3f)
        << "without needLook the head stays";
}

}  // namespace
}  // namespace parkour::guards_test
