// WAV bytes decoded by SDL's loader and converted by its resampler: every layout SDL reads.

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "wav_decode.h"

namespace engine::audio {
namespace {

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

// 16-bit sound at the output rate: copied (a mono channel to both sides).
bool IsOutputRate(const SDL_AudioSpec& layout) {
    return layout.format == AUDIO_S16SYS && layout.freq == kSampleRate &&
           (layout.channels == 1 || layout.channels == kChannels);
}

std::shared_ptr<const SoundData> Copy(const SDL_AudioSpec& layout, const SdlBuffer& decoded) {
    const std::size_t count = decoded.size / sizeof(std::int16_t) / layout.channels;
    const auto* in = reinterpret_cast<const std::int16_t*>(decoded.bytes);
    auto sound = std::make_shared<SoundData>();
    if (layout.channels == kChannels) {
        sound->samples.assign(in, in + count * kChannels);
        return sound;
    }
    sound->samples.resize(count * kChannels);
    for (std::size_t i = 0; i < count; ++i) {
        sound->samples[2 * i] = in[i];
        sound->samples[2 * i + 1] = in[i];
    }
    return sound;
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
    if (IsOutputRate(layout)) return Copy(layout, decoded);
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

namespace detail {

std::shared_ptr<const SoundData> DecodeWavBytes(const void* bytes, std::size_t size,
                                                std::string& error) {
    return Decode(SDL_RWFromConstMem(bytes, static_cast<int>(size)), error);
}

}  // namespace detail
}  // namespace engine::audio
