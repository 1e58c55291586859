/*
 * Feeds voices to the WAV recorder at a fixed frame time, then reads the written file back and
 * checks its length and samples. The recorder is created for a path, takes one Mix per game frame
 * and is completed by Finish or by its destructor, so the file is read only after that. Creation
 * gives nothing and fills the error string when the path cannot be written.
 */
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_folder.h"
#include "engine/audio.h"
#include "engine/wav_recorder_output.h"

namespace engine::audio {
namespace {

std::shared_ptr<AudioClip> LevelClip(std::size_t frames, std::int16_t left, std::int16_t right) {
    auto sound = std::make_shared<SoundData>();
    for (std::size_t i = 0; i < frames; ++i) {
        sound->samples.push_back(left);
        sound->samples.push_back(right);
    }
    auto clip = std::make_shared<AudioClip>();
    clip->file = {"level.wav", sound};
    return clip;
}

std::shared_ptr<const SoundData> ReadBack(const std::string& path) {
    std::string error;
    auto sound = ReadWavFile(path, error);
    // EXPECT is used because a GoogleTest ASSERT returns without a value and does not compile in a
    // function that returns one. The sound may therefore still be null, and callers check it
    // again.
    EXPECT_TRUE(sound) << path << " " << error;
    return sound;
}

// 144 frames a second do not divide the sample rate: the frames still add up to the run's time.
TEST(WavRecorderOutputTest, RecordsExactlyTheGameTimeItIsGivenAsAWavOfTheMix) {
    const std::string path = parkour::test::CasePath("mix.wav");
    std::string error;
    auto recorder = WavRecorderOutput::Create(path, error);
    ASSERT_TRUE(recorder) << error;
    EXPECT_TRUE(recorder->PlaysSound()) << "a recording needs the clips' decoded sound";
    EXPECT_FALSE(NullAudioDevice().PlaysSound());

    // A sound at half gain for the first quarter second (36 frames), stopped by the game then,
    // and silence for the rest of the second.
    const auto clip = LevelClip(kSampleRate, 10000, -8000);
    // At 48000 Hz a frame of 1/144 s holds 333.33 samples. Dropping the fraction each time would
    // give 144 * 333 = 47952, so 48 samples of each second would be lost.
    const float frame = 1.f / 144.f;
    for (int i = 0; i < 144; ++i) {
        const double time = (i + 1) * static_cast<double>(frame);
        std::vector<Voice> voices;
        if (i < 36) voices.push_back({nullptr, clip.get(), time, 0.5f, false, 1});
        recorder->Mix(voices, frame);
    }
    EXPECT_EQ(recorder->FramesRecorded(), static_cast<std::uint64_t>(kSampleRate));
    ASSERT_TRUE(recorder->Finish(error)) << error;
    EXPECT_FALSE(recorder->Finish(error)) << "finished once";
    recorder->Mix({}, frame);  // ignored once finished

    const auto sound = ReadBack(path);
    ASSERT_TRUE(sound);
    ASSERT_EQ(sound->FrameCount(), static_cast<std::size_t>(kSampleRate));
    const std::size_t quarter = kSampleRate / 4;
    // Half gain turns 10000 and -8000 into 5000 and -4000. The first and last frames of the
    // quarter are included, so a fade at either end would fail.
    for (std::size_t i : {std::size_t{0}, quarter / 2, quarter - 1}) {
        EXPECT_NEAR(sound->samples[2 * i], 5000, 1) << "frame " << i;
        EXPECT_NEAR(sound->samples[2 * i + 1], -4000, 1) << "frame " << i;
    }
    for (std::size_t i : {quarter, quarter + 1, std::size_t{kSampleRate - 1}}) {
        EXPECT_EQ(sound->samples[2 * i], 0) << "frame " << i;
    }
}

TEST(WavRecorderOutputTest, ARecordingLeftUnfinishedIsFinishedWhenTheOutputGoes) {
    const std::string path = parkour::test::CasePath("unfinished.wav");
    std::string error;
    {
        auto recorder = WavRecorderOutput::Create(path, error);
        ASSERT_TRUE(recorder) << error;
        for (int i = 0; i < 30; ++i) recorder->Mix({}, 1.f / 60.f);
    }
    // Read only after the block above has destroyed the recorder. Thirty frames of 1/60 s are half
    // a second.
    const auto sound = ReadBack(path);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->FrameCount(), static_cast<std::size_t>(kSampleRate / 2));
}

TEST(WavRecorderOutputTest, AFileThatCannotBeWrittenIsRefusedWithItsName) {
    std::string error;
    const std::string folder = parkour::test::CaseFolder().string();
    EXPECT_FALSE(WavRecorderOutput::Create(folder, error)) << "a folder is no file";
    EXPECT_NE(error.find(folder), std::string::npos) << error;
    EXPECT_FALSE(WavRecorderOutput::Create(folder + "/missing/sub/x.wav", error));
}

}  // namespace
}  // namespace engine::audio
