/*
 * Checks two looping animations: a yo-yo that moves an object out and back along its own axis, and
 * a spin that turns it around chosen axes. Components are added to an inactive object and get
 * their settings before it is activated; frames are then run and the position, rotation or playing
 * tween is read. The yo-yo's path is centred on the place where the object starts, so its first
 * move covers half the path and later ones all of it. Tests that reuse the object destroy the old
 * component and run a frame before adding another.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/transform.h"
#include "gui/looping_anim.h"
#include "gui_test_support.h"

namespace WLExtension::testing {
namespace {

using engine::tween::LoopType;

// Yo-yo tests share one object at x = 10, which makes expected positions easy to read: a distance
// of 4 gives a path from 8 to 12.
struct YoYoTest : GuiFixture {
    engine::GameObject& object = engine.CreateObject("Car");

    YoYoTest() { object.GetTransform().SetPosition({10.f, 0.f, 0.f}); }

    /// A yo-yo added inactive so its settings are in place before it wakes, as content does.
    YoYoAnimation* AddYoYo(float distance, LoopType loop) {
        object.SetActive(false);
        auto* yoyo = object.AddComponent<YoYoAnimation>();
        yoyo->distance = distance;
        // At 60 frames a second the way out takes 30 frames and the way back 15. The unequal times
        // let a test tell the two moves apart.
        yoyo->timeDo1 = 0.5f;
        yoyo->timeDo2 = 0.25f;
        yoyo->loopType = loop;
        yoyo->ease = engine::tween::Ease::Linear;
        object.SetActive(true);
        return yoyo;
    }

    /// Seconds of game time at which each new move began, over `seconds`.
    std::vector<double> MoveStarts(YoYoAnimation& yoyo, float seconds) {
        std::vector<double> starts;
        const engine::tween::detail::TweenState* last = nullptr;
        for (int frame = 0; frame < static_cast<int>(seconds * kFramesPerSecond); ++frame) {
            engine.RunFrame();
            // A new move brings a new tween state, so a changed pointer marks its start. Frames
            // without a state reset last to null, so the next state after a gap is counted too.
            const auto* now = yoyo.playingTween.State().get();
            if (now && now != last) starts.push_back(engine.GetTime().time);
            last = now;
        }
        return starts;
    }
};

TEST_F(YoYoTest, MovesAlongItsAxisFromTheMiddleOfItsPathAndBack) {
    // The first move goes from 10 to 12 in 30 frames, passing 11 halfway. The return covers 12 to
    // 8 in 15 frames, and the next way out passes 10 at its middle.
    YoYoAnimation* yoyo = AddYoYo(4.f, LoopType::Restart);
    engine.RunFrames(15);  // halfway out (the first frame starts it)
    ExpectNear(object.GetTransform().Position(), {11.f, 0.f, 0.f}, 0.01f);
    engine.RunFrames(15);
    ExpectNear(object.GetTransform().Position(), {12.f, 0.f, 0.f}, 0.01f);
    engine.RunFrames(15);  // the end is seen a frame late, then the return takes 15 frames
    ExpectNear(object.GetTransform().Position(), {8.f, 0.f, 0.f}, 0.01f);
    engine.RunFrames(15);  // a restart loop goes out again, over the whole path this time
    ExpectNear(object.GetTransform().Position(), {10.f, 0.f, 0.f}, 0.01f);
    EXPECT_TRUE(yoyo->playingTween.IsActive());
}

TEST_F(YoYoTest, AReversedPathOnATurnedObjectRunsTheOtherWayAlongTheObjectsOwnAxis) {
    object.GetTransform().SetEulerAngles({0.f, 90.f, 0.f});
    const glm::vec3 right = object.GetTransform().Right();
    ASSERT_NEAR(std::abs(right.z), 1.f, 1e-5f) << "turned, its right is along z";
    YoYoAnimation* yoyo = AddYoYo(2.f, LoopType::Incremental);
    // Set after activation but before the first frame, which is when the animation starts, so it
    // still takes effect.
    yoyo->reverse = true;
    engine.RunFrames(15);
    // Half the distance is 1, and after half the time the object is 0.5 from the middle, against
    // its right axis because of the reversal.
    ExpectNear(object.GetTransform().Position(), glm::vec3(10.f, 0.f, 0.f) - right * 0.5f, 0.01f);
    RunSeconds(1.f);
    // Back past the middle to the first end.
    ExpectNear(object.GetTransform().Position(), glm::vec3(10.f, 0.f, 0.f) + right, 1e-3f);
}

TEST_F(YoYoTest, DistanceZeroStaysPutButStillTakesItsTimePerOutAndBack) {
    YoYoAnimation* yoyo = AddYoYo(0.f, LoopType::Restart);
    const std::vector<double> starts = MoveStarts(*yoyo, 2.f);
    ExpectNear(object.GetTransform().Position(), {10.f, 0.f, 0.f}, 1e-6f);
    ASSERT_GE(starts.size(), 4u);
    // Each move waits for the previous one to complete: at most a frame is added to each.
    for (std::size_t i = 1; i < starts.size(); ++i) {
        // Odd gaps hold a way out (0.5 s) and even gaps a way back (0.25 s).
        const double expected = (i % 2 == 1) ? 0.5 : 0.25;
        EXPECT_NEAR(starts[i] - starts[i - 1], expected, 1.5 / kFramesPerSecond) << "move " << i;
    }
    // Starts at about 0, 0.5, 0.75, 1.25, 1.5 and 2 s make six at most. A zero distance that
    // finished its moves at once would give many more.
    EXPECT_LE(starts.size(), 6u) << "0.75 s per out-and-back, not faster";
}

TEST_F(YoYoTest, PausesAtTheEndsOnlyWithUseStay) {
    for (bool useStay : {false, true}) {
        YoYoAnimation* yoyo = AddYoYo(0.f, LoopType::Restart);
        yoyo->timeStay1 = 0.5f;
        yoyo->timeStay2 = 1.f;
        yoyo->useStay = useStay;
        const std::vector<double> starts = MoveStarts(*yoyo, 3.f);
        // Two moves with both pauses take 0.5 + 0.5 + 0.25 + 1 = 2.25 s, so the third start falls
        // within the 3 s even with useStay.
        ASSERT_GE(starts.size(), 3u);
        // A move's end is seen on the next frame, and a pause ends on the first frame past it.
        EXPECT_NEAR(starts[1] - starts[0], useStay ? 1.0 : 0.5, 2.5 / kFramesPerSecond);
        // The second pause follows the way back: 0.25 + 1 = 1.25 s.
        EXPECT_NEAR(starts[2] - starts[1], useStay ? 1.25 : 0.25, 2.5 / kFramesPerSecond);
        engine.Destroy(yoyo);
        engine.RunFrame();
    }
}

TEST_F(YoYoTest, AnIncrementalLoopMakesExactlyOneOutAndBack) {
    YoYoAnimation* yoyo = AddYoYo(2.f, LoopType::Incremental);
    // One out-and-back needs 0.75 s, so 3 s would show further moves if the loop went on.
    const std::vector<double> starts = MoveStarts(*yoyo, 3.f);
    EXPECT_EQ(starts.size(), 2u);
    EXPECT_FALSE(yoyo->playingTween.IsActive());
    // The out-and-back ends at the first end of the path.
    ExpectNear(object.GetTransform().Position(), {9.f, 0.f, 0.f}, 1e-3f);
}

TEST_F(YoYoTest, StopLeavesTheObjectWhereItIsAndPlayCentresTheNewPathThere) {
    YoYoAnimation* yoyo = AddYoYo(4.f, LoopType::Restart);
    RunSeconds(0.25f);
    yoyo->Stop();
    const glm::vec3 stopped = object.GetTransform().Position();
    EXPECT_FALSE(yoyo->playingTween.IsActive());
    RunSeconds(1.f);
    ExpectNear(object.GetTransform().Position(), stopped, 1e-6f);

    yoyo->Play();
    engine.RunFrames(30);
    // The stop came near x = 11, so a path centred there has its far end near 13. Keeping the old
    // centre would end at 12.
    ExpectNear(object.GetTransform().Position(), stopped + glm::vec3(2.f, 0.f, 0.f), 1e-3f);
}

TEST_F(YoYoTest, WaitsItsDelayAndRunsOnRealTimeWhenAlwaysUpdating) {
    for (bool always : {false, true}) {
        // The previous pass left the object somewhere along its path, so it is put back before the
        // next one.
        object.GetTransform().SetPosition({10.f, 0.f, 0.f});
        object.SetActive(false);
        auto* yoyo = object.AddComponent<YoYoAnimation>();
        yoyo->distance = 2.f;
        yoyo->timeDelay = 0.5f;
        yoyo->alwayUpdate = always;
        object.SetActive(true);
        // The delay of 0.5 s is checked from both sides, at 0.4 s and at 0.6 s.
        RunSeconds(0.4f);
        EXPECT_FALSE(yoyo->playingTween.IsActive()) << "still waiting";
        RunSeconds(0.2f);
        ASSERT_TRUE(yoyo->playingTween.IsActive());
        // Game time stands still from here on, so movement during the next 0.2 s can come only
        // from real time.
        engine.SetTimeScale(0.f);
        const glm::vec3 before = object.GetTransform().Position();
        RunSeconds(0.2f);
        EXPECT_EQ(object.GetTransform().Position() != before, always) << always;
        engine.SetTimeScale(1.f);
        engine.Destroy(yoyo);
        engine.RunFrame();
    }
}

TEST_F(YoYoTest, StartsOnTheFirstFrameOrOnEveryActivationAndStopsOnDeactivation) {
    struct Case {
        bool autoPlay;
        bool startInEnable;
        bool playsAtFirst;
        bool playsAfterReactivation;
    };
    // autoPlay alone plays at the first frame but not after a later activation. startInEnable
    // plays both times, whatever autoPlay says.
    for (const Case& c : {Case{true, false, true, false}, Case{false, false, false, false},
                          Case{true, true, true, true}, Case{false, true, true, true}}) {
        object.SetActive(false);
        auto* yoyo = object.AddComponent<YoYoAnimation>();
        yoyo->autoPlay = c.autoPlay;
        yoyo->startInEnable = c.startInEnable;
        object.SetActive(true);
        engine.RunFrame();
        EXPECT_EQ(yoyo->playingTween.IsActive(), c.playsAtFirst) << c.autoPlay << c.startInEnable;
        object.SetActive(false);
        EXPECT_FALSE(yoyo->playingTween.IsActive());
        object.SetActive(true);
        engine.RunFrame();
        EXPECT_EQ(yoyo->playingTween.IsActive(), c.playsAfterReactivation)
            << c.autoPlay << c.startInEnable;
        engine.Destroy(yoyo);
        engine.RunFrame();
    }
}

struct SpinTest : GuiFixture {
    engine::GameObject& object = engine.CreateObject("Coin");
    const glm::vec3 start{20.f, 30.f, 0.f};

    SpinningAnim* AddSpin(bool x, bool y, bool z, bool reverseY = false) {
        // The start is tilted and turned, so a spin that ignored the object's own rotation would
        // be noticed. It is set before activation because the animation records it as
        // rootRotation.
        object.GetTransform().SetLocalEulerAngles(start);
        object.SetActive(false);
        auto* spin = object.AddComponent<SpinningAnim>();
        spin->spinX = x;
        spin->spinY = y;
        spin->spinZ = z;
        spin->reverseY = reverseY;
        spin->timeDo = 1.f;
        object.SetActive(true);
        return spin;
    }
    /// 1 - |cos(half the angle)| between the rotation now and at the start: 0 when equal.
    float RotationError() const {
        // The absolute value is needed because a quaternion and its negative describe the same
        // rotation.
        return 1.f - std::abs(glm::dot(object.GetTransform().LocalRotation(),
                                       engine::EulerToQuat(start)));
    }
    /// Degrees turned since the start, 0..180.
    float AngleFromStart() const {
        // A quarter turn has a dot product of about 0.707, whose arc cosine is 45 degrees, doubled
        // to 90. Rounding can push the value slightly above 1, where acos gives NaN, hence the
        // min.
        return glm::degrees(2.f * std::acos(std::min(1.f, 1.f - RotationError())));
    }
};

TEST_F(SpinTest, SpinsAFullTurnPerPeriodEndlesslyAndStopRestoresTheRotation) {
    for (bool reversed : {false, true}) {
        SpinningAnim* spin = AddSpin(false, true, false, reversed);
        ExpectNear(spin->rootRotation, start, 1e-3f);
        RunSeconds(0.25f);
        // A frame turns the object 6 degrees at one turn a second, so the margin of 3 allows less
        // than a frame of error.
        EXPECT_NEAR(AngleFromStart(), 90.f, 3.f);
        RunSeconds(1.f);
        EXPECT_NEAR(AngleFromStart(), 90.f, 3.f) << "the next turn follows on";
        const float yaw = object.GetTransform().LocalEulerAngles().y;
        // AngleFromStart is the same for both directions, so the yaw tells them apart: 30 + 90 =
        // 120, or 30 - 90 = -60, which reads as 300.
        EXPECT_NEAR(yaw, reversed ? 300.f : 120.f, 3.f);
        spin->Play();  // already playing: nothing changes
        // A second Play that started another tween would raise the count to 2.
        EXPECT_EQ(tweens.Count(), 1);

        spin->Stop();
        EXPECT_FALSE(spin->playingTween.IsActive());
        EXPECT_LT(RotationError(), 1e-6f);
        // Runs on after Stop to show that nothing turns the object any more.
        RunSeconds(0.5f);
        EXPECT_LT(RotationError(), 1e-6f);
        engine.Destroy(spin);
        engine.RunFrame();
    }
}

TEST_F(SpinTest, WithNoAxisTheSpinRunsButTurnsNothing) {
    SpinningAnim* spin = AddSpin(false, false, false);
    // Longer than the period of 1 s, so the tween is also shown to continue into its next turn.
    RunSeconds(1.5f);
    EXPECT_TRUE(spin->playingTween.IsActive());
    EXPECT_LT(RotationError(), 1e-6f);
}

TEST_F(SpinTest, DeactivationStopsAndRestoresTheRotation) {
    SpinningAnim* spin = AddSpin(true, false, true);
    RunSeconds(0.3f);
    // Confirms that the object has really turned; otherwise the restored rotation below would
    // prove nothing.
    EXPECT_GT(AngleFromStart(), 10.f);
    object.SetActive(false);
    EXPECT_FALSE(spin->playingTween.IsActive());
    EXPECT_LT(RotationError(), 1e-6f);
}

}  // namespace
}  // namespace WLExtension::testing
