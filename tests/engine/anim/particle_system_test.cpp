/*
 * Checks when a ParticleSystem starts, wraps and stops, using its play state, play count and cycle
 * time. The engine's frames move that time on, by game time or by unscaled time. Looping, duration
 * and playOnAwake decide what happens at the end of a cycle and on activation.
 */
#include <gtest/gtest.h>

#include "engine/anim.h"
#include "engine/engine.h"

namespace engine::anim {
namespace {

struct ParticleSystemTest : ::testing::Test {
    Engine engine;  // 60 frames per second
    AnimationSystem& system = engine.AddSubsystem<AnimationSystem>(engine);
    GameObject& object = engine.CreateObject("Dust");
    ParticleSystem& particles = *object.AddComponent<ParticleSystem>();
};

TEST_F(ParticleSystemTest, PlaysUntilStoppedAndAPlayWhilePlayingChangesNothing) {
    particles.looping = true;
    EXPECT_FALSE(particles.IsPlaying()) << "nothing plays before it is told to";
    particles.Play();
    engine.RunFrames(30);
    particles.Play();
    EXPECT_TRUE(particles.IsPlaying());
    EXPECT_EQ(particles.PlayCount(), 1);
    EXPECT_NEAR(particles.Time(), 0.5f, 1e-4f) << "a second Play does not restart the cycle";

    // Thirty and sixty frames make 1.5 seconds. The duration is left at its default, and the cycle
    // time reads 0.5 again, so one cycle of one second has wrapped.
    engine.RunFrames(60);
    EXPECT_TRUE(particles.IsPlaying()) << "a looping system plays past its duration";
    EXPECT_NEAR(particles.Time(), 0.5f, 1e-3f);
    particles.Stop();
    EXPECT_FALSE(particles.IsPlaying());
    particles.Play();
    EXPECT_EQ(particles.PlayCount(), 2);
    EXPECT_EQ(particles.Time(), 0.f);
}

TEST_F(ParticleSystemTest, AOneShotStopsByItselfAtItsDuration) {
    particles.duration = 0.5f;
    particles.Play();
    engine.RunFrames(29);
    EXPECT_TRUE(particles.IsPlaying());
    // Frame 29 is at about 0.483 s. The end is due at frame 30, and the extra frame leaves room
    // for rounding in the summed time.
    engine.RunFrames(2);
    EXPECT_FALSE(particles.IsPlaying());
}

TEST_F(ParticleSystemTest, UnscaledTimeRunsWhilePaused) {
    particles.duration = 0.5f;
    particles.useUnscaledTime = true;
    engine.SetTimeScale(0.f);
    particles.Play();
    engine.RunFrames(31);
    EXPECT_FALSE(particles.IsPlaying());

    // The first play has ended, so this one begins a new cycle on game time. With the time scale
    // at 0 it gains nothing, though sixty frames are twice its duration in real time.
    particles.useUnscaledTime = false;
    particles.Play();
    engine.RunFrames(60);
    EXPECT_TRUE(particles.IsPlaying()) << "on game time it waits for the game";
}

TEST_F(ParticleSystemTest, DeactivationStopsItAndPlayOnAwakeStartsItAgain) {
    particles.looping = true;
    particles.Play();
    object.SetActive(false);
    EXPECT_FALSE(particles.IsPlaying());
    particles.Play();
    EXPECT_FALSE(particles.IsPlaying()) << "an inactive system cannot play";

    // Set only now, so that the activation below finds a reason to start the system.
    particles.playOnAwake = true;
    object.SetActive(true);
    EXPECT_TRUE(particles.IsPlaying());
}

}  // namespace
}  // namespace engine::anim
