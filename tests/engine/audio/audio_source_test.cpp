/*
 * Checks the life of an audio source: playing, looping, pausing, stopping, being disabled or
 * destroyed, and how loud it is for the listener. Tests change a source, run engine frames to
 * advance playback, then read its state and the list of voices the device received. Engine frames
 * last 1/60 s, so expected positions are frame counts divided by 60. Two later tests swap in a
 * recording device and leave out the audio system altogether.
 */
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace engine::audio {
namespace {

// The clip has a length but no samples; that is enough here, since the tests look at positions and
// gains, not at sound.
std::shared_ptr<AudioClip> Clip(float seconds) {
    auto clip = std::make_shared<AudioClip>();
    clip->length = seconds;
    return clip;
}

// 60 frames a second: a half-second clip lasts 30 frames.
struct AudioSourceTest : ::testing::Test {
    // Declaration order matters: members are initialised from top to bottom, and each of the later
    // ones is made from one above it.
    Engine engine;
    AudioSystem& system = engine.AddSubsystem<AudioSystem>(engine);
    GameObject& object = engine.CreateObject("speaker");
    AudioSource* source = object.AddComponent<AudioSource>();

    // The cast is unchecked, so use this only while the system still has its default device, not
    // after SetDevice has installed another type.
    const NullAudioDevice& Device() { return static_cast<const NullAudioDevice&>(system.Device()); }
};

TEST_F(AudioSourceTest, OneShotEndsAtTheEndOfItsClipOnRealTime) {
    // With game time stopped, any progress below must come from real time.
    engine.SetTimeScale(0.f);  // playback runs on real time, like a device
    source->clip = Clip(0.5f);
    source->Play();
    engine.RunFrames(29);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->Time(), 29 / 60.0, 1e-4);
    // That makes 31 frames, one past the clip's 30, so rounding at the exact end cannot decide the
    // result.
    engine.RunFrames(2);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->Time(), 0.0);
    EXPECT_TRUE(Device().LastMix().empty());
}

TEST_F(AudioSourceTest, LoopWrapsAndKeepsPlaying) {
    source->clip = Clip(0.5f);
    source->loop = true;
    source->Play();
    // 40 frames are 0.667 s; one wrap of the 0.5 s clip leaves 0.167 s. The position keeps the
    // overshoot rather than restarting at 0.
    engine.RunFrames(40);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->Time(), 40 / 60.0 - 0.5, 1e-4);
    ASSERT_EQ(Device().LastMix().size(), 1u);
    EXPECT_EQ(Device().LastMix()[0].source, source);
    EXPECT_TRUE(Device().LastMix()[0].loop);
}

TEST_F(AudioSourceTest, EmptyOrMissingClipsNeverPlayOnAndLoopingCannotSaveThem) {
    // A zero-length clip is checked after a frame has run, a missing one straight after Play. With
    // looping on, a zero length must not keep the source alive by wrapping without end.
    for (bool loop : {false, true}) {
        source->loop = loop;
        source->clip = Clip(0.f);
        source->Play();
        engine.RunFrame();
        EXPECT_FALSE(source->IsPlaying()) << "loop " << loop;

        source->clip = nullptr;
        source->Play();
        EXPECT_FALSE(source->IsPlaying()) << "loop " << loop;
    }
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndUnPauseResumesIt) {
    source->clip = Clip(1.f);
    source->UnPause();
    EXPECT_FALSE(source->IsPlaying()) << "nothing to resume";
    source->Play();
    engine.RunFrames(12);
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->IsPaused());
    // Two seconds pass, twice the clip's length, so a source that advanced while paused would have
    // ended. It holds at 12 / 60 = 0.2 s, and 6 more frames after UnPause bring it to 0.3 s.
    engine.RunFrames(120);
    EXPECT_NEAR(source->Time(), 0.2, 1e-4) << "a paused source does not advance";
    EXPECT_TRUE(Device().LastMix().empty());
    source->UnPause();
    engine.RunFrames(6);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->Time(), 0.3, 1e-4);
}

