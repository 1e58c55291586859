/*
 * Drives an AudioManager inside a running engine and checks what comes out: mixer levels in
 * decibels, stored mute keys, log entries and the audio items that carry each sound. Tests on the
 * shared fixture call StartManager before they play or set anything, while the others build their
 * own engine, services and mixer and let the first frame start the manager. Time passes by running
 * frames of 1/60 s, so clip lengths and delays are counted in frames. An item goes from playing to
 * the manager's list of spares when its sound ends, and the next sound takes it from there, so
 * many tests count items to learn what was played or reused.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "audio/register_audio.h"
#include "audio_test_support.h"
#include "case_folder.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/type_registry.h"

namespace WLExtension::testing {
namespace {

using engine::audio::AudioRolloffMode;

// Half volume as decibels: 20 * log10(0.5) is about -6.02.
const float kMusicDb = 20.f * std::log10(0.5f);
// 20 * log10(0.8) is about -1.94 dB; the tests expect it for the master group as well as for the
// effects.
const float kSfxDb = 20.f * std::log10(0.8f);

using AudioManagerStart = AudioFixture;

// The instance is checked before StartManager, so Ins() has to work as soon as the component
// exists. The start then writes the three mute keys and sets the group levels.
TEST_F(AudioManagerStart, FirstStartStoresZeroUnderTheMuteKeysAndSetsTheDefaults) {
    ASSERT_EQ(AudioManager::Ins(), manager);
    StartManager();
    for (const char* key : {"mute_Master", "mute_BgMusic", "mute_SFX"}) {
        EXPECT_TRUE(settings.HasKey(key)) << key;
        // The fallback of -1 differs from the expected 0, so a missing key cannot pass as a stored
        // zero.
        EXPECT_EQ(settings.GetInt(key, -1), 0) << key;
    }
    EXPECT_NEAR(Db("Master"), kSfxDb, 1e-4) << "the master group takes the effects' default";
    EXPECT_NEAR(Db("BgMusic"), kMusicDb, 1e-4);
    EXPECT_NEAR(Db("SFX"), kSfxDb, 1e-4);
}

// Each case gets a fresh engine, because the stored mutes take effect when the manager starts. One
// key is set per case and the others are left unset, which shows that a group's mute silences that
// group alone, while the master's silences both sounds.
TEST(AudioManagerStoredMutes, SilenceTheirGroupsAtStartWhileTheOthersPlay) {
    struct Case {
        const char* key;
        int stored;
        bool musicHeard;
        bool effectHeard;
    };
    for (const Case& c : {
             Case{"mute_SFX", 1, true, false}, Case{"mute_BgMusic", 1, false, true},
             Case{"mute_Master", 1, false, false}, Case{"mute_SFX", 2, true, true},  // only 1 mutes
         }) {
        // Declared before the engine, so it is destroyed after it and the engine never outlives
        // the store it was given.
        engine::MemorySettings localSettings;
        engine::Engine local;
        WithAudioServices(local, localSettings);
        auto localMixer = GameMixer();
        auto* audio = local.CreateObject("AudioManager").AddComponent<AudioManager>();
        audio->mainMixer = localMixer;
        // Must come before the first RunFrame, which starts the manager and applies the mutes.
        localSettings.SetInt(c.key, c.stored);
        local.RunFrame();
        // Music first, effect second: the checks below rely on this order, with mix[0] as the
        // music and mix[1] as the effect.
        audio->ChangeBGMusic(Clip(5.f), true);
        audio->PlaySFX(Clip(5.f));
        local.RunFrame();

        // The last mix holds the voices of the frame just run, so a frame has to pass after the
        // sounds are started.
        const auto& mix = static_cast<const engine::audio::NullAudioDevice&>(
                              local.Get<engine::audio::AudioSystem>()->Device())
                              .LastMix();
        // A mute brings a voice's gain to zero and does not remove the voice, so two entries are
        // expected even with the master muted. The assert also guards the two indexed reads below.
        ASSERT_EQ(mix.size(), 2u) << c.key << " " << c.stored << ": both still play";
        EXPECT_EQ(mix[0].gain > 0.f, c.musicHeard) << c.key << " " << c.stored;
        EXPECT_EQ(mix[1].gain > 0.f, c.effectHeard) << c.key << " " << c.stored;
        EXPECT_EQ(localSettings.GetInt(c.key), c.stored) << "start never rewrites a stored mute";
    }
}

using AudioManagerVolume = AudioFixture;

// A linear volume v becomes 20 * log10(v) with v held between 0.001 and 1. So 0.5 gives -6.02 dB,
// 0 and -3 both end at the -60 floor, and 4 ends at 0 dB. NaN must land on the floor too; it
// compares false with everything, so a change to the limiting has to keep that case.
TEST_F(AudioManagerVolume, LinearVolumesBecomeDecibelsAndOnlyMuteGoesBelowMinusSixty) {
    StartManager();
    struct Case {
        float value;
        float dB;
    };
    for (const Case& c :
         {Case{1.f, 0.f}, Case{0.5f, -6.0206f}, Case{0.1f, -20.f}, Case{0.001f, -60.f},
          Case{0.f, -60.f}, Case{-3.f, -60.f}, Case{4.f, 0.f}, Case{NAN, -60.f}}) {
        manager->SetMixerVolume(AudioMixerGroupType::SFX, c.value);
        EXPECT_NEAR(Db("SFX"), c.dB, 1e-3) << c.value;
    }
    // The overload by name takes the mixer's exposed parameter directly, here leaving the music at
    // -20 dB before the mute below.
    manager->SetMixerVolume("BgMusic", 0.1f);
    EXPECT_NEAR(Db("BgMusic"), -20.f, 1e-3);

    manager->Mute(AudioMixerGroupType::BgMusic);
    EXPECT_EQ(Db("BgMusic"), -80.f);
    // Unmuting goes back to the group's default level, -6.02 dB, and not to the -20 dB that was
    // set before the mute.
    manager->Unmute(AudioMixerGroupType::BgMusic);
    EXPECT_NEAR(Db("BgMusic"), kMusicDb, 1e-4);
    manager->Mute(AudioMixerGroupType::Master);
    manager->Unmute(AudioMixerGroupType::Master);
    EXPECT_NEAR(Db("Master"), kSfxDb, 1e-4);

    // The capture has to exist before the call whose warning it is to record.
    engine::LogCapture capture;
    manager->SetMixerVolume("Voice", 1.f);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "exposed parameter 'Voice' not found"));
}

using AudioManagerMusic = AudioFixture;

// While music is playing, a plain change is ignored, whether it names the same clip or another.
// With the override flag a real clip replaces it from the beginning, but a null clip still changes
// nothing.
TEST_F(AudioManagerMusic, ChangeBackgroundMusicKeepsPlayingMusicUnlessOverridden) {
    StartManager();
    auto first = Clip(10.f);
    auto second = Clip(10.f);
    manager->ChangeBGMusic(first);
    AudioItem* music = manager->bgAudioItem.Get();
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(music->Source().loop);
    EXPECT_EQ(music->Source().outputAudioMixerGroup, mixer->FindMatchingGroups("BgMusic").front());
    // 30 frames are 0.5 s, a position that a restart would visibly reset to zero.
    engine.RunFrames(30);

    for (const auto& clip : {first, second}) {
        manager->ChangeBGMusic(clip);
        EXPECT_EQ(music->Source().clip, first);
        EXPECT_NEAR(music->Source().Time(), 0.5, 1e-3) << "the music went on undisturbed";
    }
    manager->ChangeBGMusic(nullptr, true);
    EXPECT_EQ(music->Source().clip, first);

    manager->ChangeBGMusic(second, true);
    EXPECT_EQ(music->Source().clip, second);
    // Read before another frame runs, so the new clip must be at exactly zero.
    EXPECT_EQ(music->Source().Time(), 0.0);
    EXPECT_TRUE(music->IsPlaying());

    manager->PauseBGMusic();
    EXPECT_FALSE(music->IsPlaying());
    manager->ChangeBGMusic(first);
    EXPECT_EQ(music->Source().clip, first) << "paused music is not playing, so it is replaced";
    EXPECT_EQ(manager->bgAudioItem.Get(), music);
    EXPECT_EQ(Items().size(), 1u) << "one music item throughout";
}

// Without a music item the three calls must neither fail nor create one.
TEST_F(AudioManagerMusic, PauseResumeAndReplayActOnTheMusicItemWhenThereIsOne) {
    StartManager();
    manager->PauseBGMusic();  // no music yet: nothing to do
    manager->UnPauseBGMusic();
    manager->ReplayBGMusic();
    EXPECT_TRUE(Items().empty());

    manager->ChangeBGMusic(Clip(10.f));
    AudioItem* music = manager->bgAudioItem.Get();
    engine.RunFrames(30);
    manager->PauseBGMusic();
    // Another half second passes while paused. The position is still 0.5 s after resuming, so
    // paused time does not count.
    engine.RunFrames(30);
    manager->UnPauseBGMusic();
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_NEAR(music->Source().Time(), 0.5, 1e-3);
    manager->ReplayBGMusic();
    EXPECT_EQ(music->Source().Time(), 0.0);
    EXPECT_TRUE(music->IsPlaying());
}

using AudioManagerEffects = AudioFixture;

// A null clip, an empty list and an unset button sound are all dropped before an item is taken, so
// no silent item is left behind. Once the button clip is set, the same call plays it.
TEST_F(AudioManagerEffects, MissingClipsPlayNothing) {
    StartManager();
    manager->PlaySFX(nullptr);
    manager->PlaySFX(std::vector<AudioManager::ClipPtr>{});
    manager->Play3DSFX(nullptr, {1, 2, 3}, 10.f);
    manager->PlayDelaySFX(nullptr, 0.5f);
    manager->PlayButtonClickSFX();
    manager->ChangeBGMusic(nullptr);
    EXPECT_EQ(manager->PlaySound(nullptr, AudioMixerGroupType::SFX), nullptr);
    EXPECT_TRUE(Items().empty());

    manager->buttonClickAudio = Clip(1.f);
    manager->PlayButtonClickSFX();
    ASSERT_EQ(Items().size(), 1u);
    EXPECT_EQ(Items()[0]->Source().clip, manager->buttonClickAudio);
}

// Follows items through their whole cycle: made on demand under the manager's object, switched off
// and listed as spares when the clip ends, then lent out again before a new one is made.
TEST_F(AudioManagerEffects, EffectsPlayOnceIntoTheEffectsGroupOnFreshItemsUntilOneIsHandedBack) {
    StartManager();
    auto clip = Clip(0.25f);
    // The mixer group is spelled "Sfx", whereas the exposed volume parameter read by Db is "SFX".
    const auto sfx = mixer->FindMatchingGroups("Sfx").front();
    manager->PlaySFX(clip);
    manager->PlaySFX(clip);
    ASSERT_EQ(Items().size(), 2u);
    for (AudioItem* item : Items()) {
        EXPECT_TRUE(item->IsPlaying());
        EXPECT_FALSE(item->Source().loop);
        EXPECT_EQ(item->Source().outputAudioMixerGroup, sfx);
        EXPECT_EQ(item->GetTransform().Parent(), &host.GetTransform());
    }
    // 0.5 s, twice the clip's length, so both effects have ended and been handed back.
    engine.RunFrames(30);
    EXPECT_EQ(PlayingItems(), 0);
    EXPECT_EQ(manager->UnuseAudioItems.size(), 2u) << "ended effects hand their items back";
    for (AudioItem* item : Items()) EXPECT_FALSE(item->GetGameObject().ActiveSelf());
    manager->PlaySFX(clip);
    EXPECT_EQ(Items().size(), 2u) << "a spare plays the next effect";

    AudioItem* spare = manager->UnuseAudioItems.front().Get();
    // Two items exist here, one playing and one spare. If the spare were listed twice, the music
    // request and the effect after it would both receive it, and the count would stay at 2 instead
    // of reaching 3.
    manager->RecycleAudioItem(spare);  // already a spare: must not be lent out twice
    manager->RecycleAudioItem(nullptr);
    // Lending switches the object on again, routes it to the requested group and clears the old
    // completion callback. A callback left over would hand the item back while its new borrower
    // still uses it.
    AudioItem* music = manager->GetAudioItem(AudioMixerGroupType::BgMusic);
    EXPECT_EQ(music, spare);
    EXPECT_TRUE(spare->GetGameObject().ActiveSelf());
    EXPECT_FALSE(spare->finished) << "lent out without the last effect's hand-back";
    EXPECT_EQ(spare->Source().outputAudioMixerGroup, mixer->FindMatchingGroups("BgMusic").front());
    manager->PlaySFX(clip);
    EXPECT_EQ(Items().size(), 3u) << "the spare was lent once";
}

// Guards against growth without end: 3600 effects have to be served by at most 36 items, which
// works only if finished items return to the spares and are preferred over new ones.
TEST_F(AudioManagerEffects, ThousandsOfEffectsKeepTheNumberOfItemsBounded) {
    StartManager();
    const auto jump = Clip(0.3f);
    const auto step = Clip(0.1f);
    constexpr int kFrames = 1200;  // 20 s at 60 frames a second, three effects a frame
    std::size_t most = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        manager->PlaySFX(jump);
        manager->PlaySFX(step);
        manager->Play3DSFX(step, {0, 0, 5}, 20.f);
        engine.RunFrame();
        // Counts playing and spare items together, after the frame has handed back what ended.
        most = std::max(most, Items().size());
    }
    // A 0.3 s clip overlaps 19 of its own and a 0.1 s one 7, each held a frame past its end.
    RecordProperty("effects", 3 * kFrames);
    RecordProperty("audioItems", static_cast<int>(most));
    std::cout << 3 * kFrames << " effects played on " << most << " audio items\n";
    // One term for each stream of sounds: 20 for the 0.3 s clip, and 8 each for the flat and the
    // positioned use of the 0.1 s clip.
    EXPECT_LE(most, 20u + 8u + 8u);
    EXPECT_EQ(Items().size(), most) << "steady: no item is made once enough are spare";

    // Half a second outlasts the longest clip, 0.3 s, so everything still sounding has time to
    // end.
    engine.RunFrames(30);
    EXPECT_EQ(PlayingItems(), 0);
    EXPECT_EQ(manager->UnuseAudioItems.size(), Items().size()) << "every one handed back";
}

// An item returns to the spares through its completion callback. A caller that sets its own
// replaces the manager's and becomes responsible for the item, and a looping sound does not
// complete by itself.
TEST_F(AudioManagerEffects, ACallersOwnCompletionAndLoopingSoundsKeepTheirItems) {
    StartManager();
    int done = 0;
    AudioItem* once = manager->PlaySound(Clip(0.1f), AudioMixerGroupType::SFX);
    once->OnCompleted([&done] { ++done; });  // the caller takes the item over
    AudioItem* loop = manager->PlaySound(Clip(0.1f), AudioMixerGroupType::SFX, true);
    // Five times the clip's length: the callback must still have run just once, and the loop must
    // still be playing.
    engine.RunFrames(30);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(manager->UnuseAudioItems.empty());
    EXPECT_TRUE(loop->IsPlaying());

    // The spares are empty at this point, so the single entry expected below can only be this
    // item.
    AudioItem* stopped = manager->PlaySound(Clip(5.f), AudioMixerGroupType::SFX);
    stopped->StopSound();
    engine.RunFrame();
    ASSERT_EQ(manager->UnuseAudioItems.size(), 1u) << "a stopped one-shot is handed back too";
    EXPECT_EQ(manager->UnuseAudioItems.front().Get(), stopped);
}

// The other half of taking an item over: the caller's callback hands it back itself. Ten frames
// are about 0.17 s, longer than the 0.1 s clip, so each round ends before the next asks for an
// item. The callback is set anew each round, as lending clears it.
TEST_F(AudioManagerEffects, ItemsHandedBackWhenTheyFinishAreReused) {
    StartManager();
    auto clip = Clip(0.1f);
    for (int i = 0; i < 5; ++i) {
        AudioItem* item = manager->PlaySound(clip, AudioMixerGroupType::SFX);
        ASSERT_NE(item, nullptr);
        item->OnCompleted([this, item] { manager->RecycleAudioItem(item); });
        engine.RunFrames(10);
    }
    EXPECT_EQ(Items().size(), 1u);
}

// Recycling the music item must also clear the manager's reference to it. Otherwise the manager
// would go on treating a spare as its music while an effect could borrow the same item.
TEST_F(AudioManagerEffects, RecyclingTheMusicItemLetsTheNextMusicGetItsOwn) {
    StartManager();
    manager->ChangeBGMusic(Clip(10.f));
    AudioItem* music = manager->bgAudioItem.Get();
    manager->RecycleAudioItem(music);
    EXPECT_FALSE(manager->bgAudioItem);
    manager->ChangeBGMusic(Clip(10.f));
    EXPECT_EQ(manager->bgAudioItem.Get(), music) << "taken from the spares";
    manager->PlaySFX(Clip(1.f));
    // The music took the only spare, so the effect needs an item of its own, and the newest one
    // must not be the music's.
    EXPECT_NE(Items().back(), music);
    EXPECT_TRUE(music->IsPlaying());
}

TEST_F(AudioManagerEffects,
       ThreeDimensionalEffectsSitAtTheirPositionAndTwoDimensionalOnesReuseItemsFlat) {
    StartManager();
    auto clip = Clip(0.5f);
    manager->Play3DSFX(clip, {3, 0, 4}, 25.f);
    ASSERT_EQ(Items().size(), 1u);
    AudioItem* item = Items()[0];
    // A reference, not a copy: the last check reads the same source again after its item has been
    // reused.
    const auto& source = item->Source();
    EXPECT_EQ(item->GetTransform().Position(), glm::vec3(3, 0, 4));
    EXPECT_EQ(source.spatialBlend, 1.f);
    EXPECT_EQ(source.rolloffMode, AudioRolloffMode::Linear);
    EXPECT_EQ(source.minDistance, 1.f);
    EXPECT_EQ(source.maxDistance, 25.f);
    EXPECT_EQ(source.outputAudioMixerGroup, mixer->FindMatchingGroups("Sfx").front());
    EXPECT_FALSE(source.loop);

    manager->Play3DSFX(clip, {0, 0, 0}, 5.f, AudioRolloffMode::Logarithmic);
    EXPECT_EQ(Items()[1]->Source().rolloffMode, AudioRolloffMode::Logarithmic);

    // Handed back in the middle of its sound, the item is the only spare, so the next flat sound
    // must receive it. Its blend has to return to 0, or that sound would still fade with distance
    // from the old position.
    manager->RecycleAudioItem(item);
    EXPECT_EQ(manager->PlaySound(clip, AudioMixerGroupType::SFX), item);
    EXPECT_EQ(source.spatialBlend, 0.f);
}

// Each clip has its own record of when it last played, and a request is dropped if less than the
// given delay has passed since then.
TEST_F(AudioManagerEffects, DelayedEffectsPlayAtMostOncePerDelayForEachClip) {
    StartManager();
    engine.RunFrames(60);  // well past the start, where the first plays are held back
    // Long clips: no item is handed back during the test, so the items count the plays.
    auto step = Clip(5.f);
    auto jump = Clip(5.f);
    manager->PlayDelaySFX(step, 0.5f);
    manager->PlayDelaySFX(step, 0.5f);
    manager->PlayDelaySFX(jump, 0.5f);
    EXPECT_EQ(Items().size(), 2u) << "one each; the clips are limited independently";
    EXPECT_EQ(manager->soundPlayers.size(), 2u);

    engine.RunFrames(27);  // 28 frames of game time in all: 0.45 s after the first play
    manager->PlayDelaySFX(step, 0.5f);
    EXPECT_EQ(Items().size(), 2u);
    // 31 frames since the first play are about 0.517 s, just past the delay of 0.5 s.
    engine.RunFrames(4);
    manager->PlayDelaySFX(step, 0.5f);
    EXPECT_EQ(Items().size(), 3u);

    engine.SetTimeScale(0.f);  // the spacing is game time: paused, nothing more is due
    engine.RunFrames(60);
    manager->PlayDelaySFX(step, 0.5f);
    EXPECT_EQ(Items().size(), 3u);
    // With time stopped, zero seconds have passed since the last play. That satisfies a delay of
    // 0, though it failed the 0.5 s one.
    manager->PlayDelaySFX(step, 0.f);
    EXPECT_EQ(Items().size(), 4u) << "the latest delay is the one that counts";
}

TEST_F(AudioManagerEffects, AClipsFirstDelayedPlayCountsFromATenthOfASecondBeforeTheStart) {
    StartManager();
    const double start = engine.GetTime().time;
    // The refusal below holds only near time zero; from 0.4 s on the first play would go through.
    ASSERT_LT(start, 0.05);
    // Long clips: no item is handed back during the test, so the items count the plays.
    auto step = Clip(5.f);
    auto jump = Clip(5.f);
    manager->PlayDelaySFX(step, 0.5f);
    EXPECT_TRUE(Items().empty()) << "0.5 s have not passed since -0.1 s";
    ASSERT_EQ(manager->soundPlayers.size(), 1u);
    // The refused request still created the clip's record, but left its time alone. If refusals
    // moved it, repeated requests would keep pushing the play back.
    EXPECT_FLOAT_EQ(manager->soundPlayers.begin()->second.lastTimePlaySound, -0.1f);

    manager->PlayDelaySFX(jump, 0.1f);
    EXPECT_EQ(Items().size(), 1u) << "a delay no longer than 0.1 s lets the first play through";

    while (engine.GetTime().time < 0.38) engine.RunFrame();  // 0.383 s
    manager->PlayDelaySFX(step, 0.5f);
    EXPECT_EQ(Items().size(), 1u);
    while (engine.GetTime().time < 0.41) engine.RunFrame();  // 0.417 s
    manager->PlayDelaySFX(step, 0.5f);
    EXPECT_EQ(Items().size(), 2u);
}

TEST_F(AudioManagerEffects, ARandomEffectComesFromTheList) {
    StartManager();
    // A fixed seed makes the 30 picks the same on each run, so the checks on the spread cannot
    // fail by chance.
    engine::Random::Seed(7);
    const std::vector<AudioManager::ClipPtr> clips{Clip(1.f), Clip(1.f), nullptr};
    // No frame runs between the plays, so none can end and free its item: the number of items
    // equals the number of picks that had a clip.
    for (int i = 0; i < 30; ++i) manager->PlaySFX(clips);
    std::vector<int> picked(2, 0);
    for (AudioItem* item : Items()) {
        for (int i = 0; i < 2; ++i) picked[i] += item->Source().clip == clips[i] ? 1 : 0;
    }
    EXPECT_GT(picked[0], 0);
    EXPECT_GT(picked[1], 0);
    EXPECT_EQ(static_cast<int>(Items().size()), picked[0] + picked[1])
        << "a missing entry plays nothing";
    // Fewer than 30 items means that the null entry was drawn at least once.
    EXPECT_LT(Items().size(), 30u);
}

// A routing problem must not cost the player the sound: the item plays with no output group. A
// mixer without the group and no mixer at all are reported with the same message.
TEST(AudioManagerMixerGroups, AMissingGroupIsLoggedAndTheSoundStillPlaysUnrouted) {
    engine::MemorySettings settings;
    engine::Engine engine;
    WithAudioServices(engine, settings);
    auto* manager = engine.CreateObject("AudioManager").AddComponent<AudioManager>();
    manager->mainMixer = GameMixer(/*withSfxGroup=*/false);
    engine.RunFrame();

    // Created after the start frame, so that the count covers only the sounds played below.
    engine::LogCapture capture;
    manager->PlaySFX(Clip(1.f));
    // Stops the test if nothing was logged, since the next checks read the first entry.
    ASSERT_EQ(capture.Count("not found in AudioMixer!"), 1) << "one lookup, one error per sound";
    EXPECT_EQ(capture.Entries()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(capture.Entries()[0].text,
              "AudioManager: Mixer group 'Sfx' not found in AudioMixer!");
    AudioItem* item = engine.FindObjectOfType<AudioItem>();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsPlaying());
    EXPECT_EQ(item->Source().outputAudioMixerGroup, nullptr);

    capture.Clear();
    manager->mainMixer = nullptr;
    manager->ChangeBGMusic(Clip(1.f));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error,
                                 "AudioManager: Mixer group 'BgMusic' not found in AudioMixer!"));
    EXPECT_TRUE(manager->bgAudioItem->IsPlaying());
    manager->Mute(AudioMixerGroupType::SFX);  // no mixer: nothing to set, nothing breaks
}

