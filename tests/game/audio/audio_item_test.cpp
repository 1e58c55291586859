/*
 * Steps one AudioItem by hand inside a running engine and checks how it starts, ends, loops, fades
 * and routes sound. A test starts a clip through the item, runs a counted number of frames at 60
 * per second, then reads the item's source and the shared `finished` counter. The fixture's
 * constructor hooks that counter to the item before the test body runs. Frame counts sit a little
 * before or after the moment a clip ends, so they must change together with the clip lengths.
 */
#include <memory>

#include <gtest/gtest.h>

#include "audio/audio_item.h"
#include "audio_test_support.h"
#include "engine/audio.h"
#include "engine/engine.h"

namespace WLExtension::testing {
namespace {

// Members are built from top to bottom, so the engine exists and has its audio services before the
// object and its item are made on it.
struct AudioItemTest : ::testing::Test {
    engine::MemorySettings settings;  // outlives the engine
    engine::Engine engine;            // 60 frames per second
    engine::GameObject& object = WithAudioServices(engine, settings).CreateObject("item");
    AudioItem* item = object.AddComponent<AudioItem>();
    int finished = 0;

    AudioItemTest() {
        item->OnCompleted([this] { ++finished; });
    }
};

TEST_F(AudioItemTest, PlayOnceRunsFinishedWhenTheClipEnds) {
    item->PlaySoundOnce(Clip(0.5f));
    ASSERT_NE(object.GetComponent<engine::audio::AudioSource>(), nullptr)
        << "the source is added on first use";
    EXPECT_TRUE(item->IsPlaying());
    // 29 frames are 0.483 s, just short of the 0.5 s clip; three more make 0.533 s, which leaves
    // room for the end to be noticed a frame late.
    engine.RunFrames(29);
    EXPECT_EQ(finished, 0);
    engine.RunFrames(3);
    EXPECT_FALSE(item->IsPlaying());
    EXPECT_EQ(finished, 1);
    engine.RunFrames(30);
    EXPECT_EQ(finished, 1);
}

TEST_F(AudioItemTest, PlayingOnceAgainRestartsWithTheNewClipAndBothWaitsFinishWithIt) {
    auto first = Clip(1.f);
    auto second = Clip(0.5f);
    item->PlaySoundOnce(first);
    engine.RunFrames(45);
    item->PlaySoundOnce(second);
    EXPECT_EQ(item->Source().clip, second);
    EXPECT_EQ(item->Source().Time(), 0.0);
    // Each one-shot starts its own wait on the same source, so neither ends until the second clip
    // does: 25 frames fall short of its 30, and 32 are past them.
    engine.RunFrames(25);  // past the end the first clip would have had
    EXPECT_EQ(finished, 0);
    engine.RunFrames(7);
    EXPECT_EQ(finished, 2);
}

TEST_F(AudioItemTest, RecyclingFromFinishedStopsTheOtherWait) {
    // This callback takes the place of the fixture's; if both ran, a single completion would count
    // 2.
    item->OnCompleted([this] {
        ++finished;
        item->Recyle();
    });
    item->PlaySoundOnce(Clip(1.f));
    engine.RunFrame();
    item->PlaySoundOnce(Clip(0.2f));
    engine.RunFrames(20);
    EXPECT_EQ(finished, 1) << "the recycled item's other wait ends with it";
    EXPECT_FALSE(object.ActiveSelf());
    EXPECT_FALSE(item->finished);
}

TEST_F(AudioItemTest, LoopingPlaysOnWithoutFinishing) {
    item->PlaySoundOnce(Clip(0.2f));
    item->PlaySoundLoop(Clip(0.2f));
    engine.RunFrames(60);
    EXPECT_TRUE(item->IsPlaying());
    EXPECT_TRUE(item->Source().loop);
    EXPECT_EQ(finished, 0)
        << "a loop never ends, so neither does the wait of the one-shot it replaced";
}

TEST_F(AudioItemTest, SmoothPauseFadesToSilenceOnRealTimeAndKeepsPlaying) {
    engine.SetTimeScale(0.f);
    item->PlaySoundLoop(Clip(10.f));
    engine.RunFrame();     // the fade moves by the last real frame time
    item->PauseSmoothy();  // 10 per second: a sixth of full volume per frame
    // The call itself takes the first step, so one sixth is gone before another frame runs; two
    // more frames leave 3/6.
    EXPECT_NEAR(item->Source().volume, 5.f / 6.f, 1e-4);
    engine.RunFrames(2);
    EXPECT_NEAR(item->Source().volume, 0.5f, 1e-4);
    engine.RunFrames(4);
    EXPECT_EQ(item->Source().volume, 0.f);
    EXPECT_TRUE(item->IsPlaying()) << "silent, not paused";
    EXPECT_FALSE(engine.Routines().IsRunning(item->ieSmooth)) << "the fade ended on its target";

    item->PauseImmedietely();
    item->UnpauseSmoothy(5.f);
    EXPECT_TRUE(item->IsPlaying()) << "resumed at once";
    engine.RunFrames(6);
    // At 5 per second a step is 1/12: one in the call and six frames make 7/12. Ten more would
    // reach 17/12, so the volume must stop at 1.
    EXPECT_NEAR(item->Source().volume, 7.f / 12.f, 1e-4);
    engine.RunFrames(10);
    EXPECT_EQ(item->Source().volume, 1.f);
}

TEST_F(AudioItemTest, ANewFadeReplacesTheRunningOne) {
    item->PlaySoundLoop(Clip(10.f));
    engine.RunFrame();
    item->PauseSmoothy(1.f);
    engine.RunFrames(3);
    const float faded = item->Source().volume;
    ASSERT_LT(faded, 1.f);
    item->UnpauseSmoothy(1.f);
    engine.RunFrames(60);
    EXPECT_EQ(item->Source().volume, 1.f) << "the fade out no longer pulls it down";
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(AudioItemTest, AFadeWithoutAPositiveSpeedNeverArrives) {
    item->PlaySoundLoop(Clip(10.f));
    engine.RunFrame();  // the fade moves by the last real frame time, a sixtieth of a second
    item->Source().volume = 0.5f;
    item->PauseSmoothy(0.f);
    engine.RunFrames(60);
    EXPECT_EQ(item->Source().volume, 0.5f) << "a speed of 0 holds the volume";
    EXPECT_TRUE(engine.Routines().IsRunning(item->ieSmooth)) << "and the fade waits on";

    item->PauseSmoothy(-3.f);  // away from silence, a twentieth per frame
    // Speed -3 moves 3/60 = 0.05 per step: 0.5 to 0.55 in the call, then 0.65 after two frames.
    // The reversed fade in takes it down by three steps to 0.5.
    EXPECT_NEAR(item->Source().volume, 0.55f, 1e-4);
    engine.RunFrames(2);
    EXPECT_NEAR(item->Source().volume, 0.65f, 1e-4);
    item->UnpauseSmoothy(-3.f);  // away from full volume
    engine.RunFrames(2);
    EXPECT_NEAR(item->Source().volume, 0.5f, 1e-4);
    EXPECT_EQ(engine.Routines().Count(), 1u) << "each fade replaced the one before";
}

TEST_F(AudioItemTest, SpatialSettingsAndRouting) {
    auto mixer = GameMixer();
    item->Set3DSound(engine::audio::AudioRolloffMode::Logarithmic, 2.f, 30.f);
    auto& source = item->Source();
    EXPECT_EQ(source.spatialBlend, 1.f);
    EXPECT_EQ(source.rolloffMode, engine::audio::AudioRolloffMode::Logarithmic);
    EXPECT_EQ(source.minDistance, 2.f);
    EXPECT_EQ(source.maxDistance, 30.f);
    item->SetNormalSound();
    EXPECT_EQ(source.spatialBlend, 0.f);
    item->SetMixer(mixer->FindMatchingGroups("Sfx").front());
    EXPECT_EQ(source.outputAudioMixerGroup->Path(), "Master/Sfx");
    item->SetMixer(nullptr);
    EXPECT_EQ(source.outputAudioMixerGroup, nullptr);
}

TEST_F(AudioItemTest, MissingClipsAreIgnored) {
    item->PlaySoundLoop(Clip(10.f));
    // A null clip must neither stop the running loop nor start a wait that could finish later.
    item->PlaySoundOnce(nullptr);
    item->PlaySoundLoop(nullptr);
    EXPECT_TRUE(item->IsPlaying());
    engine.RunFrames(2);
    EXPECT_EQ(finished, 0);
}

}  // namespace
}  // namespace WLExtension::testing