TEST_F(AudioSourceTest, StopRewindsAndPlayRestartsFromTheBeginning) {
    source->clip = Clip(1.f);
    source->Play();
    // The play id lets a device tell a restart from a sound that simply goes on. Pause and UnPause
    // keep it; Play changes it, even when the source is already playing.
    const std::uint64_t firstPlay = source->PlayId();
    engine.RunFrames(30);
    source->Pause();
    source->UnPause();
    EXPECT_EQ(source->PlayId(), firstPlay) << "a resumed sound is the same play";
    source->Play();
    EXPECT_EQ(source->Time(), 0.0);
    EXPECT_NE(source->PlayId(), firstPlay) << "a device must hear the restart";
    engine.RunFrames(6);
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->Time(), 0.0);
    source->Pause();
    EXPECT_FALSE(source->IsPaused()) << "a stopped source cannot be paused";
}

TEST_F(AudioSourceTest, DeactivatingStopsAndReactivatingDoesNotResume) {
    source->clip = Clip(1.f);
    source->Play();
    engine.RunFrames(6);
    object.SetActive(false);
    EXPECT_FALSE(source->IsPlaying());
    // Created after the object is deactivated, so the warning it finds comes from the Play call
    // below.
    LogCapture capture;
    source->Play();
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "disabled audio source on 'speaker'"));
    EXPECT_FALSE(source->IsPlaying());
    // Activating the object again must not bring back the earlier play; the source stays stopped
    // at 0 until Play is called.
    object.SetActive(true);
    engine.RunFrame();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->Time(), 0.0);

    // This time the object stays active and only the component is switched off.
    source->Play();
    source->SetEnabled(false);
    EXPECT_FALSE(source->IsPlaying()) << "disabling the component stops it too";
}

TEST_F(AudioSourceTest, ADestroyedSourceLeavesTheMix) {
    source->clip = Clip(1.f);
    source->Play();
    auto& other = engine.CreateObject("other");
    auto* second = other.AddComponent<AudioSource>();
    second->clip = Clip(1.f);
    second->Play();
    engine.RunFrame();
    EXPECT_EQ(Device().LastMix().size(), 2u);
    // Both `object` and `source` belong to what is destroyed here, so the checks after the frames
    // use `second` alone.
    engine.Destroy(&object);
    engine.RunFrames(2);
    ASSERT_EQ(Device().LastMix().size(), 1u);
    EXPECT_EQ(Device().LastMix()[0].source, second);
    EXPECT_EQ(system.PlayingCount(), 1u);
}

// The listener stays where it was created, at the origin, and the source moves along z, so its z
// coordinate is the distance.
TEST_F(AudioSourceTest, ThreeDimensionalSoundFadesWithDistanceToTheListener) {
    auto& ears = engine.CreateObject("ears");
    ears.AddComponent<AudioListener>();
    source->clip = Clip(1.f);
    source->minDistance = 1.f;
    source->maxDistance = 11.f;
    object.GetTransform().SetPosition({0, 0, 6});
    ASSERT_EQ(system.Listener(), ears.GetComponent<AudioListener>());

    struct Case {
        AudioRolloffMode mode;
        float blend;
        float distance;
        float gain;
    };
    // Linear gain is (max - d) / (max - min): at 6 that is 5 / 10 = 0.5. Logarithmic gain is min /
    // d: at 4 it is 0.25. Distances are held between minimum and maximum. The blend mixes the
    // result with full volume: 0.5 * 1 + 0.5 * 0.5 = 0.75.
    for (const Case& c : {
             Case{AudioRolloffMode::Linear, 1.f, 1.f, 1.f},  // at the minimum distance
             Case{AudioRolloffMode::Linear, 1.f, 6.f, 0.5f},
             Case{AudioRolloffMode::Linear, 1.f, 11.f, 0.f},  // at the maximum distance
             Case{AudioRolloffMode::Linear, 1.f, 20.f, 0.f},
             Case{AudioRolloffMode::Linear, 0.5f, 6.f, 0.75f},
             Case{AudioRolloffMode::Logarithmic, 1.f, 1.f, 1.f},
             Case{AudioRolloffMode::Logarithmic, 1.f, 4.f, 0.25f},
             Case{AudioRolloffMode::Logarithmic, 1.f, 11.f, 1.f / 11.f},
             Case{AudioRolloffMode::Logarithmic, 1.f, 50.f, 1.f / 11.f},  // held from max on
             Case{AudioRolloffMode::Logarithmic, 1.f, 0.5f, 1.f},
             Case{AudioRolloffMode::Custom, 1.f, 6.f, 1.f},
             Case{AudioRolloffMode::Linear, 0.f, 20.f, 1.f},  // 2D ignores distance
         }) {
        source->rolloffMode = c.mode;
        source->spatialBlend = c.blend;
        object.GetTransform().SetPosition({0, 0, c.distance});
        EXPECT_NEAR(system.Audibility(*source), c.gain, 1e-5)
            << "mode " << static_cast<int>(c.mode) << " blend " << c.blend << " at " << c.distance;
    }
    // The last case left the source at distance 20 with no spatial blend, so the volume alone sets
    // the gain.
    source->volume = 0.5f;
    source->spatialBlend = 0.f;
    EXPECT_FLOAT_EQ(system.Audibility(*source), 0.5f);
    // A NaN volume must come out as silence instead of reaching the mix.
    source->volume = std::nanf("");
    EXPECT_EQ(system.Audibility(*source), 0.f);
}

