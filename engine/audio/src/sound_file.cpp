// Sound files: WAVs read with SDL's loader and converted to the engine's one format.

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/log.h"

namespace engine::audio {
namespace {

// Bigger than any sound of ours: ten minutes of 48 kHz stereo float is 230 MB.
constexpr std::uintmax_t kMaxWavBytes = 256u << 20;
// Silence fed after a sound so the resampler lets go of its end (it holds back a few hundred).
constexpr int kFlushFrames = 4096;

// SDL owns the buffer it decodes into; this frees it however the function returns.
struct SdlBuffer {
    Uint8* bytes = nullptr;
    Uint32 size = 0;
    ~SdlBuffer() { SDL_FreeWAV(bytes); }
};

struct StreamDeleter {
    void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};

std::string SdlError() {
    const char* error = SDL_GetError();
    return error && *error ? error : "unknown SDL error";
}

// Converts SDL's decoded WAV to kSampleRate, kChannels, signed 16-bit.
std::shared_ptr<const SoundData> Convert(const SDL_AudioSpec& layout, const SdlBuffer& decoded,
                                         std::string& error) {
    const int bytesPerFrame = SDL_AUDIO_BITSIZE(layout.format) / 8 * layout.channels;
    if (layout.freq <= 0 || layout.channels == 0 || bytesPerFrame <= 0) {
        error = "has no usable format";
        return nullptr;
    }
    const double seconds = static_cast<double>(decoded.size / bytesPerFrame) / layout.freq;
    if (seconds > kMaxSoundSeconds) {
        error = "is " + std::to_string(static_cast<long long>(seconds)) +
                " s long, more than a sound may be";
        return nullptr;
    }
    std::unique_ptr<SDL_AudioStream, StreamDeleter> stream(SDL_NewAudioStream(
        layout.format, layout.channels, layout.freq, AUDIO_S16SYS, kChannels, kSampleRate));
    if (!stream) {
        error = "cannot be converted (" + SdlError() + ")";
        return nullptr;
    }
    // The resampler holds back the last few hundred input frames even when flushed: feed
    // silence after the sound to push them out, then cut the result to the sound's length.
    const std::size_t inputFrames = decoded.size / static_cast<Uint32>(bytesPerFrame);
    const auto frames = static_cast<std::size_t>(
        std::llround(static_cast<double>(inputFrames) * kSampleRate / layout.freq));
    const std::vector<Uint8> padding(static_cast<std::size_t>(kFlushFrames * bytesPerFrame),
                                     layout.format == AUDIO_U8 ? 0x80 : 0);
    if (SDL_AudioStreamPut(stream.get(), decoded.bytes, static_cast<int>(decoded.size)) != 0 ||
        SDL_AudioStreamPut(stream.get(), padding.data(), static_cast<int>(padding.size())) != 0 ||
        SDL_AudioStreamFlush(stream.get()) != 0) {
        error = "cannot be converted (" + SdlError() + ")";
        return nullptr;
    }
    auto sound = std::make_shared<SoundData>();
    const int available = SDL_AudioStreamAvailable(stream.get());
    sound->samples.resize(static_cast<std::size_t>(available) / sizeof(std::int16_t));
    const int got = SDL_AudioStreamGet(stream.get(), sound->samples.data(), available);
    if (got < 0) {
        error = "cannot be converted (" + SdlError() + ")";
        return nullptr;
    }
    const std::size_t gotFrames = static_cast<std::size_t>(got) / sizeof(std::int16_t) / kChannels;
    sound->samples.resize(std::min(frames, gotFrames) * kChannels);  // whole frames only
    return sound;
}

std::shared_ptr<const SoundData> Decode(SDL_RWops* source, std::string& error) {
    if (!source) {
        error = "cannot be opened (" + SdlError() + ")";
        return nullptr;
    }
    SDL_AudioSpec layout{};
    SdlBuffer decoded;
    // freesrc = 1: SDL closes the source whether or not the load succeeds.
    if (!SDL_LoadWAV_RW(source, 1, &layout, &decoded.bytes, &decoded.size)) {
        error = "is not a WAV file SDL can read (" + SdlError() + ")";
        return nullptr;
    }
    return Convert(layout, decoded, error);
}

}  // namespace

std::shared_ptr<const SoundData> DecodeWav(const void* bytes, std::size_t size,
                                           std::string& error) {
    if (!bytes || size == 0) {
        error = "is empty";
        return nullptr;
    }
    if (size > kMaxWavBytes || size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = "is " + std::to_string(size) + " bytes, more than a sound file may hold";
        return nullptr;
    }
    return Decode(SDL_RWFromConstMem(bytes, static_cast<int>(size)), error);
}

std::shared_ptr<const SoundData> ReadWavFile(const std::filesystem::path& path,
                                             std::string& error) {
    std::error_code status;
    if (!std::filesystem::is_regular_file(path, status)) {
        error = "does not exist";
        return nullptr;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, status);
    if (status) {
        error = "cannot be read (" + status.message() + ")";
        return nullptr;
    }
    if (size > kMaxWavBytes) {
        error = "is " + std::to_string(size) + " bytes, more than a sound file may hold";
        return nullptr;
    }
    // Read here rather than by SDL's file opener: the path stays ours (any characters), and
    // the error says which step failed.
    std::vector<char> bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        error = "cannot be read";
        return nullptr;
    }
    return DecodeWav(bytes.data(), bytes.size(), error);
}

double AudioClip::Length() const {
    if (file.path.empty()) return length;
    return file.sound ? file.sound->Seconds() : 0.0;
}

std::shared_ptr<AudioClip> AudioClip::FromWavFile(const std::filesystem::path& path) {
    auto clip = std::make_shared<AudioClip>();
    clip->file.path = path.generic_string();
    std::string error;
    clip->file.sound = ReadWavFile(path, error);
    if (!clip->file.sound) {
        Log::Error("Sound file '" + clip->file.path + "' " + error + "; the clip is empty");
    }
    return clip;
}

}  // namespace engine::audio
