#pragma once
/// A sound output that writes the mix to a WAV file instead of a loudspeaker, so what the game
/// sounds like can be measured on a machine without a sound card. It mixes with the same
/// renderer the SDL output feeds its device from, but pulled by the game's clock: each frame
/// adds exactly that frame's real (unscaled) time of sound, so on the stepped clock N frames
/// record N/fps seconds and two runs record the same samples.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/audio_output.h"

namespace engine::audio {

/// Records every frame's mix as 16-bit PCM at kSampleRate, kChannels. The file holds a valid
/// WAV once `Finish` has run (the destructor finishes a recording not finished yet).
class WavRecorderOutput : public AudioDevice {
public:
    /// Starts a recording at `path` (created or replaced); null, with `error` saying why, when
    /// the file cannot be written.
    static std::unique_ptr<WavRecorderOutput> Create(const std::filesystem::path& path,
                                                     std::string& error);
    ~WavRecorderOutput() override;
    WavRecorderOutput(const WavRecorderOutput&) = delete;
    WavRecorderOutput& operator=(const WavRecorderOutput&) = delete;

    /// Mixes `realDeltaSeconds` of sound from `voices` and appends it to the file.
    void Mix(const std::vector<Voice>& voices, float realDeltaSeconds) override;

    /// Writes the lengths into the header and closes the file; later frames are not recorded.
    /// False, with `error` saying why, when any part of the recording could not be written
    /// (what was written before the failure stays a valid WAV when the header could be).
    bool Finish(std::string& error);

    /// Sample frames recorded so far.
    std::uint64_t FramesRecorded() const { return framesRecorded_; }
    /// Seconds recorded so far.
    double SecondsRecorded() const { return static_cast<double>(framesRecorded_) / kSampleRate; }
    const std::filesystem::path& Path() const { return path_; }

private:
    explicit WavRecorderOutput(std::filesystem::path path) : path_(std::move(path)) {}
    void Append(std::size_t frames);
    bool WriteHeader();

    std::filesystem::path path_;
    std::ofstream file_;
    VoiceRenderer renderer_;
    double secondsMixed_ = 0;  // game time handed to Mix so far
    std::uint64_t framesRecorded_ = 0;
    std::vector<float> mix_;         // one frame's mix, kept to spare a buffer per frame
    std::vector<std::int16_t> pcm_;  // the same as written
    std::string failure_;            // the first write that failed; nothing is written after
    bool finished_ = false;
};

}  // namespace engine::audio
