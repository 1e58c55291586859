// Our own WAV reader, for builds without SDL (the browser): uncompressed PCM and float, mono or
// stereo, any rate. The game's sounds are 16-bit at the output rate and are copied sample for
// sample; other rates are resampled linearly, which is plenty for a stray file.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "engine/audio.h"
#include "wav_decode.h"

namespace engine::audio {
namespace {

constexpr std::uint32_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;

// What ReadLayout finds. data points into the caller's bytes and owns nothing, so those bytes must
// outlive the decoding; while it is null, no sound data has been found.
struct Layout {
    std::uint32_t format = 0, channels = 0, rate = 0, bits = 0;
    const unsigned char* data = nullptr;
    std::size_t dataBytes = 0;
};

// Walks the chunks to the format and the sound data; "" when both were found and are sane.
std::string ReadLayout(const unsigned char* bytes, std::size_t size, Layout& layout) {
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return "is not a WAV file (no RIFF WAVE header)";
    bool hasFormat = false;
    std::size_t at = 12;
    while (layout.data == nullptr && size - at >= 8) {
        const std::uint32_t chunkSize = detail::LittleEndian(bytes + at + 4, 4);
        const unsigned char* body = bytes + at + 8;
        const std::size_t room = size - at - 8;
        if (std::memcmp(bytes + at, "fmt ", 4) == 0) {
            // Both the declared size and the bytes really left must cover the 16 that are read
            // below.
            if (chunkSize < 16 || room < 16) return "has a damaged format chunk";
            layout.format = detail::LittleEndian(body, 2);
            layout.channels = detail::LittleEndian(body + 2, 2);
            layout.rate = detail::LittleEndian(body + 4, 4);
            layout.bits = detail::LittleEndian(body + 14, 2);
            // The extensible kind names its real one in the first bytes of its sub-format.
            if (layout.format == kExtensible && chunkSize >= 26 && room >= 26)
                layout.format = detail::LittleEndian(body + 24, 2);
            hasFormat = true;
        } else if (std::memcmp(bytes + at, "data", 4) == 0) {
            // Setting data ends the walk, so a format chunk placed after the sound data is not
            // seen and the file is refused.
            layout.data = body;
            layout.dataBytes =
                std::min<std::size_t>(chunkSize, room);  // a cut-off file holds what it holds
        }
        if (chunkSize > room) break;
        at += 8 + chunkSize + (chunkSize & 1);  // chunks are padded to an even size
    }
    if (!hasFormat) return "has no format chunk";
    if (layout.data == nullptr) return "has no sound data";
    // An extensible chunk too short to name its real format still carries kExtensible and is
    // refused here as well.
    if (layout.format != kPcm && layout.format != kFloat)
        return "is of a compressed kind (format " + std::to_string(layout.format) +
               ") this reader does not decode; save it as PCM";
    // SampleAt relies on this pairing: 64 bits can only be float, while 32 may be either and is
    // told apart by format.
    const bool bitsOk = layout.format == kFloat ? (layout.bits == 32 || layout.bits == 64)
                                                : (layout.bits == 8 || layout.bits == 16 ||
                                                   layout.bits == 24 || layout.bits == 32);
    // The divisions by rate and by frame size in DecodePcmWav depend on these being nonzero.
    if (layout.rate == 0 || layout.channels == 0 || !bitsOk) return "has no usable format";
    if (layout.channels > 2)
        return "has " + std::to_string(layout.channels) +
               " channels; only mono and stereo are read";
    return {};
}

// One sample as a float in -1..1.
float SampleAt(const Layout& layout, const unsigned char* at) {
    switch (layout.bits) {
        case 8:
            // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1 and 255 gives
            // 127/128.
            return (static_cast<float>(at[0]) - 128.f) / 128.f;
        case 16:
            return static_cast<float>(static_cast<std::int16_t>(detail::LittleEndian(at, 2))) /
                   32768.f;
        case 24:
            // The shift puts the 24-bit sign bit on top of the 32-bit integer, so negatives come
            // out right: 0x800000 becomes 0x80000000, which is -1.
            return static_cast<float>(static_cast<std::int32_t>(detail::LittleEndian(at, 3) << 8)) /
                   2147483648.f;
        case 32:
            if (layout.format == kFloat) {
                float value;
                // Copied rather than read through a cast pointer, since a sample may sit at any
                // alignment. Infinities and NaN become silence.
                std::memcpy(&value, at, sizeof value);
                return std::isfinite(value) ? value : 0.f;
            }
            return static_cast<float>(static_cast<std::int32_t>(detail::LittleEndian(at, 4))) /
                   2147483648.f;
        default: {
            double value;
            std::memcpy(&value, at, sizeof value);
            return std::isfinite(value) ? static_cast<float>(value) : 0.f;
        }
    }
}

// The upper bound is one step below 1 because 1.0 would scale to 32768, which an int16 cannot
// hold; it becomes 32767. Float files may go past full scale and are cut here.
std::int16_t ToPcm16(float sample) {
    return static_cast<std::int16_t>(
        std::lround(std::clamp(sample, -1.f, 32767.f / 32768.f) * 32768.f));
}

}  // namespace

// On failure returns null with error set to a phrase such as "is empty", which callers put after
// the file's name; on success error is left empty.
std::shared_ptr<const SoundData> DecodePcmWav(const void* bytes, std::size_t size,
                                              std::string& error) {
    if (!bytes || size == 0) {
        error = "is empty";
        return nullptr;
    }
    Layout layout;
    error = ReadLayout(static_cast<const unsigned char*>(bytes), size, layout);
    if (!error.empty()) return nullptr;
    const std::size_t bytesPerFrame = layout.bits / 8 * layout.channels;
    // Whole frames only: 1002 bytes of 16-bit stereo, at 4 bytes a frame, give 250 frames and the
    // last 2 bytes are dropped.
    const std::size_t inFrames = layout.dataBytes / bytesPerFrame;
    const double seconds = static_cast<double>(inFrames) / layout.rate;
    // Checked before any samples are allocated, so an overlong sound costs no memory.
    if (seconds > kMaxSoundSeconds) {
        error = "is " + std::to_string(static_cast<long long>(seconds)) +
                " s long, more than a sound may be";
        return nullptr;
    }
    auto sound = std::make_shared<SoundData>();
    // Reads one side of one input frame as a float. In 16-bit stereo, the right side of frame 10
    // starts at byte 10 * 4 + 2 = 42.
    const auto channel = [&](std::size_t frame, std::uint32_t side) {
        const std::uint32_t from = layout.channels == 1 ? 0 : side;  // mono to both sides
        return SampleAt(layout, layout.data + frame * bytesPerFrame + from * layout.bits / 8);
    };
    // 16 bits implies PCM, as ReadLayout accepts float only at 32 or 64. Other depths at the
    // output rate take the loop below with a step of 1, which changes only the depth.
    if (layout.rate == static_cast<std::uint32_t>(kSampleRate) && layout.bits == 16) {
        // The game's own sounds: copied exactly.
        sound->samples.resize(inFrames * kChannels);
        for (std::size_t i = 0; i < inFrames; ++i) {
            for (std::uint32_t side = 0; side < kChannels; ++side) {
                const std::uint32_t from = layout.channels == 1 ? 0 : side;
                sound->samples[i * kChannels + side] = static_cast<std::int16_t>(
                    detail::LittleEndian(layout.data + i * bytesPerFrame + from * 2, 2));
            }
        }
        return sound;
    }
    // Keeps the duration: 100 frames at half the output rate become 200. With no input frames this
    // is 0, so the loop below, which uses inFrames - 1, never runs.
    const auto outFrames = static_cast<std::size_t>(
        std::llround(static_cast<double>(inFrames) * kSampleRate / layout.rate));
    sound->samples.resize(outFrames * kChannels);
    const double step = static_cast<double>(layout.rate) / kSampleRate;
    for (std::size_t i = 0; i < outFrames; ++i) {
        // Worked out from i each time rather than summed, so rounding errors do not build up over
        // a long sound.
        const double position = static_cast<double>(i) * step;
        const auto before = std::min(static_cast<std::size_t>(position), inFrames - 1);
        // Past the last input frame both neighbours are that frame, so its value is held. At a
        // step of 0.5 over 100 frames, output 3 lies halfway between inputs 1 and 2, and output
        // 199 at position 99.5 uses input 99 twice.
        const std::size_t after = std::min(before + 1, inFrames - 1);
        const auto weight = static_cast<float>(position - static_cast<double>(before));
        for (std::uint32_t side = 0; side < kChannels; ++side) {
            const float a = channel(before, side);
            const float b = channel(after, side);
            sound->samples[i * kChannels + side] = ToPcm16(a + (b - a) * weight);
        }
    }
    return sound;
}

}  // namespace engine::audio
