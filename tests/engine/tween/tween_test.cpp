/*
 * Drives single tweens through a real engine and checks the values they write, the callbacks they
 * run and when they stop being active. A test makes tweens through the free functions, steps the
 * engine by whole frames and compares the target with numbers worked out from ease and elapsed
 * time. Later tests change the set of tweens from inside callbacks, destroy targets in the middle
 * of a tween, and use handles that are empty or have outlived their engine. In-between values are
 * compared with a tolerance, while final values are mostly compared exactly.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/tween.h"
#include "engine/ui.h"

namespace engine::tween {
namespace {

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The engine's default clock steps 1/60 s per frame.
constexpr int kFramesPerSecond = 60;

// The manager is added during construction, so tweens can be made from the first line of a test.
// The object and transform references belong to the engine; a test that destroys the object must
// not touch them afterwards.
struct TweenTest : ::testing::Test {
    int completions = 0;  // written by callbacks; outlives the engine
    int updates = 0;
    Engine engine;
    TweenManager& manager = engine.AddSubsystem<TweenManager>(engine);
    GameObject& object = engine.CreateObject("mover");
    Transform& transform = object.GetTransform();

    void RunSeconds(float seconds) {
        // Each call rounds on its own, so tests use times that are whole numbers of frames, such
        // as 0.1 s for 6.
        engine.RunFrames(static_cast<int>(std::lround(seconds * kFramesPerSecond)));
    }
    std::function<void()> CountCompletion() {
        return [this] { ++completions; };
    }
};

TEST_F(TweenTest, MoveReachesItsEndExactlyAtItsDuration) {
    transform.SetPosition({1, 2, 3});
    // These decimals have no exact float form, so start plus difference could miss the end by a
    // rounding error. The exact comparison below therefore shows that the end value itself is
    // written.
    const glm::vec3 end{10.1f, 0.3f, -4.7f};
    Tween move = Move(transform, end, 1.f).OnComplete(CountCompletion());

    RunSeconds(0.5f);  // default ease: out-quad, three quarters of the way at half time
    ExpectNear(transform.Position(), glm::vec3(1, 2, 3) + (end - glm::vec3(1, 2, 3)) * 0.75f);
    EXPECT_NEAR(move.Elapsed(), 0.5f, 1e-4f);

    // Together with the first 30 frames this makes 59, one short of the duration. The tween must
    // not finish early.
    engine.RunFrames(kFramesPerSecond / 2 - 1);
    EXPECT_NE(transform.Position(), end);
    EXPECT_TRUE(move.IsActive());
    EXPECT_EQ(completions, 0);

    engine.RunFrame();
    EXPECT_EQ(transform.Position(), end) << "exactly the end value, not nearly";
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(move.IsActive());
    EXPECT_EQ(manager.Count(), 0);

    // A second more of running shows that a finished tween does not complete again.
    RunSeconds(1.f);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, EaseShapesTheMidpoint) {
    // Expected x is ten times the eased value at half time: OutCubic gives 1 - 0.5 * 0.5 * 0.5 =
    // 0.875, hence 8.75.
    const struct {
        Ease ease;
        float expected;
    } cases[] = {{Ease::Linear, 5.f},
                 {Ease::OutQuad, 7.5f},
                 {Ease::InQuad, 2.5f},
                 {Ease::InOutQuad, 5.f},
                 {Ease::OutCubic, 8.75f}};
    for (const auto& c : cases) {
        transform.SetLocalPosition({0, 0, 0});
        Tween move = LocalMove(transform, {10, 0, 0}, 1.f).SetEase(c.ease);
        RunSeconds(0.5f);
        EXPECT_NEAR(transform.LocalPosition().x, c.expected, 1e-3f)
            << "ease " << static_cast<int>(c.ease);
        // Without this the half-finished move would keep writing to the transform during the next
        // case.
        move.Kill();
    }
}

TEST_F(TweenTest, KillStopsWhereItStandsAndCompletionIsOnlyOnRequest) {
    // Both cases stop at half time: a plain kill leaves x at 5, while asking for completion jumps
    // to 10 and runs the callback once.
    const struct {
        const char* name;
        bool complete;
        float expectedX;
        int expectedCompletions;
    } cases[] = {{"kill", false, 5.f, 0}, {"kill and complete", true, 10.f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        completions = 0;
        transform.SetPosition({0, 0, 0});
        Tween move =
            Move(transform, {10, 0, 0}, 1.f).SetEase(Ease::Linear).OnComplete(CountCompletion());
        RunSeconds(0.5f);
        move.Kill(c.complete);
        EXPECT_NEAR(transform.Position().x, c.expectedX, 1e-3f);
        EXPECT_FALSE(move.IsActive());
        RunSeconds(1.f);
        EXPECT_NEAR(transform.Position().x, c.expectedX, 1e-3f) << "nothing moves it afterwards";
        EXPECT_EQ(completions, c.expectedCompletions);
        // The handle still exists but its tween has ended, so asking for completion now must
        // change nothing, in the plain kill case as well.
        move.Kill(true);
        EXPECT_EQ(completions, c.expectedCompletions) << "a dead tween does not complete";
    }
}

TEST_F(TweenTest, CompletingDuringTheDelayReadsTheStartAndJumpsToTheEnd) {
    transform.SetLocalScale(glm::vec3(1.f));
    // With a delay of 2 s the tween is still waiting after 0.5 s and has not read a start value.
    // Completing it must cope with that and still reach 3.
    Tween grow = Scale(transform, 3.f, 1.f).SetDelay(2.f).OnComplete(CountCompletion());
    RunSeconds(0.5f);
    grow.Complete();
    EXPECT_EQ(transform.LocalScale(), glm::vec3(3.f));
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, KillAllByTargetLeavesOtherTargetsRunning) {
    Transform& other = engine.CreateObject("other").GetTransform();
    // The returned handles are dropped at once; the tweens run on without them.
    Move(transform, {10, 0, 0}, 1.f).OnComplete(CountCompletion());
    Scale(transform, 2.f, 1.f).OnComplete(CountCompletion());
    Tween otherMove = Move(other, {5, 0, 0}, 1.f);
    RunSeconds(0.5f);
    const glm::vec3 stopped = transform.Position();

    // The move and the scale both count, since a target is matched whatever the kind of tween.
    EXPECT_EQ(KillAll(transform), 2);
    RunSeconds(1.f);
    EXPECT_EQ(transform.Position(), stopped);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(other.Position(), glm::vec3(5, 0, 0));

    // The first move of the other object has finished by now, so its new one is the only tween
    // that survives the next call, and the manager's count ends at 1.
    Move(transform, {-3, 0, 0}, 1.f).OnComplete(CountCompletion());
    Move(other, {0, 0, 0}, 1.f);
    // With the flag set, the killed tween first goes to its end value and completes.
    EXPECT_EQ(KillAll(transform, true), 1);
    EXPECT_EQ(transform.Position(), glm::vec3(-3, 0, 0));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(manager.Count(), 1);
}

// Run under AddressSanitizer: a tween must never reach through to its freed target.
TEST_F(TweenTest, DestroyedTargetKillsItsTweensWithoutCompletion) {
    auto& screen = engine.CreateObject("screen");
    auto* bar = screen.AddComponent<ui::Image>();
    auto* label = screen.AddComponent<ui::Text>();
    std::vector<float> values;
    int calls = 0;
    // Value and DelayedCall have no target of their own, so the label passed last ties their life
    // to it. The order matters because the checks below pick tweens by index; index 2 is the fill
    // on the image.
    std::vector<Tween> tweens = {
        Move(transform, {10, 0, 0}, 1.f).OnComplete(CountCompletion()),
        Rotate(transform, {0, 90, 0}, 1.f).OnUpdate([this] { ++updates; }),
        Fill(*bar, 0.f, 1.f).OnComplete(CountCompletion()),
        Value(
            0, 1, 1.f, [&](float v) { values.push_back(v); }, label),
        DelayedCall(
            0.5f, [&] { ++calls; }, false, label),
    };
    RunSeconds(0.25f);
    // The counts are taken before the destruction because one more update is expected: a destroyed
    // object stays until the end of the frame.
    const int updatesBefore = updates;
    const std::size_t valuesBefore = values.size();

    engine.Destroy(&object);
    engine.Destroy(label);
    engine.RunFrame();  // removed at the end of this frame
    EXPECT_EQ(updates, updatesBefore + 1) << "still alive during the frame of its destruction";
    engine.RunFrame();
    for (const Tween& tween : {tweens[0], tweens[1], tweens[3], tweens[4]}) {
        EXPECT_FALSE(tween.IsActive());
    }
    EXPECT_TRUE(tweens[2].IsActive()) << "the image itself is still there";
    // Destroying a single component, not its whole object, must end the fill too.
    engine.Destroy(bar);
    // Long enough for the remaining tweens, including the half-second call, to have fired if they
    // were still alive.
    RunSeconds(2.f);
    EXPECT_FALSE(tweens[2].IsActive());
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(updates, updatesBefore + 1);
    EXPECT_EQ(values.size(), valuesBefore + 1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(manager.Count(), 0);
}

TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensButNotUnscaledOnes) {
    Transform& ui = engine.CreateObject("menu").GetTransform();
    int scaledCalls = 0;
    int realCalls = 0;
    Tween scaled = Move(transform, {10, 0, 0}, 1.f);
    // Unscaled tweens follow real time, so this one and the second delayed call finish while the
    // game clock stands still.
    Tween real = Move(ui, {10, 0, 0}, 1.f).SetUnscaled().OnComplete(CountCompletion());
    DelayedCall(0.5f, [&] { ++scaledCalls; });
    DelayedCall(
        0.5f, [&] { ++realCalls; }, true);
    // A quarter second at normal speed first, so the freeze catches the scaled move under way and
    // not at its start.
    RunSeconds(0.25f);
    const glm::vec3 frozen = transform.Position();

    engine.SetTimeScale(0);
    RunSeconds(2.f);
    EXPECT_EQ(transform.Position(), frozen);
    EXPECT_TRUE(scaled.IsActive());
    EXPECT_EQ(scaledCalls, 0);
    EXPECT_EQ(ui.Position(), glm::vec3(10, 0, 0));
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(realCalls, 1);

    engine.SetTimeScale(1);
    // The scaled move has used 0.25 s of its second, so 0.75 s finishes it exactly; the frozen two
    // seconds do not count.
    RunSeconds(0.75f);
    EXPECT_EQ(transform.Position(), glm::vec3(10, 0, 0));
    EXPECT_EQ(scaledCalls, 1);
}

TEST_F(TweenTest, LoopsRestartYoyoAndIncrement) {
    // In the second cycle, restart goes from 0 to 10 again, yoyo returns from 10 to 0, and
    // incremental carries on from 10 to 20. At 1.25 s that gives 2.5, 7.5 and 12.5.
    const struct {
        LoopType type;
        const char* name;
        float x[4];  // at 0.25 s, 1.25 s, 1.75 s and the end (2 s)
    } cases[] = {{LoopType::Restart, "restart", {2.5f, 2.5f, 7.5f, 10.f}},
                 {LoopType::Yoyo, "yoyo", {2.5f, 7.5f, 2.5f, 0.f}},
                 {LoopType::Incremental, "incremental", {2.5f, 12.5f, 17.5f, 20.f}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transform.SetLocalPosition({0, 0, 0});
        int steps = 0;
        completions = 0;
        Tween move = LocalMove(transform, {10, 0, 0}, 1.f)
                         .SetEase(Ease::Linear)
                         .SetLoops(2, c.type)
                         .OnStepComplete([&] { ++steps; })
                         .OnComplete(CountCompletion());
        const float times[] = {0.25f, 1.25f, 1.75f, 2.f};
        float clock = 0;
        for (int i = 0; i < 4; ++i) {
            // The times are absolute, so only the difference is run: 15, 60, 30 and 15 frames, 120
            // in all.
            RunSeconds(times[i] - clock);
            clock = times[i];
            EXPECT_NEAR(transform.LocalPosition().x, c.x[i], 1e-3f) << "at " << clock << " s";
            // At 1.75 s the first cycle has ended and the second has not, so there is one step and
            // no completion.
            if (i == 2) {
                EXPECT_EQ(steps, 1);
                EXPECT_EQ(completions, 0);
            }
        }
        EXPECT_EQ(transform.LocalPosition().x, c.x[3]) << "the last cycle ends exactly";
        // The last cycle counts as a step as well as ending the tween.
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(move.IsActive());
    }
}

TEST_F(TweenTest, EndlessLoopNeverCompletesUntilAskedTo) {
    int steps = 0;
    Tween spin = LocalMove(transform, {10, 0, 0}, 1.f)
                     .SetEase(Ease::Linear)
                     .SetLoops(-1)
                     .OnStepComplete([&] { ++steps; })
                     .OnComplete(CountCompletion());
    // Ten full cycles and a quarter of the eleventh, hence 10 loops and x at 2.5.
    RunSeconds(10.25f);
    EXPECT_TRUE(spin.IsActive());
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(spin.CompletedLoops(), 10);
    EXPECT_NEAR(transform.LocalPosition().x, 2.5f, 1e-3f);

    spin.Complete();  // ends with the cycle under way
    EXPECT_EQ(transform.LocalPosition().x, 10.f);
    EXPECT_EQ(completions, 1);
    // Finishing the cycle under way also reports it as a step.
    EXPECT_EQ(steps, 11);
}

TEST_F(TweenTest, RotateTakesTheShortWayUnlessAskedToGoBeyond360) {
    // Fast picks the shorter turn: 270 degrees is the same as -90, so halfway is -45. The other
    // mode keeps the full angle, and 720 a third of the way is 240.
    const struct {
        RotateMode mode;
        float toY;
        float fraction;
        float expectedY;
    } cases[] = {
        {RotateMode::Fast, 270.f, 0.5f, -45.f},           // a quarter turn back
        {RotateMode::FastBeyond360, 270.f, 0.5f, 135.f},  // three quarters forward
        {RotateMode::FastBeyond360, 720.f, 1.f / 3.f, 240.f},
        {RotateMode::FastBeyond360, 720.f, 2.f / 3.f, 480.f},  // on its second turn
        {RotateMode::Fast, 720.f, 0.5f, 0.f},                  // already there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.toY << " at " << c.fraction);
        // Each case needs the same start, since the angles in the table are measured from no
        // rotation.
        transform.SetRotation(glm::quat(1, 0, 0, 0));
        Tween turn = Rotate(transform, {0, c.toY, 0}, 1.f, c.mode).SetEase(Ease::Linear);
        engine.RunFrames(static_cast<int>(std::lround(c.fraction * kFramesPerSecond)));
        const glm::quat expected = EulerToQuat({0, c.expectedY, 0});
        // A quaternion and its negative are the same rotation, so the absolute dot product is
        // compared with 1. This sees orientation only: 480 degrees matches 120.
        EXPECT_NEAR(std::abs(glm::dot(transform.Rotation(), expected)), 1.f, 1e-5f);
        turn.Complete();
        EXPECT_NEAR(std::abs(glm::dot(transform.Rotation(), EulerToQuat({0, c.toY, 0}))), 1.f,
                    1e-6f);
    }
}

TEST_F(TweenTest, LocalRotateTurnsRelativeToTheParent) {
    Transform& parent = engine.CreateObject("parent").GetTransform();
    // With the parent already turned by 90, local and world rotation differ. A tween that worked
    // in world space would end at 90 in the world instead of 180.
    parent.SetRotation(EulerToQuat({0, 90, 0}));
    transform.SetParent(&parent, false);
    LocalRotate(transform, {0, 90, 0}, 1.f).SetEase(Ease::Linear);
    RunSeconds(1.f);
    EXPECT_NEAR(std::abs(glm::dot(transform.LocalRotation(), EulerToQuat({0, 90, 0}))), 1.f, 1e-6f);
    EXPECT_NEAR(std::abs(glm::dot(transform.Rotation(), EulerToQuat({0, 180, 0}))), 1.f, 1e-6f);
}

TEST_F(TweenTest, JumpRisesItsPowerAboveTheLineHalfwayThroughEachJump) {
    // The hop is added to a straight line towards (10, 0, 4). With one jump of power 2, a quarter
    // of the way gives 4 * 2 * 0.25 * 0.75 = 1.5 in height. With two jumps each hop takes half the
    // time, so the same moment is a peak at 2.
    const struct {
        int jumps;
        Ease ease;
        float at;
        glm::vec3 expected;
    } cases[] = {
        {1, Ease::Linear, 0.25f, {2.5f, 1.5f, 1.f}},
        {1, Ease::Linear, 0.5f, {5.f, 2.f, 2.f}},    // the peak
        {1, Ease::OutQuad, 0.5f, {7.5f, 2.f, 3.f}},  // the line eases, the hop does not
        {2, Ease::Linear, 0.25f, {2.5f, 2.f, 1.f}},
        {2, Ease::Linear, 0.5f, {5.f, 0.f, 2.f}},  // landed between the hops
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.jumps << " jumps at " << c.at);
        transform.SetPosition({0, 0, 0});
        Tween jump = Jump(transform, {10, 0, 4}, 2.f, c.jumps, 1.f).SetEase(c.ease);
        RunSeconds(c.at);
        ExpectNear(transform.Position(), c.expected);
        // Runs what is left of the second, so the landing can be checked exactly.
        RunSeconds(1.f - c.at);
        EXPECT_EQ(transform.Position(), glm::vec3(10, 0, 4));
        EXPECT_FALSE(jump.IsActive());
    }
}

TEST_F(TweenTest, StartValuesAreReadWhenTheDelayEnds) {
    transform.SetLocalPosition({0, 0, 0});
    transform.SetLocalScale(glm::vec3(1.f));
    LocalMove(transform, {10, 0, 0}, 1.f).SetEase(Ease::Linear).SetDelay(0.5f);
    // Relative means the 1 is added to the start scale; read after the delay, that start is 2, so
    // the end is 3.
    Scale(transform, 1.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f).SetRelative();
    RunSeconds(0.25f);
    transform.SetLocalPosition({4, 1, 0});  // the game moved it while the tweens waited
    transform.SetLocalScale(glm::vec3(2.f));
    // The delay has just ended: the start is read now and the object still stands where the game
    // put it.
    RunSeconds(0.25f);
    ExpectNear(transform.LocalPosition(), {4, 1, 0});
    // Half of the move from (4, 1, 0) to (10, 0, 0) gives x = 7 and y = 0.5. A start read when the
    // tween was made would give x = 5.
    RunSeconds(0.5f);
    ExpectNear(transform.LocalPosition(), {7, 0.5f, 0});
    RunSeconds(0.5f);
    EXPECT_EQ(transform.LocalPosition(), glm::vec3(10, 0, 0));
    EXPECT_EQ(transform.LocalScale(), glm::vec3(3.f)) << "relative: one more than at its start";
}

TEST_F(TweenTest, ValueAndFillRunTheirNumbers) {
    auto* bar = engine.CreateObject("bar").AddComponent<ui::Image>();
    // The fill starts from this value, so halfway to 0.25 is 0.625.
    bar->SetFillAmount(1.f);
    std::vector<float> values;
    Value(2.f, 4.f, 0.5f, [&](float v) { values.push_back(v); }).SetEase(Ease::Linear);
    Fill(*bar, 0.25f, 0.5f).SetEase(Ease::Linear);
    RunSeconds(0.25f);
    EXPECT_NEAR(values.back(), 3.f, 1e-3f);
    EXPECT_NEAR(bar->FillAmount(), 0.625f, 1e-3f);
    RunSeconds(0.25f);
    EXPECT_EQ(values.back(), 4.f);
    EXPECT_EQ(bar->FillAmount(), 0.25f);
    // One call per frame for 30 frames: neither the start nor the end adds an extra one.
    EXPECT_EQ(values.size(), static_cast<std::size_t>(kFramesPerSecond / 2));
}

TEST_F(TweenTest, DelayedCallFiresOnceAfterItsDelay) {
    int calls = 0;
    // The delayed action and the completion callback are separate, and both run once.
    Tween call = DelayedCall(0.5f, [&] { ++calls; }).OnComplete(CountCompletion());
    // Stops one frame short of the half second, so that the next single frame has to be the one
    // that fires.
    engine.RunFrames(kFramesPerSecond / 2 - 1);
    EXPECT_EQ(calls, 0);
    engine.RunFrame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(completions, 1);
    RunSeconds(2.f);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(call.IsActive());
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
    Tween move = LocalMove(transform, {10, 0, 0}, 1.f).SetEase(Ease::Linear);
    RunSeconds(0.25f);
    move.Pause();
    // A paused tween still exists: active tells whether it has ended, playing whether it advances.
    EXPECT_TRUE(move.IsActive());
    EXPECT_FALSE(move.IsPlaying());
    RunSeconds(1.f);
    EXPECT_NEAR(transform.LocalPosition().x, 2.5f, 1e-3f);
    move.Play();
    EXPECT_TRUE(move.IsPlaying());
    // The paused second is not made up for: 0.25 s before and 0.5 s after give 7.5.
    RunSeconds(0.5f);
    EXPECT_NEAR(transform.LocalPosition().x, 7.5f, 1e-3f);
}

// ---- Callbacks that change the set of tweens while it advances --------------------------

TEST_F(TweenTest, CompletionCanStartTheNextTween) {
    std::vector<std::string> journal;
    // The next tween is made while the manager is advancing its tweens. It reads its start at 10
    // and must take exactly the following 30 frames, without losing or gaining one.
    Move(transform, {10, 0, 0}, 0.5f).OnComplete([&] {
        journal.push_back("out");
        Move(transform, {0, 0, 0}, 0.5f).OnComplete([&] { journal.push_back("back"); });
    });
    RunSeconds(0.5f);
    EXPECT_EQ(transform.Position(), glm::vec3(10, 0, 0));
    RunSeconds(0.5f);
    EXPECT_EQ(transform.Position(), glm::vec3(0, 0, 0));
    EXPECT_EQ(journal, (std::vector<std::string>{"out", "back"}));
}

TEST_F(TweenTest, UpdateCanKillOrCompleteItsOwnTween) {
    // The handle must exist before the callback that captures it by reference, and it must stay in
    // scope while the engine runs.
    Tween killed;
    killed = LocalMove(transform, {10, 0, 0}, 1.f).OnComplete(CountCompletion()).OnUpdate([&] {
        // The kill comes from within the tween's own update, so the count stays at 10 and no
        // completion follows.
        if (++updates == 10) killed.Kill();
    });
    Transform& other = engine.CreateObject("other").GetTransform();
    Tween completed;
    int otherUpdates = 0;
    completed = Move(other, {5, 0, 0}, 1.f).OnComplete(CountCompletion()).OnUpdate([&] {
        // Testing for exactly 3 matters: completing runs this same callback again as the fourth
        // update, and a test for 3 or more would call Complete from there once more.
        if (++otherUpdates == 3) completed.Complete();
    });
    RunSeconds(1.5f);
    EXPECT_EQ(updates, 10);
    EXPECT_FALSE(killed.IsActive());
    EXPECT_LT(transform.LocalPosition().x, 10.f);
    EXPECT_EQ(other.Position(), glm::vec3(5, 0, 0));
    EXPECT_EQ(otherUpdates, 4) << "completing sets the end value once more";
    // Only the completed tween reports; the killed one shares the counter and adds nothing.
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, CallbackCanKillTweensLaterInTheSameStep) {
    Transform& other = engine.CreateObject("other").GetTransform();
    // This kills all tweens of the engine, including the second move made after this one, while
    // the step that called it is still in progress.
    Move(transform, {1, 0, 0}, 0.1f).OnComplete([&] { KillAll(engine); });
    Tween later = Move(other, {5, 0, 0}, 1.f).OnComplete(CountCompletion());
    RunSeconds(0.1f);
    // Taken after the frame with the kill, so any later change would mean the dead tween still
    // moves its target.
    const glm::vec3 stopped = other.Position();
    RunSeconds(1.f);
    EXPECT_FALSE(later.IsActive());
    EXPECT_EQ(other.Position(), stopped);
    EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, CompletionThatDestroysTheTargetEndsItsOtherTweens) {
    // The scale on the same object still has 1.5 s to go when its target is destroyed from this
    // callback. It must end without completing.
    Move(transform, {1, 0, 0}, 0.5f).OnComplete([&] { engine.Destroy(&object); });
    Tween longer = Scale(transform, 2.f, 2.f).OnComplete(CountCompletion());
    RunSeconds(3.f);
    EXPECT_FALSE(longer.IsActive());
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(manager.Count(), 0);
}

TEST_F(TweenTest, CallbacksHoldingTheirOwnHandleAreReleasedOnceTheTweenEnds) {
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> watch = token;
    Tween finite = Move(transform, {1, 0, 0}, 0.1f);
    // The callback holds a handle to the tween that owns the callback, a cycle that reference
    // counting alone would not free. The token shows whether the callback still exists.
    finite.OnComplete([finite, token] {});
    Tween endless = Scale(transform, 2.f, 0.5f).SetLoops(-1);
    endless.OnUpdate([endless, token] {});
    Sequence sequence = NewSequence().Append(DelayedCall(5.f, [] {}));
    sequence.AppendCallback([sequence, token] {});
    // Drops the test's own reference, so from here only the callbacks keep the token alive.
    token.reset();
    RunSeconds(0.5f);
    // The finite tween has ended by now, but the endless one and the waiting sequence still hold
    // their callbacks.
    EXPECT_FALSE(watch.expired());
    endless.Kill();
    sequence.Kill();
    // The check comes after one more frame, which gives the manager a chance to clear what was
    // killed.
    engine.RunFrame();
    // The three handles are still in scope here, so a live handle must not keep the callback alive
    // either.
    EXPECT_TRUE(watch.expired()) << "a handle captured by its own callback must not leak";
}

TEST(TweenHandle, EmptyHandlesAndHandlesThatOutliveTheirEngineDoNothing) {
    Tween empty;
    // Each call in the chain has to return a usable handle even when there is no tween behind it.
    empty.SetEase(Ease::InBack).SetLoops(3).OnComplete([] { FAIL(); }).Kill(true);
    EXPECT_FALSE(empty.IsActive());
    EXPECT_EQ(empty.Duration(), 0.f);
    Sequence noSequence;
    noSequence.Append(empty).AppendCallback([] { FAIL(); }).Complete();

    // Declared outside the block so that the handle outlives the engine and its manager.
    Tween orphan;
    {
        Engine engine;
        engine.AddSubsystem<TweenManager>(engine);
        Transform& transform = engine.CreateObject("x").GetTransform();
        orphan = Move(transform, {1, 0, 0}, 1.f).OnComplete([] { FAIL(); });
        // A few frames run first, so the engine goes away with a tween in progress.
        engine.RunFrames(3);
    }
    EXPECT_FALSE(orphan.IsActive());
    // Completing must neither reach into the destroyed engine nor run the callback, which would
    // fail the test.
    orphan.SetDelay(1).Complete();
    orphan.Play();
}

TEST(TweenHandle, MakingATweenWithNoEngineIsReportedAndHarmless) {
    // A precondition: an engine left alive would accept the tween, and the error expected below
    // would not be logged.
    ASSERT_EQ(Engine::Current(), nullptr);
    LogCapture capture;
    Tween call = DelayedCall(0.f, [] { FAIL(); });
    EXPECT_FALSE(call.IsActive());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "no engine"));
}

TEST(TweenHandle, AnEngineWithoutATweenManagerRefusesTweensWithAnError) {
    Engine engine;
    Transform& transform = engine.CreateObject("x").GetTransform();
    LogCapture capture;
    Tween move = Move(transform, {1, 0, 0}, 1.f).OnComplete([] { FAIL(); });
    EXPECT_FALSE(move.IsActive());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "without a tween manager"));
    // Killing is harmless without a manager and reports that nothing was killed.
    EXPECT_EQ(KillAll(transform), 0);
    EXPECT_EQ(KillAll(engine), 0);
    // More than the 60 frames the move would need, so a tween that had been taken on after all
    // would show in the position.
    engine.RunFrames(70);
    EXPECT_EQ(transform.Position(), glm::vec3(0.f));
}

}  // namespace
}  // namespace engine::tween
