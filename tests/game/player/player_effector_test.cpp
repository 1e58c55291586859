/*
 * Drives PlayerEffectorPZ with hand-made PlayerMotionPZ values and checks the sounds and particles
 * that follow. The fixture adds only the effector to its player object, so no input or motor
 * decides the motion. Run hands over one motion per frame and steps the engine, after which Plays
 * counts the audio items sounding a given clip. Since the clips outlast the tests, that count
 * serves as a tally of plays. Jumps arrive through the static PlayerPZ::OnJump event, landings
 * through a direct call to Land.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "engine/anim.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "player/player.h"
#include "player/player_effector.h"

namespace parkour {
namespace {

using Clip = std::shared_ptr<engine::audio::AudioClip>;

// Every call makes a new clip. Plays compares pointers, so clips with equal contents still count
// apart.
Clip MakeClip() {
    auto clip = std::make_shared<engine::audio::AudioClip>();
    clip->length = 30.f;  // longer than any test, so every play is still playing at the end
    return clip;
}

struct PlayerEffectorTest : ::testing::Test {
    // Declared before the engine and so destroyed after it: the engine is given a pointer to this
    // store.
    engine::MemorySettings settings;
    engine::Engine engine;  // 60 frames per second
    WLExtension::AudioManager* audio = nullptr;
    PlayerEffectorPZ* effector = nullptr;
    engine::anim::ParticleSystem* dust = nullptr;
    engine::anim::ParticleSystem* puff = nullptr;
    Clip walk = MakeClip(), run = MakeClip(), jump = MakeClip(), land = MakeClip(),
         hardLand = MakeClip();

    PlayerEffectorTest() {
        engine.Provide<engine::SettingsStore>(&settings);
        engine.AddSubsystem<engine::audio::AudioSystem>(engine);
        engine.AddSubsystem<engine::anim::AnimationSystem>(engine);
        audio = engine.CreateObject("AudioManager").AddComponent<WLExtension::AudioManager>();
        audio->mainMixer = std::make_shared<engine::audio::AudioMixer>();
        audio->mainMixer->groups = {"Master", "Master/BgMusic", "Master/Sfx"};
        audio->mainMixer->exposedParameters = {
            {"Master", "Master"}, {"BgMusic", "Master/BgMusic"}, {"SFX", "Master/Sfx"}};

        engine::GameObject& player = engine.CreateObject("Player");
        auto sounds = std::make_shared<PlayerSoundConfigPZ>();
        // Two different delays, so timeDelay alone tells which one a test ended up with.
        sounds->footStepDelayWalk = 0.5f;
        sounds->footStepDelayRun = 0.25f;
        // One clip per list: whichever entry is picked, the clip that sounds is known.
        sounds->footStepWalkSounds = {walk};
        sounds->footStepRunSounds = {run};
        sounds->jumpSounds = {jump};
        sounds->landingSounds = {land};
        sounds->hardLandingSounds = {hardLand};
        effector = player.AddComponent<PlayerEffectorPZ>();
        effector->soundConfigs = sounds;
        dust = engine.CreateObject("Dust", &player.GetTransform())
                   .AddComponent<engine::anim::ParticleSystem>();
        // Looping, so its cycle cannot simply run out: when IsPlaying turns false, something
        // stopped it.
        dust->looping = true;
        puff = engine.CreateObject("Puff", &player.GetTransform())
                   .AddComponent<engine::anim::ParticleSystem>();
        effector->movingParticle = dust;
        effector->landParticle = puff;
        // One frame starts the components, after their fields have been filled in above.
        engine.RunFrame();
    }

    // Counts what is sounding now, not what was started since some moment. Tests with several
    // cases therefore take the count beforehand and compare differences.
    int Plays(const Clip& clip) {
        int playing = 0;
        for (auto* item : audio->GetGameObject().GetComponentsInChildren<WLExtension::AudioItem>())
            playing += item->Source().clip == clip && item->IsPlaying() ? 1 : 0;
        return playing;
    }
    /// Feeds `motion` to the effector for `seconds` of frames.
    void Run(const PlayerMotionPZ& motion, float seconds) {
        // Adding 0.5 before the cast rounds to the nearest whole frame, so 0.1 s gives 6 frames
        // even if the product falls just short of 6.
        for (int frame = 0; frame < static_cast<int>(seconds * 60.f + 0.5f); ++frame) {
            effector->UpdateEffects(motion);
            engine.RunFrame();
        }
    }
};

TEST_F(PlayerEffectorTest, CrouchedFootstepsUseTheWalkingDelayAndClips) {
    const struct {
        bool crouching;
        float delay;
    } cases[] = {{true, 0.5f}, {false, 0.25f}};
    // Both cases use the same effector, crouched first. The check after the loop relies on that
    // order to see that the upright run left the crouch delay alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.crouching ? "crouched" : "upright");
        // Clips from the crouched case are still playing during the upright one, so each case
        // counts from here.
        const int walksBefore = Plays(walk), runsBefore = Plays(run);
        PlayerMotionPZ motion;
        motion.grounded = true;
        motion.velocity = {0, 0, 3};
        motion.crouching = c.crouching;
        Run(motion, 2.f);

        // The upright case is paced by walkCaller, yet with the running delay of 0.25 s.
        WLExtension::DelayCaller& used =
            c.crouching ? effector->crouchCaller : effector->walkCaller;
        EXPECT_FLOAT_EQ(used.timeDelay, c.delay);
        const int walks = Plays(walk) - walksBefore, runs = Plays(run) - runsBefore;
        const int steps = c.crouching ? walks : runs;
        EXPECT_EQ(c.crouching ? runs : walks, 0) << "only the matching clips";
        // Two seconds at the delay, each varied by up to a fifth, plus the first at once.
        EXPECT_GE(steps, static_cast<int>(2.f / (c.delay * 1.2f)));
        EXPECT_LE(steps, static_cast<int>(2.f / (c.delay * 0.8f)) + 1);
    }
    EXPECT_FLOAT_EQ(effector->crouchCaller.timeDelay, 0.5f) << "untouched while upright";
}

TEST_F(PlayerEffectorTest, NoFootstepsInTheAirOrStandingStill) {
    // The falling case moves at more than 20 units per second, so only the missing ground can keep
    // it silent.
    const struct {
        const char* what;
        bool grounded;
        glm::vec3 velocity;
    } cases[] = {{"falling fast", false, {0, -20, 5}},
                 {"just below the footstep speed", true, {0, 0, 0.19f}},
                 {"standing", true, {0, 0, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerMotionPZ motion;
        motion.grounded = c.grounded;
        motion.velocity = c.velocity;
        Run(motion, 1.f);
        EXPECT_EQ(Plays(run), 0);
    }
    PlayerMotionPZ rising;
    rising.grounded = true;
    // A speed of 0.2 is enough for a step where 0.19 was not.
    rising.velocity = {0, 0.2f, 0};  // all three axes count
    // These 6 frames last 0.1 s, less than the shortest varied running delay of 0.2 s, so just the
    // immediate first step sounds.
    Run(rising, 0.1f);
    EXPECT_EQ(Plays(run), 1);
}

TEST_F(PlayerEffectorTest, DustFollowsRunningOnTheGround) {
    PlayerMotionPZ motion;
    motion.grounded = true;
    // Enough for dust, though below the 0.19 that gives no footstep: the two effects have separate
    // limits.
    motion.velocity = {0, 0, 0.11f};
    Run(motion, 0.1f);
    EXPECT_TRUE(dust->IsPlaying());
    EXPECT_EQ(dust->PlayCount(), 1) << "started once, not every frame";

    // The velocity stays as it was, so leaving the ground is what stops the dust.
    motion.grounded = false;
    Run(motion, 0.1f);
    EXPECT_FALSE(dust->IsPlaying());

    effector->movingParticle = nullptr;
    motion.grounded = true;
    motion.velocity = {0, 0, 3};
    Run(motion, 0.1f);
    // The earlier motion at 0.11 was too slow for steps, so this first one is the whole count.
    EXPECT_EQ(Plays(run), 1) << "without dust the footsteps still run";
}

TEST_F(PlayerEffectorTest, TheSpeedEffectPlaysWhileBoostedAndStartsOnce) {
    engine::GameObject& holder = engine.CreateObject("Speed");
    auto* wrapper = holder.AddComponent<ParticlePlayerPZ>();
    wrapper->particle = holder.AddComponent<engine::anim::ParticleSystem>();
    wrapper->particle->looping = true;
    effector->speedParticle = wrapper;

    PlayerMotionPZ motion;
    motion.speedUp = true;
    Run(motion, 0.2f);
    EXPECT_TRUE(wrapper->isPlaying);
    EXPECT_TRUE(wrapper->particle->IsPlaying());
    // Twelve updates carried the flag but only the first started the effect; restarting it each
    // frame would give 12.
    EXPECT_EQ(wrapper->particle->PlayCount(), 1);

    motion.speedUp = false;
    Run(motion, 0.1f);
    EXPECT_FALSE(wrapper->isPlaying);
    EXPECT_FALSE(wrapper->particle->IsPlaying());

    // Without a particle system the mark still follows the calls.
    ParticlePlayerPZ& empty = *holder.AddComponent<ParticlePlayerPZ>();
    empty.Play();
    EXPECT_TRUE(empty.isPlaying);
    empty.Stop();
    EXPECT_FALSE(empty.isPlaying);
}

// The glow of a jump booster follows the booster's readings as the speed effect does.
TEST_F(PlayerEffectorTest, TheJumpBoostGlowPlaysWhileAJumpBoosterRuns) {
    engine::GameObject& holder = engine.CreateObject("Glow");
    auto* wrapper = holder.AddComponent<ParticlePlayerPZ>();
    wrapper->particle = holder.AddComponent<engine::anim::ParticleSystem>();
    wrapper->particle->looping = true;
    effector->jumpBoostParticle = wrapper;

    PlayerMotionPZ motion;
    motion.speedUp = true;
    Run(motion, 0.1f);
    EXPECT_FALSE(wrapper->particle->IsPlaying()) << "a speed boost is not a jump boost";
    // speedUp stays set from here on, so the glow's start and stop below can come only from
    // jumpBoost.
    motion.jumpBoost = true;
    Run(motion, 0.2f);
    EXPECT_TRUE(wrapper->particle->IsPlaying());
    EXPECT_EQ(wrapper->particle->PlayCount(), 1);
    motion.jumpBoost = false;
    Run(motion, 0.1f);
    EXPECT_FALSE(wrapper->particle->IsPlaying());
}

// Each jump puffs from the start, a second jump in the air too while the first puff plays;
// without a puff a jump still plays its sound.
TEST_F(PlayerEffectorTest, EveryJumpPuffsFromTheStart) {
    auto* jumpPuff = engine.CreateObject("Jump Puff", &effector->GetTransform())
                         .AddComponent<engine::anim::ParticleSystem>();
    jumpPuff->duration = 0.3f;
    effector->jumpParticle = jumpPuff;
    PlayerPZ::OnJump.Invoke();
    // Six frames are 0.1 s, well inside the 0.3 s cycle, so the second jump meets a puff that is
    // still playing.
    engine.RunFrames(6);
    EXPECT_TRUE(jumpPuff->IsPlaying());
    PlayerPZ::OnJump.Invoke();
    engine.RunFrame();
    EXPECT_EQ(jumpPuff->PlayCount(), 2);
    // One frame after a restart the time is about 0.017 s; a puff that had merely played on would
    // be near 0.12 s.
    EXPECT_LT(jumpPuff->Time(), 0.05f) << "started over";
    engine.RunFrames(30);
    EXPECT_FALSE(jumpPuff->IsPlaying()) << "it stops by itself";

    effector->jumpParticle = nullptr;
    const int sounds = Plays(jump);
    PlayerPZ::OnJump.Invoke();
    engine.RunFrame();
    EXPECT_EQ(Plays(jump), sounds + 1);
}

TEST_F(PlayerEffectorTest, ALandingAtExactlyTheHardVelocityIsNormal) {
    const struct {
        float velocity;
        bool hard;
    } cases[] = {{-10.f, false}, {-10.01f, true}, {-3.f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.velocity);
        const int normal = Plays(land), hard = Plays(hardLand), puffs = puff->PlayCount();
        // Downward speeds are negative, and hard means strictly below the limit: -10.01 is hard,
        // while -10 itself is not.
        effector->Land(c.velocity, -10.f);
        engine.RunFrame();
        EXPECT_EQ(Plays(land) - normal, c.hard ? 0 : 1);
        EXPECT_EQ(Plays(hardLand) - hard, c.hard ? 1 : 0);
        EXPECT_EQ(puff->PlayCount() - puffs, 1);
        // Waiting about 1.17 s lets each case begin with an idle puff.
        engine.RunFrames(70);  // the puff's one-second cycle ends
    }
}

TEST_F(PlayerEffectorTest, EveryJumpOfThePlayerPlaysAJumpSound) {
    PlayerPZ::OnJump.Invoke();
    // Both jumps come before any frame runs, so neither may replace the other's sound.
    PlayerPZ::OnJump.Invoke();
    engine.RunFrame();
    EXPECT_EQ(Plays(jump), 2);

    effector->soundConfigs->jumpSounds.clear();
    PlayerPZ::OnJump.Invoke();
    engine.RunFrame();
    EXPECT_EQ(Plays(jump), 2) << "an empty list plays nothing";

    // OnJump is static and outlives the effector, so a listener left behind would point at a
    // destroyed object. The frame after Destroy lets the removal take effect before the count is
    // read.
    engine.Destroy(&effector->GetGameObject());
    engine.RunFrame();
    EXPECT_EQ(PlayerPZ::OnJump.ListenerCount(), 0u) << "a destroyed effector hears no jump";
    PlayerPZ::OnJump.Invoke();
}

}  // namespace
}  // namespace parkour
