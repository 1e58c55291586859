// The game's sound, recorded: the scripted run through the start of World 01 (a jump over the
// first pit, the first entry of "CheckPoint 01", a death in the second pit's lava) recorded to
// a WAV file three times, with everything on, with the music muted and with the effects muted
// in the stored settings, and the recordings compared window by window. Levels are compared
// as ratios of energy between runs or between moments, never against fixed sample values.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/audio.h"
#include "sim_harness.h"

namespace parkour::app {
namespace {

using engine::audio::kChannels;
using engine::audio::kSampleRate;
using engine::audio::SoundData;
using sim_test::RunSim;
using sim_test::TempFile;
using sim_test::Trace;

constexpr double kFrame = 1.0 / 60.0;
// Long enough for the death at about 19 s and its sound after it.
constexpr const char* kRunSeconds = "20";
// Windows of loudness: about what an ear takes as one moment.
constexpr double kWindow = 0.4;

struct Recording {
    std::shared_ptr<const SoundData> sound;
    std::vector<nlohmann::json> trace;
};

// The run with the stored settings `settings` (JSON, empty for a first run), recorded.
Recording Record(const std::string& name, const std::string& settings) {
    const std::string script = TempFile(name + ".input",
                                        "8.5 key-down W\n12.0 key Space\n12.92 key Space\n"
                                        "20 key-up W\n");
    const std::string wav = parkour::test::CasePath(name + ".wav");
    std::vector<std::string> args = {"--seconds", kRunSeconds, "--trace",        "1",
                                     "--input",   script,      "--record-audio", wav};
    if (!settings.empty()) {
        args.push_back("--settings");
        args.push_back(TempFile(name + "-settings.json", settings));
    }
    Recording recording;
    const std::string output = RunSim(args);
    EXPECT_NE(output.find("Sound recorded: " + wav + " (20.000 s)"), std::string::npos) << output;
    recording.trace = Trace(output);
    std::string error;
    recording.sound = engine::audio::ReadWavFile(wav, error);
    EXPECT_TRUE(recording.sound) << wav << " " << error;
    return recording;
}

// Mean energy (mean square of both channels, full scale = 1) from `from` for `seconds`.
double Energy(const SoundData& sound, double from, double seconds = kWindow) {
    const std::size_t first =
        std::min(static_cast<std::size_t>(std::max(from, 0.0) * kSampleRate), sound.FrameCount());
    const std::size_t last =
        std::min(first + static_cast<std::size_t>(seconds * kSampleRate), sound.FrameCount());
    if (last <= first) return 0;
    double sum = 0;
    for (std::size_t i = first * kChannels; i < last * kChannels; ++i) {
        const double sample = sound.samples[i] / 32768.0;
        sum += sample * sample;
    }
    return sum / static_cast<double>((last - first) * kChannels);
}

double Decibels(double energy) {
    return energy > 0 ? 10 * std::log10(energy) : -200;
}

// When the sound of a moment begins: the start of the frame whose trace line first shows it.
template <typename Shows>
double MomentWhen(const std::vector<nlohmann::json>& trace, Shows shows) {
    for (std::size_t i = 1; i < trace.size(); ++i)
        if (!shows(trace[i - 1]) && shows(trace[i])) return trace[i]["t"].get<double>() - kFrame;
    return -1;
}

struct Moment {
    const char* what;
    double seconds;
};

// The jump over the first pit, the checkpoint's first entry and the death, from the trace.
std::vector<Moment> EffectMoments(const std::vector<nlohmann::json>& trace) {
    return {{"the jump", MomentWhen(trace, [](const auto& l) { return l["jumping"] == true; })},
            {"the checkpoint",
             MomentWhen(trace, [](const auto& l) { return !l["checkpoints"].empty(); })},
            // Before the world the player is not alive either: this is the step from alive.
            {"the death", MomentWhen(trace, [](const auto& l) { return l["alive"] == false; })}};
}

// The peak, the whole run's RMS and the loudest window of `sound`, in dB of full scale.
void PrintLevels(const SoundData& sound) {
    int peak = 0;
    for (std::int16_t sample : sound.samples) peak = std::max(peak, std::abs(int{sample}));
    double loudest = 0, loudestAt = 0;
    for (double at = 0; at + kWindow <= sound.Seconds(); at += 0.01) {
        const double energy = Energy(sound, at);
        if (energy > loudest) loudest = energy, loudestAt = at;
    }
    std::cout << "levels: peak " << Decibels(peak / 32768.0 * (peak / 32768.0)) << " dBFS, RMS "
              << Decibels(Energy(sound, 0, sound.Seconds()))
              << " dBFS over the run, loudest 400 ms " << Decibels(loudest) << " dBFS at "
              << loudestAt << " s\n";
}

TEST(SimSound, MusicPlaysEffectsAddTheirSoundAndMutedGroupsAreSilent) {
    const Recording all = Record("all", "");
    const Recording noMusic = Record("no-music", R"({"mute_BgMusic": 1})");
    const Recording noEffects = Record("no-effects", R"({"mute_SFX": 1})");
    ASSERT_TRUE(all.sound && noMusic.sound && noEffects.sound);
    for (const Recording* run : {&all, &noMusic, &noEffects})
        ASSERT_EQ(run->sound->FrameCount(), static_cast<std::size_t>(20 * kSampleRate))
            << "20 s of game time record 20 s of sound";
    PrintLevels(*all.sound);
    const SoundData& full = *all.sound;
    const SoundData& effects = *noMusic.sound;
    const SoundData& music = *noEffects.sound;

    // The music never drops out, through the start screen, the world's loading and the play.
    const double musicLevel = Energy(music, 0, music.Seconds());
    ASSERT_GT(musicLevel, 0) << "the music plays";
    for (double at = 0.1; at + kWindow <= music.Seconds(); at += kWindow)
        EXPECT_GT(Energy(music, at), 0.1 * musicLevel) << "the music drops out at " << at << " s";

    // On the start screen nothing but the music plays: with it muted that is silence, and
    // with the effects muted it is the same sound.
    for (double at = 0.1; at + kWindow <= 7.5; at += kWindow) {
        const double heard = Energy(full, at);
        EXPECT_LT(Energy(effects, at), 1e-4 * heard) << "the muted music is heard at " << at;
        EXPECT_NEAR(Energy(music, at), heard, 0.01 * heard) << "at " << at << " s";
    }

    // The moments come in order in each run, at the same frame, as the runs repeat exactly.
    const std::vector<Moment> moments = EffectMoments(all.trace);
    for (const Recording* run : {&noMusic, &noEffects}) {
        const std::vector<Moment> again = EffectMoments(run->trace);
        for (std::size_t i = 0; i < moments.size(); ++i)
            EXPECT_DOUBLE_EQ(again[i].seconds, moments[i].seconds) << moments[i].what;
    }
    double previous = 8;  // the world is loaded by then
    for (const Moment& moment : moments) {
        ASSERT_GT(moment.seconds, previous) << moment.what << " is not in the run";
        previous = moment.seconds;
        SCOPED_TRACE(std::string(moment.what) + " at " + std::to_string(moment.seconds) + " s");
        const double at = moment.seconds - 0.02;
        const double heard = Energy(full, at);
        // The effect rises above the music of the same moment.
        EXPECT_GT(heard, 2 * Energy(music, at));
        // Muting the music keeps the effect; muting the effects leaves no rise: just the
        // music, no louder than it is on the whole.
        EXPECT_GT(Energy(effects, at), 0.5 * heard);
        EXPECT_LT(Energy(music, at), 3 * musicLevel);
    }
}

// A recording that cannot be written is refused before the run, naming the file.
TEST(SimSound, ARecordingThatCannotBeWrittenStopsTheRunBeforeItStarts) {
    ResetProcessStatics();
    const std::string folder = parkour::test::CaseFolder().string();
    std::string error;
    const auto options = ParseOptions({"--seconds", "1", "--record-audio", folder}, error);
    ASSERT_TRUE(options) << error;
    std::ostringstream out;
    EXPECT_EQ(RunHeadless(*options, out), 2);
    EXPECT_NE(out.str().find("error: cannot write the sound recording " + folder),
              std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find("scene loaded"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace parkour::app
