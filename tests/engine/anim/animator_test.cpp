/*
 * Checks the two halves of Animator: a store of typed parameters and a playback clock. Parameters
 * are keyed by the hash of their name, and the first write or declaration fixes their kind. The
 * clock moves as the engine runs frames, on game time or unscaled time, multiplied by the
 * animator's speed. Fixture tests share one engine, animation system and animator, which are built
 * afresh for each test.
 */
#include <gtest/gtest.h>

#include "engine/anim.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace engine::anim {
namespace {

// Members are built in the order written. The two references point into what the engine owns, so
// the engine comes first, and the system is in place before the first animator is added.
struct AnimatorTest : ::testing::Test {
    Engine engine;  // 60 frames per second
    AnimationSystem& system = engine.AddSubsystem<AnimationSystem>(engine);
    Animator& animator = *engine.CreateObject("Figure").AddComponent<Animator>();
};

TEST(AnimatorHash, IsStableAndTellsNamesApart) {
    // Compiles only if the hash is a constant expression, so hashes can be worked out at compile
    // time.
    static_assert(Animator::StringToHash("MoveSpeed") == Animator::StringToHash("MoveSpeed"));
    // FNV-1a of the name's bytes: the same value in every run and on every machine.
    EXPECT_EQ(Animator::StringToHash(""), static_cast<int>(2166136261u));
    // One step by hand: 2166136261 xor 0x61, times 16777619 modulo 2^32, is 0xe40c292c. That is
    // above the largest int, so the cast gives a negative hash.
    EXPECT_EQ(Animator::StringToHash("a"), static_cast<int>(0xe40c292cu));
    EXPECT_NE(Animator::StringToHash("Jump"), Animator::StringToHash("jump"));
    EXPECT_NE(Animator::StringToHash("State"), Animator::StringToHash("ChangeState"));
}

TEST_F(AnimatorTest, ParametersAreAddressedByTheHashOfTheirName) {
    animator.SetFloat("MoveSpeed", 2.5f);
    // A write by hash creates the parameter just as a write by name does, but leaves it without a
    // name.
    animator.SetInteger(Animator::StringToHash("State"), 3);
    animator.SetBool("Grounded", true);

    EXPECT_FLOAT_EQ(animator.GetFloat(Animator::StringToHash("MoveSpeed")), 2.5f);
    EXPECT_EQ(animator.GetInteger(Animator::StringToHash("State")), 3);
    EXPECT_TRUE(animator.GetBool(Animator::StringToHash("Grounded")));
    EXPECT_EQ(animator.ParameterType(Animator::StringToHash("State")), AnimatorParameterType::Int);
    EXPECT_EQ(animator.ParameterName(Animator::StringToHash("MoveSpeed")), "MoveSpeed");
    EXPECT_EQ(animator.ParameterName(Animator::StringToHash("State")), "")
        << "written by hash only: the name is not known";
    EXPECT_EQ(animator.Values().size(), 3u);

    // Unknown parameters read as zero and false.
    const int unknown = Animator::StringToHash("Nothing");
    EXPECT_FALSE(animator.HasParameter(unknown));
    EXPECT_EQ(animator.GetFloat(unknown), 0.f);
    EXPECT_EQ(animator.GetInteger(unknown), 0);
    EXPECT_FALSE(animator.GetBool(unknown));
    EXPECT_FALSE(animator.IsTriggerSet(unknown));
}

TEST_F(AnimatorTest, AWriteOfAnotherKindIsRefusedWithAWarning) {
    animator.SetInteger("State", 2);
    // Capturing starts after the valid write, so the counts below cover the two refused ones.
    LogCapture log;
    animator.SetFloat("State", 7.f);
    animator.SetTrigger("State");

    EXPECT_EQ(animator.GetInteger(Animator::StringToHash("State")), 2);
    EXPECT_EQ(animator.GetFloat(Animator::StringToHash("State")), 0.f) << "read as another kind";
    EXPECT_EQ(log.Count("parameter \"State\" is an int, not a float"), 1);
    EXPECT_EQ(log.Count("is an int, not a trigger"), 1);
}

TEST_F(AnimatorTest, TriggersStaySetUntilResetOrConsumed) {
    const int jump = Animator::StringToHash("Jump");
    animator.SetTrigger(jump);
    // The frames give the animation system a chance to clear the trigger, which it must not do.
    engine.RunFrames(3);
    EXPECT_TRUE(animator.IsTriggerSet(jump)) << "nothing consumes a trigger by itself";
    EXPECT_FALSE(animator.GetBool(jump)) << "a trigger is not a bool parameter";

    animator.ResetTrigger(jump);
    EXPECT_FALSE(animator.IsTriggerSet(jump));
    EXPECT_FALSE(animator.ConsumeTrigger(jump));

    // A trigger is a flag and not a counter: the second set adds nothing to consume.
    animator.SetTrigger(jump);
    animator.SetTrigger(jump);
    EXPECT_TRUE(animator.ConsumeTrigger(jump)) << "set twice, taken once";
    EXPECT_FALSE(animator.ConsumeTrigger(jump));
}

TEST_F(AnimatorTest, DeclaredParametersStartWithTheirValues) {
    Animator& declared = *engine.CreateObject("Declared").AddComponent<Animator>();
    declared.AddParameter({"Speed", AnimatorParameterType::Float, 1.5f});
    // The initial values follow the kind in the order float, int, bool, so a bool has to fill the
    // two before it.
    declared.AddParameter({"Alive", AnimatorParameterType::Bool, 0.f, 0, true});
    LogCapture log;
    // Declaring a known name as another kind is refused, and the warning names the kind already
    // held.
    declared.AddParameter({"Speed", AnimatorParameterType::Int});

    EXPECT_FLOAT_EQ(declared.GetFloat(Animator::StringToHash("Speed")), 1.5f);
    EXPECT_TRUE(declared.GetBool(Animator::StringToHash("Alive")));
    EXPECT_EQ(declared.ParameterType(Animator::StringToHash("Speed")), AnimatorParameterType::Float)
        << "the first declaration stays";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "\"Speed\" is a float already"));
}