// A content folder with an audio item template, a manager pointing at it and a template
// whose root is no audio item.
struct AudioItemTemplate : ::testing::Test {
    std::filesystem::path root = parkour::test::CaseFolder();
    engine::TypeRegistry registry;
    engine::MemorySettings settings;
    std::unique_ptr<engine::Resources> resources;  // outlives the engine's objects
    engine::Engine engine;

    // The types have to be registered before a template that names them is loaded, and the engine
    // must be given the resources before Manager() instantiates one. The volume of 0.25 serves as
    // a mark by which a test recognises the template's own source.
    AudioItemTemplate() {
        WithAudioServices(engine, settings);
        WriteTemplate("audio/Item", R"({"name": "FromTemplate", "components": [
            {"type": "AudioSource", "volume": 0.25}, {"type": "AudioItem"}]})");
        WriteTemplate("audio/NotAnItem", R"({"name": "Plain"})");
        WriteTemplate("audio/Manager", R"({"name": "AudioManager", "components": [
            {"type": "AudioManager", "audioItemPrefab": "audio/Item"}]})");
        RegisterAudioTypes(registry);
        resources = std::make_unique<engine::Resources>(root, registry);
        engine.Provide<engine::Resources>(resources.get());
    }

    // Wraps the object's JSON as the "template" member of a file named after the path, so
    // "audio/Item" becomes audio/Item.json under the case folder. Parent folders are made first,
    // because an output stream does not create them.
    void WriteTemplate(const std::string& path, const std::string& object) {
        const std::filesystem::path file = root / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << R"({"template": )" << object << "}";
    }
    AudioManager& Manager() {
        engine::GameObject* host =
            resources->Instantiate(*resources->LoadTemplate("audio/Manager"));
        EXPECT_NE(host, nullptr);
        auto* manager = host->GetComponent<AudioManager>();
        // The template names no mixer, so it is set here, before the frame that starts the manager
        // and applies the group levels.
        manager->mainMixer = GameMixer();
        engine.RunFrame();
        return *manager;
    }
};

