#pragma once
// The step of reading a WAV that differs between builds: SDL's loader on the desktop, our own
// PCM reader in the browser.

#include <cstddef>
#include <memory>
#include <string>

#include "engine/audio.h"

namespace engine::audio::detail {

/// Decodes the WAV file in `bytes` (not empty, within the size limit) to the engine's format;
/// null with `error` saying why.
std::shared_ptr<const SoundData> DecodeWavBytes(const void* bytes, std::size_t size,
                                                std::string& error);

}  // namespace engine::audio::detail
