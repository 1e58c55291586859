/*
 * Checks the path from the game's list of voices to rendered samples, first on a bare renderer and
 * then through a real SDL device using the dummy driver. The renderer tests submit voices by hand
 * and compare exact sample values, which works because the clips hold known numbers. A voice is
 * recognised by its play id from one submit to the next, and that decides whether it continues or
 * starts afresh. The device tests run engine frames and poll the renderer's counters, because the
 * device pulls sound in its own time.
 */
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/audio_output.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "wav_bytes.h"

namespace engine::audio {
namespace {

// A clip of `frames` frames, the left channel counting up from 1 and the right at -value.
std::shared_ptr<AudioClip> CountingClip(std::size_t frames) {
    auto sound = std::make_shared<SoundData>();
    // Samples are interleaved, left then right. Counting starts at 1 so that the first frame
    // differs from silence. The values are 16-bit, so compare frames only up to a count of 32767.
    for (std::size_t i = 0; i < frames; ++i) {
        sound->samples.push_back(static_cast<std::int16_t>(i + 1));
        sound->samples.push_back(static_cast<std::int16_t>(-static_cast<int>(i + 1)));
    }
    auto clip = std::make_shared<AudioClip>();
    clip->file = {"counting.wav", sound};
    return clip;
}

// A constant level in both channels makes any change in the output come from gain, mixing or
// limiting, not from the position in the clip.
std::shared_ptr<AudioClip> LevelClip(std::size_t frames, std::int16_t level) {
    auto sound = std::make_shared<SoundData>();
    sound->samples.assign(frames * kChannels, level);
    auto clip = std::make_shared<AudioClip>();
    clip->file = {"level.wav", sound};
    return clip;
}

// The voice holds a plain pointer to the clip, so callers keep the clip in a local variable while
// they render.
Voice VoiceOf(const AudioClip& clip, std::uint64_t playId, double time = 0, float gain = 1.f,
              bool loop = false) {
    return {nullptr, &clip, time, gain, loop, playId};
}

// The left channel of `frames` rendered frames, as the clip's 16-bit values.
std::vector<int> RenderLeft(VoiceRenderer& renderer, std::size_t frames) {
    // The buffer is filled with a value far outside the sample range, so frames the renderer fails
    // to write show up as wrong numbers rather than as silence.
    std::vector<float> out(frames * kChannels, 99.f);
    renderer.Render(out.data(), frames);
    std::vector<int> left;
    for (std::size_t i = 0; i < frames; ++i)
        left.push_back(static_cast<int>(std::lround(out[i * kChannels] * 32768.f)));
    return left;
}

std::vector<int> Counting(int from, int to) {
    std::vector<int> values;
    for (int v = from; v <= to; ++v) values.push_back(v);
    return values;
}

TEST(VoiceRendererTest, AOneShotPlaysItsSamplesOnceThenFallsSilent) {
    VoiceRenderer renderer;
    const auto clip = CountingClip(6);
    EXPECT_EQ(RenderLeft(renderer, 4), std::vector<int>(4, 0)) << "silence before any voice";
    // The frame length would place the start 1/60 s before the clip; the start is held at its
    // first sample.
    renderer.Submit({VoiceOf(*clip, 1)}, 1 / 60.f);
    EXPECT_EQ(RenderLeft(renderer, 4), Counting(1, 4));
    EXPECT_EQ(renderer.VoicesInLastRender(), 1u);
    EXPECT_EQ(RenderLeft(renderer, 4), (std::vector<int>{5, 6, 0, 0}));
    // No new submit happens here: the ended voice is still in the submitted list and must not
    // start over.
    EXPECT_EQ(RenderLeft(renderer, 4), std::vector<int>(4, 0));
    EXPECT_EQ(renderer.VoicesInLastRender(), 0u) << "it ended though the game still lists it";
    // Four renders of 4 frames make 16; silent frames count as well.
    EXPECT_EQ(renderer.FramesRendered(), 16u);

    std::vector<float> out(2 * kChannels);
    // A new play id makes the same clip start from its beginning after the first play has ended.
    renderer.Submit({VoiceOf(*clip, 2)}, 1 / 60.f);
    renderer.Render(out.data(), 2);
    EXPECT_FLOAT_EQ(out[1], -1 / 32768.f) << "the right channel is the clip's right";
}

TEST(VoiceRendererTest, ALoopWrapsAndAContinuingVoiceKeepsItsOwnPosition) {
    VoiceRenderer renderer;
    const auto clip = CountingClip(5);
    renderer.Submit({VoiceOf(*clip, 7, 0, 1.f, true)}, 1 / 60.f);
    EXPECT_EQ(RenderLeft(renderer, 7), (std::vector<int>{1, 2, 3, 4, 5, 1, 2}));
    // The same play handed over again, wherever the game thinks it is, runs on smoothly.
    renderer.Submit({VoiceOf(*clip, 7, 0.9, 1.f, true)}, 1 / 60.f);
    EXPECT_EQ(RenderLeft(renderer, 4), (std::vector<int>{3, 4, 5, 1}));

    // Eleven frames have been rendered so far and 11 % 5 = 1, so this run begins at value 2, which
    // the formula gives for i = 0.
    const std::vector<int> longRun = RenderLeft(renderer, 40000);  // more than one mixing pass
    for (std::size_t i = 0; i < longRun.size(); ++i) {
        ASSERT_EQ(longRun[i], static_cast<int>((i + 1) % 5 + 1)) << "frame " << i;
    }
}

TEST(VoiceRendererTest, NewAndResumedVoicesStartWhereTheFrameBegan) {
    VoiceRenderer renderer;
    const auto clip = CountingClip(kSampleRate);  // one second
    // Played during the last frame: the game already moved it on by that frame.
    renderer.Submit({VoiceOf(*clip, 1, 0.5)}, 0.5f);
    EXPECT_EQ(RenderLeft(renderer, 2), Counting(1, 2));
    renderer.Submit({}, 0.1f);  // paused: not handed over
    EXPECT_EQ(RenderLeft(renderer, 2), std::vector<int>(2, 0));
    // The empty submit dropped play 1, so its return counts as a new arrival and its time is used
    // again: 0.35 - 0.1 = 0.25 s, which is frame 12000 and value 12001.
    renderer.Submit({VoiceOf(*clip, 1, 0.25 + 0.1)}, 0.1f);  // resumed at 0.25 s
    EXPECT_EQ(RenderLeft(renderer, 2), Counting(12001, 12002));
    renderer.Submit({VoiceOf(*clip, 2, 0.0)}, 0.1f);  // played again: a new play
    EXPECT_EQ(RenderLeft(renderer, 1), Counting(1, 1));
}

TEST(VoiceRendererTest, GainsScaleAndGlideAndALoudSumIsLimitedSoftly) {
    VoiceRenderer renderer;
    const auto loud = LevelClip(kSampleRate, 24000);
    // A voice that has just arrived starts at its own gain without gliding up: 24000 * 0.5 = 12000
    // from the first frame.
    renderer.Submit({VoiceOf(*loud, 1, 0, 0.5f, true)}, 1 / 60.f);
    EXPECT_EQ(RenderLeft(renderer, 2), std::vector<int>(2, 12000));

    renderer.Submit({VoiceOf(*loud, 1, 0, 0.f, true)}, 1 / 60.f);
    // The gain moves from the old value to the new one across one buffer: 0.5 to 0 over 4 frames
    // drops 3000 a frame, and zero is reached as the next buffer begins.
    const std::vector<int> fade = RenderLeft(renderer, 4);
    EXPECT_EQ(fade, (std::vector<int>{12000, 9000, 6000, 3000})) << "no click on a change";
    EXPECT_EQ(RenderLeft(renderer, 2), std::vector<int>(2, 0));

    // Two loud voices sum past full scale: bent below it, still louder than one alone, and
    // a louder sum stays louder (no flat top).
    const auto other = LevelClip(kSampleRate, 24000);
    // Each voice is about 0.73 of full scale, so the plain sum would be about 1.46. Voice 1 is
    // left out of this list and so stops.
    renderer.Submit({VoiceOf(*loud, 2), VoiceOf(*other, 3)}, 1 / 60.f);
    std::vector<float> out(4 * kChannels);
    renderer.Render(out.data(), 4);
    for (float sample : out) {
        EXPECT_LT(sample, 1.f) << "limited below full scale";
        EXPECT_GT(sample, 24000.f / 32768.f) << "louder than one voice";
    }
    renderer.Submit({VoiceOf(*loud, 2, 0, 2.f), VoiceOf(*other, 3, 0, 2.f)}, 1 / 60.f);
    RenderLeft(renderer, 1);  // the gain glides up over this buffer
    std::vector<float> louder(4 * kChannels);
    renderer.Render(louder.data(), 4);
    EXPECT_GT(louder[0], out[0]);
    EXPECT_LE(louder[0], 1.f);

    // A NaN gain must be treated as 0, or it would spread through the sum and spoil the other
    // voices' samples too.
    const auto nan = VoiceOf(*loud, 4, 0, std::nanf(""));
    AudioClip silent;  // no sound: passed over
    renderer.Submit({nan, VoiceOf(silent, 5)}, 1 / 60.f);
    EXPECT_EQ(RenderLeft(renderer, 2), std::vector<int>(2, 0));
    EXPECT_EQ(renderer.VoicesInLastRender(), 1u) << "the NaN-gain voice plays, silent";
}

// Runs with SDL's dummy driver: it opens like a real output and pulls buffers in real time.
struct SdlAudioDeviceTest : ::testing::Test {
    // SDL reads this variable when audio starts, so it has to be set before a device is opened.
    SdlAudioDeviceTest() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    // Polls every 5 ms and returns as soon as the condition holds, so the 10 second limit costs
    // time only when a test is failing.
    static bool WaitFor(const std::function<bool()>& condition) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

TEST_F(SdlAudioDeviceTest, OpensWithTheDummyDriverAndConsumesTheGamesVoices) {
    Engine engine;
    AudioSystem& system = engine.AddSubsystem<AudioSystem>(engine);
    auto device = SdlAudioDevice::Open(256);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->DriverName(), "dummy");
    // Taken before the move: the device object stays where it is while its ownership passes to the
    // system. The reference is valid until SetDevice replaces the device below.
    const SdlAudioDevice& output = *device;
    system.SetDevice(std::move(device));