// The prefab path written in the manager's JSON must arrive as a usable template reference, and
// items are then copied from it. The name and the volume show that the copy came from the file and
// not from the built-in item.
TEST_F(AudioItemTemplate, ContentNamesTheTemplateNewItemsAreCopiedFrom) {
    AudioManager& manager = Manager();
    ASSERT_TRUE(manager.audioItemPrefab);
    EXPECT_EQ(manager.audioItemPrefab.Get()->Path(), "audio/Item");

    AudioItem* item = manager.PlaySound(Clip(1.f), AudioMixerGroupType::SFX);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Name(), "FromTemplate");
    EXPECT_EQ(item->GetTransform().Parent(), &manager.GetTransform());
    EXPECT_EQ(item->Source().volume, 0.25f) << "the template's own source plays";
    EXPECT_TRUE(item->IsPlaying());
    // No frame has run, so the first item is still playing and cannot be lent again.
    EXPECT_NE(manager.PlaySound(Clip(1.f), AudioMixerGroupType::SFX), item)
        << "each new item is a fresh copy";
}

// Clearing the reference after loading makes the manager build its own plain item, recognised by
// the name "AudioItem".
TEST_F(AudioItemTemplate, TheBuiltInItemIsMadeOnlyWhileTheTemplateIsEmpty) {
    AudioManager& manager = Manager();
    manager.audioItemPrefab = nullptr;
    AudioItem* item = manager.PlaySound(Clip(1.f), AudioMixerGroupType::SFX);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Name(), "AudioItem");
    EXPECT_TRUE(item->IsPlaying());
}

// A template that is set but lacks the component does not fall back to the built-in item.
// PlaySound returns null, the music reference stays empty, and each of the two calls logs one
// message.
TEST_F(AudioItemTemplate, ATemplateWithoutAnAudioItemSkipsTheSound) {
    AudioManager& manager = Manager();
    manager.audioItemPrefab =
        engine::TemplateRef<AudioItem>(resources->LoadTemplate("audio/NotAnItem"));
    engine::LogCapture capture;
    EXPECT_EQ(manager.PlaySound(Clip(1.f), AudioMixerGroupType::SFX), nullptr);
    manager.ChangeBGMusic(Clip(1.f));
    EXPECT_FALSE(manager.bgAudioItem);
    EXPECT_EQ(capture.Count("no audio item could be made"), 2);
}

}  // namespace
}  // namespace WLExtension::testing