TEST_F(AnimatorTest, UnscaledAnimatorsPlayOnInAPausedGame) {
    Animator& unscaled = *engine.CreateObject("FirstPerson").AddComponent<Animator>();
    unscaled.SetUpdateMode(AnimatorUpdateMode::UnscaledTime);
    // Sixty frames make one second, and at time scale 1 both clocks agree.
    engine.RunFrames(60);
    EXPECT_NEAR(animator.PlaybackTime(), 1.0, 1e-6);
    EXPECT_NEAR(unscaled.PlaybackTime(), 1.0, 1e-6);

    engine.SetTimeScale(0.f);
    engine.RunFrames(30);
    EXPECT_NEAR(animator.PlaybackTime(), 1.0, 1e-6) << "scaled: frozen while paused";
    EXPECT_NEAR(unscaled.PlaybackTime(), 1.5, 1e-6) << "unscaled: half a real second more";

    // At scale 2, sixty frames are two game seconds. The first animator adds 2 x 0.5 to reach 2.0,
    // the other adds 2 to its 1.5. Changing the update mode keeps the time already played.
    engine.SetTimeScale(2.f);
    unscaled.SetUpdateMode(AnimatorUpdateMode::Normal);
    animator.speed = 0.5f;
    engine.RunFrames(60);
    EXPECT_NEAR(animator.PlaybackTime(), 2.0, 1e-6) << "two game seconds at half speed";
    EXPECT_NEAR(unscaled.PlaybackTime(), 3.5, 1e-6) << "back on game time: two more seconds";
}

TEST_F(AnimatorTest, OnlyEnabledAnimatorsPlay) {
    engine.RunFrames(30);
    // The next thirty frames must not count: the time stays at 0.5 instead of reaching 1.0.
    animator.SetEnabled(false);
    engine.RunFrames(30);
    EXPECT_NEAR(animator.PlaybackTime(), 0.5, 1e-6);
    animator.SetEnabled(true);
    EXPECT_EQ(animator.PlaybackTime(), 0.0) << "enabling starts the playback again";
    engine.RunFrames(6);
    EXPECT_NEAR(animator.PlaybackTime(), 0.1, 1e-6);
}

}  // namespace
}  // namespace engine::anim