    auto* source = engine.CreateObject("music").AddComponent<AudioSource>();
    source->clip = LevelClip(kSampleRate, 1000);
    source->loop = true;
    source->Play();
    engine.RunFrame();
    EXPECT_TRUE(WaitFor([&] { return output.Renderer().VoicesInLastRender() == 1; }));
    const std::uint64_t rendered = output.Renderer().FramesRendered();
    EXPECT_TRUE(WaitFor([&] { return output.Renderer().FramesRendered() > rendered + 1024; }))
        << "the device keeps pulling";

    // Stopping changes the source at once, but the device learns of it from the list handed over
    // by the next frame.
    source->Stop();
    engine.RunFrame();
    EXPECT_TRUE(WaitFor([&] { return output.Renderer().VoicesInLastRender() == 0; }));
    system.SetDevice(nullptr);  // closes the device while the engine runs on
    engine.RunFrame();
}

TEST_F(SdlAudioDeviceTest, TheFactoryFallsBackToTheNullDeviceWhenNoOutputOpens) {
    EXPECT_NE(dynamic_cast<NullAudioDevice*>(MakeAudioDevice(AudioOutput::Null).get()), nullptr);
    EXPECT_NE(dynamic_cast<SdlAudioDevice*>(MakeAudioDevice(AudioOutput::Sdl).get()), nullptr);

    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // Capturing starts before the factory call, because the messages are logged while it tries to
    // open the output.
    LogCapture log;
    const auto fallback = MakeAudioDevice(AudioOutput::Sdl);
    EXPECT_NE(dynamic_cast<NullAudioDevice*>(fallback.get()), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Audio: SDL audio cannot start"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "the game plays on silently"));
    // The environment belongs to the whole process and outlives this fixture, so the broken driver
    // name must not stay behind.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace engine::audio
