/*
 * Runs tween sequences on a real engine, frame by frame, and checks both where the target stands
 * and which callbacks ran on which frame. Each test builds a sequence through the chained calls,
 * advances the engine by a number of seconds turned into whole frames, and then compares
 * positions, scales and counters or the shared journal. Because the moves are linear, the expected
 * positions can be worked out from the time alone. The tests cover timeline order, loops, nesting,
 * early ends, lost targets and refused misuse.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/tween.h"

namespace engine::tween {
namespace {

using Journal = std::vector<std::string>;

constexpr int kFramesPerSecond = 60;  // the engine's default clock

// The manager is added while the fixture is built, before a test body makes its first tween; an
// engine without one refuses tweens. The manager, object and transform references point into the
// engine and must not be used once their target is destroyed.
struct SequenceTest : ::testing::Test {
    Journal journal;  // written by callbacks; outlives the engine
    int completions = 0;
    Engine engine;
    TweenManager& manager = engine.AddSubsystem<TweenManager>(engine);
    GameObject& object = engine.CreateObject("door");
    Transform& transform = object.GetTransform();

    void RunSeconds(float seconds) {
        // Rounding keeps a product that lands just under a whole number from losing a frame: 0.25
        // s gives 15 frames.
        engine.RunFrames(static_cast<int>(std::lround(seconds * kFramesPerSecond)));
    }
    // Records `what` with the frame (at 60 per second) it happened on.
    std::function<void()> Note(std::string what) {
        // The label is captured by value because the callback runs long after Note returns.
        // Rounding removes the small error of the summed clock, so 0.5 s is noted as frame 30.
        return [this, what] {
            const long frame = std::lround(engine.GetTime().time * kFramesPerSecond);
            journal.push_back(what + "@" + std::to_string(frame));
        };
    }
    // Only the end is given; the start is the position at the time the move begins.
    Tween MoveX(float to, float duration) {
        return LocalMove(transform, {to, 0, 0}, duration).SetEase(Ease::Linear);
    }
};

TEST_F(SequenceTest, AppendJoinInsertIntervalAndCallbackRunInTimelineOrder) {
    // The timeline in seconds: the first move takes 0 to 1, the scale joins it at 0 to 0.5, and
    // the insert sits at 0.25. The interval fills 1 to 1.5, the callback fires at 1.5 (frame 90),
    // and the last move takes 1.5 to 2.5 (frame 150).
    Sequence sequence =
        NewSequence()
            .Append(MoveX(10, 1.f).OnComplete(Note("moved")))
            .Join(Scale(transform, 2.f, 0.5f).SetEase(Ease::Linear).OnComplete(Note("scaled")))
            .Insert(0.25f, DelayedCall(0.f, Note("inserted")))
            .AppendInterval(0.5f)
            .AppendCallback(Note("callback"))
            .Append(MoveX(0, 1.f).OnComplete(Note("back")))
            .OnComplete(Note("done"));
    // 1 + 0.5 + 1: the joined and inserted parts lie inside the first move and add nothing.
    EXPECT_FLOAT_EQ(sequence.Duration(), 2.5f);

    RunSeconds(0.5f);
    EXPECT_NEAR(transform.LocalPosition().x, 5.f, 1e-3f);
    EXPECT_EQ(transform.LocalScale(), glm::vec3(2.f));
    EXPECT_EQ(journal, (Journal{"inserted@15", "scaled@30"}));

    RunSeconds(1.f);
    EXPECT_NEAR(transform.LocalPosition().x, 10.f, 1e-3f)
        << "the second move starts from the first's end";
    EXPECT_EQ(journal, (Journal{"inserted@15", "scaled@30", "moved@60", "callback@90"}));

    // At 2 s the way back is half done. The sequence must still be active although its callback
    // has already run.
    RunSeconds(0.5f);
    EXPECT_NEAR(transform.LocalPosition().x, 5.f, 1e-3f);
    EXPECT_TRUE(sequence.IsActive());

    RunSeconds(0.5f);
    EXPECT_EQ(transform.LocalPosition().x, 0.f);
    EXPECT_EQ(journal, (Journal{"inserted@15", "scaled@30", "moved@60", "callback@90", "back@150",
                                "done@150"}));
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_EQ(manager.Count(), 0);
}

TEST_F(SequenceTest, RestartLoopsReplayTheWholeTimeline) {
    int calls = 0;
    int steps = 0;
    // One cycle lasts 0.5 s, so three take 1.5 s. The callback sits at the very end of the cycle
    // and must still fire once per cycle.
    Sequence sequence = NewSequence()
                            .Append(MoveX(10, 0.5f))
                            .AppendCallback([&] { ++calls; })
                            .SetLoops(3)
                            .OnStepComplete([&] { ++steps; })
                            .OnComplete([&] { ++completions; });
    // 0.75 s is halfway through the second cycle.
    RunSeconds(0.75f);
    EXPECT_NEAR(transform.LocalPosition().x, 5.f, 1e-3f) << "back from the start value";
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(steps, 1);
    RunSeconds(0.75f);
    EXPECT_EQ(transform.LocalPosition().x, 10.f);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(sequence.IsActive());
}

TEST_F(SequenceTest, YoyoPlaysTheTimelineBackwardWithoutItsCallbacks) {
    int calls = 0;
    // Forward for one second, then back for one. The callback at the turning point fires on the
    // way out and is skipped on the way back, which leaves calls at 1.
    NewSequence()
        .Append(MoveX(10, 1.f))
        .AppendCallback([&] { ++calls; })
        .SetLoops(2, LoopType::Yoyo)
        .OnComplete([&] { ++completions; });
    RunSeconds(0.5f);
    EXPECT_NEAR(transform.LocalPosition().x, 5.f, 1e-3f);
    RunSeconds(1.f);
    EXPECT_NEAR(transform.LocalPosition().x, 5.f, 1e-3f);
    RunSeconds(0.5f);
    EXPECT_EQ(transform.LocalPosition().x, 0.f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(completions, 1);
}

TEST_F(SequenceTest, NestedSequencesRewindWithTheirParent) {
    // The inner sequence is half of a one-second outer cycle, so its callback falls at 0.5 s and
    // 1.5 s, frames 30 and 90.
    Sequence inner = NewSequence().Append(MoveX(10, 0.5f)).AppendCallback(Note("inner"));
    NewSequence()
        .Append(inner)
        .Append(Scale(transform, 3.f, 0.5f).SetEase(Ease::Linear))
        .SetLoops(2)
        .OnComplete(Note("outer"));
    RunSeconds(0.75f);
    EXPECT_EQ(transform.LocalPosition().x, 10.f);
    EXPECT_NEAR(transform.LocalScale().x, 2.f, 1e-3f);
    // At 1.25 s the second cycle is halfway through the inner move, and the scale has not begun
    // again. It must already be back at 1, not left at the 3 it reached.
    RunSeconds(0.5f);
    EXPECT_NEAR(transform.LocalPosition().x, 5.f, 1e-3f);
    EXPECT_EQ(transform.LocalScale(), glm::vec3(1.f)) << "rewound to its start for the new cycle";
    RunSeconds(0.75f);
    EXPECT_EQ(transform.LocalScale(), glm::vec3(3.f));
    EXPECT_EQ(journal, (Journal{"inner@30", "inner@90", "outer@120"}));
}

TEST_F(SequenceTest, CompleteRunsTheRestOfTheTimelineAndKillRunsNothing) {
    Sequence completed = NewSequence()
                             .Append(MoveX(10, 1.f))
                             .AppendCallback(Note("a"))
                             .Append(Scale(transform, 2.f, 1.f))
                             .AppendCallback(Note("b"))
                             .OnComplete(Note("done"));
    RunSeconds(0.25f);
    // Everything left runs inside this one call, in timeline order, which is why all three journal
    // entries carry frame 15.
    completed.Complete();
    EXPECT_EQ(journal, (Journal{"a@15", "b@15", "done@15"}));
    EXPECT_EQ(transform.LocalPosition().x, 10.f);
    EXPECT_EQ(transform.LocalScale(), glm::vec3(2.f));

    journal.clear();
    // This move starts from the 10 left by the completed sequence, so killing it after half a
    // second leaves x at 5.
    Sequence killed = NewSequence()
                          .Append(MoveX(0, 1.f))
                          .AppendCallback(Note("never"))
                          .OnComplete(Note("never done"));
    RunSeconds(0.5f);
    killed.Kill();
    RunSeconds(1.f);
    EXPECT_NEAR(transform.LocalPosition().x, 5.f, 1e-3f);
    EXPECT_TRUE(journal.empty());
}

TEST_F(SequenceTest, CallbackCanKillItsOwnSequence) {
    // Declared before it is assigned because the callback captures it by reference and uses it
    // later to kill the sequence.
    Sequence sequence;
    sequence = NewSequence()
                   .Append(MoveX(5, 0.5f))
                   .AppendCallback([&] {
                       // The next callback is due at the same moment, so the kill has to take
                       // effect within the current step, not from the next frame on.
                       sequence.Kill();
                       journal.push_back("stop");
                   })
                   .AppendCallback(Note("after"))
                   .Append(MoveX(0, 0.5f))
                   .OnComplete(Note("done"));
    RunSeconds(2.f);
    EXPECT_EQ(transform.LocalPosition().x, 5.f);
    EXPECT_EQ(journal, (Journal{"stop"}));
    EXPECT_FALSE(sequence.IsActive());
}

// Run under AddressSanitizer: the sequence must not touch the freed crate.
TEST_F(SequenceTest, ADestroyedTargetKillsTheSequenceAndKillAllFindsItByTarget) {
    auto& crate = engine.CreateObject("crate");
    Sequence sequence = NewSequence()
                            .Append(Move(crate.GetTransform(), {0, 5, 0}, 1.f))
                            .AppendCallback(Note("callback"))
                            .OnComplete(Note("done"));
    // A quarter of the move runs first, so the target is lost in the middle of the tween.
    RunSeconds(0.25f);
    engine.Destroy(&crate);
    RunSeconds(2.f);
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_TRUE(journal.empty());

    Sequence byTarget = NewSequence().Append(MoveX(3, 1.f)).AppendCallback(Note("never"));
    // The count is 1 for the whole sequence, not one for each of its parts.
    EXPECT_EQ(KillAll(transform), 1) << "the sequence took its first tween's target";
    RunSeconds(2.f);
    EXPECT_FALSE(byTarget.IsActive());
    EXPECT_TRUE(journal.empty());
}

TEST_F(SequenceTest, MisuseIsRefusedWithAWarning) {
    LogCapture capture;
    Tween child = MoveX(10, 1.f);
    // The endless scale is accepted with a warning and cut to a single cycle; otherwise the
    // sequence would have no end.
    Sequence sequence = NewSequence().Append(child).Join(
        Scale(transform, 2.f, 0.5f).SetEase(Ease::Linear).SetLoops(-1));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "endless"));
    // The child stays with its first sequence, as the move to 10 at the end shows.
    NewSequence().Append(child);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "another sequence"));
    sequence.Append(sequence);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "itself"));

    RunSeconds(0.25f);
    // A child is controlled by its sequence, so this direct kill changes nothing and the child
    // stays active.
    child.Kill();
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "through its sequence"));
    EXPECT_TRUE(child.IsActive());
    Transform& other = engine.CreateObject("other").GetTransform();
    // The sequence is already running, so this tween is refused but not lost: it plays by itself
    // and ends within the remaining 0.75 s.
    Tween late = LocalMove(other, {4, 0, 0}, 0.5f);
    sequence.Append(late);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "has started"));

    RunSeconds(0.75f);
    EXPECT_EQ(transform.LocalPosition().x, 10.f);
    EXPECT_EQ(transform.LocalScale(), glm::vec3(2.f)) << "one cycle inside the sequence";
    EXPECT_EQ(other.LocalPosition().x, 4.f) << "the refused tween ran on its own";
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_FALSE(child.IsActive());
}

}  // namespace
}  // namespace engine::tween
