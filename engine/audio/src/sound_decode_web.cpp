// WAV bytes in the browser, which has no SDL: our own PCM reader.

#include "wav_decode.h"

namespace engine::audio::detail {

std::shared_ptr<const SoundData> DecodeWavBytes(const void* bytes, std::size_t size,
                                                std::string& error) {
    return DecodePcmWav(bytes, size, error);
}

}  // namespace engine::audio::detail