// A device that only implements Mix, as a real output does: it still hears every frame.
class RecordingDevice : public AudioDevice {
public:
    explicit RecordingDevice(std::vector<std::vector<Voice>>& frames) : frames_(frames) {}
    // Stores a copy of the list, so earlier frames can still be compared after the engine has
    // moved on.
    void Mix(const std::vector<Voice>& voices, float) override { frames_.push_back(voices); }

private:
    // Owned by the test, because the device itself is handed over to the audio system. No frame
    // may run with this device once the vector is gone.
    std::vector<std::vector<Voice>>& frames_;
};

TEST_F(AudioSourceTest, EachFramesMixCarriesTheGainsAudibilityGives) {
    engine.CreateObject("ears").AddComponent<AudioListener>();
    auto mixer = std::make_shared<AudioMixer>();
    mixer->groups = {"Master", "Master/Sfx"};
    mixer->exposedParameters = {{"Master", "Master"}, {"SFX", "Master/Sfx"}};
    source->clip = Clip(1.f);
    source->loop = true;
    source->spatialBlend = 1.f;
    source->outputAudioMixerGroup = mixer->FindMatchingGroups("Sfx").front();
    auto* flat = engine.CreateObject("flat").AddComponent<AudioSource>();
    flat->clip = Clip(1.f);
    flat->loop = true;
    source->Play();
    flat->Play();

    std::vector<std::vector<Voice>> frames;
    system.SetDevice(std::make_unique<RecordingDevice>(frames));
    // Master is set to minus half the effect level, so both groups shape the result: -6 dB and +3
    // dB add up to -3 dB. The distance grows by 2 a frame at the same time, from 1 to 7.
    const float levels[] = {0.f, -6.f, kMinVolumeDb, 3.f};
    for (std::size_t frame = 0; frame < std::size(levels); ++frame) {
        SCOPED_TRACE(frame);
        mixer->SetFloat("SFX", levels[frame]);
        mixer->SetFloat("Master", -levels[frame] / 2);
        object.GetTransform().SetPosition({0.f, 0.f, 1.f + 2.f * static_cast<float>(frame)});
        engine.RunFrame();
        ASSERT_EQ(frames.size(), frame + 1);
        ASSERT_EQ(frames.back().size(), 2u);
        // Compared exactly, without a tolerance: the gain sent to the device and the one
        // Audibility reports must agree to the last bit.
        EXPECT_EQ(frames.back()[0].gain, system.Audibility(*source));
        EXPECT_EQ(frames.back()[1].gain, system.Audibility(*flat));
    }
    // Index 2 is the frame where the effect group was set to kMinVolumeDb.
    EXPECT_EQ(frames[2][0].gain, 0.f) << "a group at the floor is silent";

    // A stopped source leaves the next frame's list, and the remaining voice moves on without it.
    flat->Stop();
    engine.RunFrame();
    ASSERT_EQ(frames.back().size(), 1u);
    EXPECT_EQ(frames.back()[0].source, source);
}

TEST(AudioSourceWithoutSystem, PlayWarnsAndStaysStoppedAndAListenerIsHarmless) {
    // No AudioSystem is added to this engine, so both components have to cope without one.
    Engine engine;
    auto& object = engine.CreateObject("speaker");
    object.AddComponent<AudioListener>();
    auto* source = object.AddComponent<AudioSource>();
    source->clip = Clip(1.f);
    LogCapture capture;
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "no audio system"));
    // Running frames and destroying the object cover updating and removing the components, which
    // must not need an audio system either.
    engine.RunFrames(2);
    engine.Destroy(&object);
    engine.RunFrame();
}

}  // namespace
}  // namespace engine::audio
