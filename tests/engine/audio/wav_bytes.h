#pragma once
// WAV files written in memory for the audio tests, and a folder of files of their own.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_folder.h"

namespace engine::audio::testing {

/// The bytes of a WAV file: a "fmt " chunk for `tag` (1 PCM, 3 float), then `data`.
inline std::string WavBytes(int rate, int channels, int bits, const std::string& data,
                            int tag = 1) {
    std::string out;
    auto put = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    const int block = channels * bits / 8;
    out += "RIFF";
    put(static_cast<std::uint32_t>(36 + data.size()), 4);
    out += "WAVEfmt ";
    put(16, 4);
    put(static_cast<std::uint32_t>(tag), 2);
    put(static_cast<std::uint32_t>(channels), 2);
    put(static_cast<std::uint32_t>(rate), 4);
    put(static_cast<std::uint32_t>(rate * block), 4);
    put(static_cast<std::uint32_t>(block), 2);
    put(static_cast<std::uint32_t>(bits), 2);
    out += "data";
    put(static_cast<std::uint32_t>(data.size()), 4);
    return out + data;
}

/// `frames` frames of signed 16-bit samples, every channel at `value`.
inline std::string Pcm16(std::size_t frames, int channels, std::int16_t value) {
    std::string data;
    for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels); ++i) {
        data.push_back(static_cast<char>(value & 0xff));
        data.push_back(static_cast<char>((value >> 8) & 0xff));
    }
    return data;
}

/// A 16-bit mono WAV of `seconds` at `rate`, every sample at `value`.
inline std::string ToneWav(double seconds, int rate = 48000, std::int16_t value = 8000) {
    return WavBytes(rate, 1, 16, Pcm16(static_cast<std::size_t>(seconds * rate), 1, value));
}

/// A folder of its own in the running case's folder, removed afterwards unless the case failed.
class TempFolder {
public:
    TempFolder() {
        static int made = 0;
        root_ = parkour::test::CaseFolder() / ("audio-" + std::to_string(++made));
        std::filesystem::create_directories(root_);
    }
    ~TempFolder() {
        std::error_code error;
        if (!::testing::Test::HasFailure()) std::filesystem::remove_all(root_, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    /// Writes `bytes` to `<root>/<relative>`, making folders as needed; returns the path.
    std::filesystem::path Write(const std::string& relative, const std::string& bytes) const {
        const std::filesystem::path file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

private:
    std::filesystem::path root_;
};

}  // namespace engine::audio::testing
