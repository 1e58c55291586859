// The web build's sound until the browser's output is wired in: no device (the audio system
// falls back on its null one), and the game's own WAVs (16-bit at the output rate) read
// without SDL, so clips have their sounds and lengths as on the desktop.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/audio.h"
#include "engine/audio_output.h"

namespace engine::audio {
namespace {

std::uint32_t Le(const unsigned char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

// Where a WAV's format and sound data lie, from its chunks.
struct WavLayout {
    std::uint32_t format = 0, channels = 0, rate = 0, blockAlign = 0, bits = 0;
    const unsigned char* data = nullptr;
    std::size_t dataBytes = 0;
};

bool ReadLayout(const unsigned char* bytes, std::size_t size, WavLayout& layout,
                std::string& error) {
    if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        error = "is not a WAV file (no RIFF WAVE header)";
        return false;
    }
    for (std::size_t at = 12; at + 8 <= size;) {
        const std::uint32_t chunk = Le(bytes + at + 4, 4);
        const std::size_t body = at + 8;
        const std::size_t available = std::min<std::size_t>(chunk, size - body);
        if (std::memcmp(bytes + at, "fmt ", 4) == 0 && available >= 16) {
            layout.format = Le(bytes + body, 2);
            layout.channels = Le(bytes + body + 2, 2);
            layout.rate = Le(bytes + body + 4, 4);
            layout.blockAlign = Le(bytes + body + 12, 2);
            layout.bits = Le(bytes + body + 14, 2);
        } else if (std::memcmp(bytes + at, "data", 4) == 0) {
            layout.data = bytes + body;
            layout.dataBytes = available;
            break;
        }
        at = body + chunk + (chunk & 1);  // chunks are padded to an even size
    }
    if (!layout.data || layout.channels == 0 || layout.rate == 0 || layout.blockAlign == 0) {
        error = "has no usable format or sound data";
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<AudioDevice> MakeAudioDevice(AudioOutput) {
    return nullptr;
}

// The game's own sounds are 16-bit PCM at the output rate: those are copied (mono to both
// sides); other kinds wait for the browser's decoder.
std::shared_ptr<const SoundData> DecodeWav(const void* bytes, std::size_t size,
                                           std::string& error) {
    WavLayout layout;
    if (!ReadLayout(static_cast<const unsigned char*>(bytes), size, layout, error)) return nullptr;
    constexpr std::uint32_t kPcm = 1;
    if (layout.format != kPcm || layout.bits != 16 || layout.rate != kSampleRate ||
        layout.channels > kChannels) {
        error = "is not 16-bit PCM at " + std::to_string(kSampleRate) +
                " Hz, which is all this build reads";
        return nullptr;
    }
    const std::size_t frames = layout.dataBytes / layout.blockAlign;
    auto sound = std::make_shared<SoundData>();
    sound->samples.resize(frames * kChannels);
    for (std::size_t i = 0; i < frames; ++i) {
        for (std::size_t c = 0; c < kChannels; ++c) {
            const std::size_t from = layout.channels == 1 ? 0 : c;
            const unsigned char* sample = layout.data + i * layout.blockAlign + from * 2;
            sound->samples[i * kChannels + c] = static_cast<std::int16_t>(Le(sample, 2));
        }
    }
    return sound;
}

std::shared_ptr<const SoundData> ReadWavFile(const std::filesystem::path& path,
                                             std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be read";
        return nullptr;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    return DecodeWav(bytes.data(), bytes.size(), error);
}

double ReadWavSeconds(const std::filesystem::path& path, std::string& error) {
    std::shared_ptr<const SoundData> sound = ReadWavFile(path, error);
    return sound ? sound->Seconds() : -1.0;
}

double AudioClip::Length() const {
    if (file.path.empty()) return length;
    return file.sound ? file.sound->Seconds() : file.measuredSeconds;
}

}  // namespace engine::audio
