// The mix written to a WAV file, pulled by the game's clock.

#include "engine/wav_recorder_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/log.h"

namespace engine::audio {
namespace {

constexpr std::uint32_t kHeaderBytes = 44;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::uint32_t kBytesPerFrame = kChannels * kBitsPerSample / 8;
// The RIFF size fields are 32-bit: a longer recording (about six hours) could not say its size.
constexpr std::uint64_t kMostDataBytes =
    (std::numeric_limits<std::uint32_t>::max() - kHeaderBytes) / kBytesPerFrame * kBytesPerFrame;

void PutU16(char*& at, std::uint16_t value) {
    *at++ = static_cast<char>(value & 0xff);
    *at++ = static_cast<char>(value >> 8);
}

void PutU32(char*& at, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) *at++ = static_cast<char>((value >> shift) & 0xff);
}

void PutTag(char*& at, const char (&tag)[5]) {
    std::memcpy(at, tag, 4);
    at += 4;
}

std::int16_t ToPcm(float sample) {
    return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.f, 1.f) * 32767.f));
}

}  // namespace

std::unique_ptr<WavRecorderOutput> WavRecorderOutput::Create(const std::filesystem::path& path,
                                                             std::string& error) {
    std::unique_ptr<WavRecorderOutput> recorder(new WavRecorderOutput(path));
    recorder->file_.open(path, std::ios::binary | std::ios::trunc);
    // The header goes first with no length yet, so the file is a WAV from the start.
    if (!recorder->file_ || !recorder->WriteHeader()) {
        error = "cannot write the sound recording " + path.string();
        recorder->finished_ = true;  // nothing to finish
        return nullptr;
    }
    return recorder;
}

WavRecorderOutput::~WavRecorderOutput() {
    if (finished_) return;
    std::string error;
    if (!Finish(error)) Log::Error("Audio: " + error);
}

void WavRecorderOutput::Mix(const std::vector<Voice>& voices, float realDeltaSeconds) {
    if (finished_ || !failure_.empty()) return;
    renderer_.Submit(voices, realDeltaSeconds);
    // Frames are counted from the whole run's time, so rounding never adds up over a run.
    if (realDeltaSeconds > 0.f) secondsMixed_ += realDeltaSeconds;
    const auto due = static_cast<std::uint64_t>(std::llround(secondsMixed_ * kSampleRate));
    if (due > framesRecorded_) Append(static_cast<std::size_t>(due - framesRecorded_));
}

void WavRecorderOutput::Append(std::size_t frames) {
    const std::uint64_t room = kMostDataBytes / kBytesPerFrame - framesRecorded_;
    if (frames > room) {
        failure_ = "the sound recording " + path_.string() +
                   " reached the longest a WAV file can hold and stops there";
        frames = static_cast<std::size_t>(room);
    }
    mix_.resize(frames * kChannels);
    pcm_.resize(frames * kChannels);
    renderer_.Render(mix_.data(), frames);
    std::transform(mix_.begin(), mix_.end(), pcm_.begin(), ToPcm);
    // Little-endian samples, as the format wants; the machines we build for are.
    file_.write(reinterpret_cast<const char*>(pcm_.data()),
                static_cast<std::streamsize>(pcm_.size() * sizeof(std::int16_t)));
    if (!file_ && failure_.empty()) failure_ = "cannot write the sound recording " + path_.string();
    if (file_) framesRecorded_ += frames;
}

bool WavRecorderOutput::WriteHeader() {
    const auto dataBytes = static_cast<std::uint32_t>(framesRecorded_ * kBytesPerFrame);
    char header[kHeaderBytes];
    char* at = header;
    PutTag(at, "RIFF");
    PutU32(at, kHeaderBytes - 8 + dataBytes);
    PutTag(at, "WAVE");
    PutTag(at, "fmt ");
    PutU32(at, 16);
    PutU16(at, 1);  // integer PCM
    PutU16(at, kChannels);
    PutU32(at, kSampleRate);
    PutU32(at, kSampleRate * kBytesPerFrame);
    PutU16(at, kBytesPerFrame);
    PutU16(at, kBitsPerSample);
    PutTag(at, "data");
    PutU32(at, dataBytes);
    file_.seekp(0);
    file_.write(header, kHeaderBytes);
    file_.seekp(0, std::ios::end);
    return static_cast<bool>(file_);
}

bool WavRecorderOutput::Finish(std::string& error) {
    if (finished_) {
        error = "the sound recording " + path_.string() + " is already finished";
        return false;
    }
    finished_ = true;
    file_.clear();  // a failed sample write still leaves the header to be written
    const bool headerWritten = WriteHeader();
    file_.close();
    if (!headerWritten || file_.fail()) {
        error = "cannot write the sound recording " + path_.string();
        return false;
    }
    if (!failure_.empty()) {
        error = failure_;
        return false;
    }
    return true;
}

}  // namespace engine::audio
