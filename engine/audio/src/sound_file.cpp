// Sound files: WAVs read and converted to the engine's one format (by SDL's loader on the
// desktop, by our own reader in the browser). The game's own sounds are 16-bit at the output
// rate, so they are copied, never resampled.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/log.h"
#include "wav_decode.h"

namespace engine::audio {
namespace {

// Bigger than any sound of ours: ten minutes of 48 kHz stereo float is 230 MB.
constexpr std::uintmax_t kMaxWavBytes = 256u << 20;

// What the length needs from a WAV's chunks.
struct WavHeader {
    std::uint32_t format = 0, channels = 0, rate = 0, blockAlign = 0;
    std::uint64_t dataBytes = 0;
    bool hasFormat = false, hasData = false;
};

// Walks the chunks up to the sound data; false with `error` for a damaged header.
bool ReadWavHeader(std::istream& in, std::uintmax_t fileSize, WavHeader& header,
                   std::string& error) {
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        error = "is not a WAV file (no RIFF WAVE header)";
        return false;
    }
    std::uint64_t at = sizeof riff;
    unsigned char chunk[8];
    while (!header.hasData && in.read(reinterpret_cast<char*>(chunk), sizeof chunk)) {
        const std::uint32_t size = detail::LittleEndian(chunk + 4, 4);
        at += sizeof chunk;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < sizeof fmt || !in.read(reinterpret_cast<char*>(fmt), sizeof fmt)) {
                error = "has a damaged format chunk";
                return false;
            }
            header.format = detail::LittleEndian(fmt, 2);
            header.channels = detail::LittleEndian(fmt + 2, 2);
            header.rate = detail::LittleEndian(fmt + 4, 4);
            header.blockAlign = detail::LittleEndian(fmt + 12, 2);
            header.hasFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A cut-off file holds what it holds.
            header.dataBytes = std::min<std::uint64_t>(size, fileSize > at ? fileSize - at : 0);
            header.hasData = true;
        }
        at += size + (size & 1);  // chunks are padded to an even size
        in.seekg(static_cast<std::streamoff>(at), std::ios::beg);
    }
    if (!header.hasFormat || !header.hasData) {
        error = header.hasFormat ? "has no sound data" : "has no format chunk";
        return false;
    }
    if (header.channels == 0 || header.rate == 0 || header.blockAlign == 0) {
        error = "has no usable format";
        return false;
    }
    return true;
}

}  // namespace

double ReadWavSeconds(const std::filesystem::path& path, std::string& error) {
    std::error_code status;
    if (!std::filesystem::is_regular_file(path, status)) {
        error = "does not exist";
        return -1.0;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, status);
    std::ifstream in(path, std::ios::binary);
    if (status || !in) {
        error = "cannot be read";
        return -1.0;
    }
    WavHeader header;
    if (!ReadWavHeader(in, size, header, error)) return -1.0;
    constexpr std::uint32_t kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;
    if (header.format != kPcm && header.format != kFloat && header.format != kExtensible) {
        // A compressed kind: its length needs its decoder.
        std::shared_ptr<const SoundData> sound = ReadWavFile(path, error);
        return sound ? sound->Seconds() : -1.0;
    }
    const double seconds = static_cast<double>(header.dataBytes / header.blockAlign) / header.rate;
    if (seconds > kMaxSoundSeconds) {
        error = "is " + std::to_string(static_cast<long long>(seconds)) +
                " s long, more than a sound may be";
        return -1.0;
    }
    return seconds;
}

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
    return detail::DecodeWavBytes(bytes, size, error);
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
    return file.sound ? file.sound->Seconds() : file.measuredSeconds;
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
