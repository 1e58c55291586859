/*
 * Checks how an audio mixer built from plain lists of group paths and exposed parameters finds
 * groups, stores decibel levels and turns them into linear gains. Most tests start from the same
 * small mixer, set levels through parameter names and read the outcome through group handles, so
 * name lookup, clamping and parent nesting are covered together. The last test plays two sources
 * through an engine frame and reads the gains its device was handed.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace engine::audio {
namespace {

// The parameter "SFX" differs in case from its group "Master/Sfx", so a test that mixes up the two
// names fails instead of passing by luck.
std::shared_ptr<AudioMixer> GameMixer() {
    auto mixer = std::make_shared<AudioMixer>();
    // Children before their parent on purpose: authored order must not matter for nesting.
    mixer->groups = {"Master/BgMusic", "Master", "Master/Sfx"};
    mixer->exposedParameters = {
        {"Master", "Master"}, {"BgMusic", "Master/BgMusic"}, {"SFX", "Master/Sfx"}};
    return mixer;
}

std::vector<std::string> Paths(const std::vector<std::shared_ptr<AudioMixerGroup>>& groups) {
    std::vector<std::string> paths;
    for (const auto& g : groups) paths.push_back(g->Path());
    return paths;
}

TEST(AudioMixerTest, FindsGroupsWhosePathContainsTheSubPath) {
    auto mixer = GameMixer();
    struct Case {
        const char* subPath;
        std::vector<std::string> paths;
    };
    // Matching is by plain substring, not whole path segments: "Master/S" finds "Master/Sfx".
    // "Master" finds three groups, expected in authored order with the child first, because the
    // comparison covers order too.
    for (const Case& c : {
             Case{"BgMusic", {"Master/BgMusic"}},
             Case{"Sfx", {"Master/Sfx"}},
             Case{"Master", {"Master/BgMusic", "Master", "Master/Sfx"}},
             Case{"Master/S", {"Master/Sfx"}},
             Case{"SFX", {}},  // paths are case-sensitive
             Case{"Voice", {}},
         }) {
        EXPECT_EQ(Paths(mixer->FindMatchingGroups(c.subPath)), c.paths) << c.subPath;
    }
    const auto sfx = mixer->FindMatchingGroups("Sfx").front();
    EXPECT_EQ(sfx->Name(), "Sfx");
    ASSERT_TRUE(sfx->ParentGroup());
    EXPECT_EQ(sfx->ParentGroup()->Path(), "Master");
}

TEST(AudioMixerTest, ExposedParametersSetAndGetInDecibels) {
    auto mixer = GameMixer();
    // Starts at a value no level here uses, so reading 0 proves that GetFloat wrote to it.
    float value = 123.f;
    EXPECT_TRUE(mixer->GetFloat("SFX", value));
    EXPECT_EQ(value, 0.f) << "unset parameters read 0 dB";

    EXPECT_TRUE(mixer->SetFloat("SFX", -12.5f));
    EXPECT_TRUE(mixer->GetFloat("SFX", value));
    EXPECT_EQ(value, -12.5f);
    EXPECT_EQ(mixer->FindMatchingGroups("Sfx").front()->VolumeDb(), -12.5f);

    EXPECT_TRUE(mixer->SetFloat("SFX", -200.f));
    mixer->GetFloat("SFX", value);
    EXPECT_EQ(value, kMinVolumeDb) << "clamped to the floor";

    // NaN is refused with false, unlike -200 above, which is accepted and clamped.
    EXPECT_FALSE(mixer->SetFloat("SFX", std::nanf("")));
    mixer->GetFloat("SFX", value);
    EXPECT_EQ(value, kMinVolumeDb) << "NaN changes nothing";

    // A failed GetFloat must leave the caller's variable alone, so 7 has to survive the lookup of
    // an unknown name.
    value = 7.f;
    EXPECT_FALSE(mixer->SetFloat("Sfx", -3.f)) << "parameter names are exact";
    EXPECT_FALSE(mixer->GetFloat("Voice", value));
    EXPECT_EQ(value, 7.f);
}

TEST(AudioMixerTest, GroupGainFollowsItsOwnAndItsParentsVolumes) {
    auto mixer = GameMixer();
    const auto music = mixer->FindMatchingGroups("BgMusic").front();
    const auto sfx = mixer->FindMatchingGroups("Sfx").front();
    // Gain is 10^(dB/20): -20 dB gives 0.1 and -6.0206 dB gives 0.5. Nested gains multiply, so
    // music ends at 0.1 * 0.5 = 0.05. The handles were fetched before the levels changed, so they
    // must read current values.
    mixer->SetFloat("BgMusic", -20.f);
    EXPECT_NEAR(music->Gain(), 0.1f, 1e-6);
    mixer->SetFloat("Master", -6.0206f);
    EXPECT_NEAR(music->Gain(), 0.05f, 1e-5);
    EXPECT_NEAR(sfx->Gain(), 0.5f, 1e-5);
    mixer->SetFloat("SFX", kMinVolumeDb);
    EXPECT_EQ(sfx->Gain(), 0.f) << "the floor is silence";
    // Music's own level is still -20 dB here; the parent at the floor is enough to silence it.
    mixer->SetFloat("Master", kMinVolumeDb);
    EXPECT_EQ(music->Gain(), 0.f);
}

TEST(AudioMixerTest, MalformedAuthoringIsReportedAndSkipped) {
    LogCapture capture;
    AudioMixer mixer;
    mixer.SetAssetPath("audio/Main");
    mixer.groups = {"Master", "", "Master", "Master/"};
    mixer.exposedParameters = {
        {"Master", "Master"}, {"Ghost", "Master/Ghost"}, {"Master", "Master"}};
    EXPECT_EQ(Paths(mixer.FindMatchingGroups("")), (std::vector<std::string>{"Master"}));
    // Two of the five reports come from the parameters, an unknown group and a repeated name; the
    // other three come from the group entries after the first.
    EXPECT_EQ(capture.Count("audio mixer 'audio/Main'"), 5);
    EXPECT_TRUE(mixer.SetFloat("Ghost", -3.f)) << "a parameter without a group still exists";
}

TEST(AudioMixerTest, SourcesAreHeardThroughTheirGroup) {
    Engine engine;
    AudioSystem& system = engine.AddSubsystem<AudioSystem>(engine);
    auto mixer = GameMixer();
    auto clip = std::make_shared<AudioClip>();
    auto* music = engine.CreateObject("music").AddComponent<AudioSource>();
    auto* effect = engine.CreateObject("effect").AddComponent<AudioSource>();
    music->outputAudioMixerGroup = mixer->FindMatchingGroups("BgMusic").front();
    effect->outputAudioMixerGroup = mixer->FindMatchingGroups("Sfx").front();
    for (AudioSource* s : {music, effect}) {
        s->clip = clip;
        s->loop = true;
        s->Play();
    }
    // Levels set after Play still count, since the mix is built when the frame runs. The source at
    // the floor stays in the mix with gain 0 instead of being dropped.
    mixer->SetFloat("SFX", kMinVolumeDb);
    mixer->SetFloat("BgMusic", -6.0206f);
    engine.RunFrame();
    const auto& mix = static_cast<const NullAudioDevice&>(system.Device()).LastMix();
    ASSERT_EQ(mix.size(), 2u);
    EXPECT_NEAR(mix[0].gain, 0.5f, 1e-5);
    EXPECT_EQ(mix[1].gain, 0.f);
}

}  // namespace
}  // namespace engine::audio
