#pragma once
// The step of reading a WAV that differs between builds: SDL's loader on the desktop, our own
// PCM reader in the browser.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio.h"

namespace engine::audio::detail {

/// The unsigned little-endian number in the `count` bytes at `bytes` (a WAV's fields).
inline std::uint32_t LittleEndian(const unsigned char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

/// Decodes the WAV file in `bytes` (not empty, within the size limit) to the engine's format;
/// null with `error` saying why.
std::shared_ptr<const SoundData> DecodeWavBytes(const void* bytes, std::size_t size,
                                                std::string& error);

}  // namespace engine::audio::detail
