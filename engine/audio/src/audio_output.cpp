// The real sound output: voices mixed on SDL's audio thread.

#include "engine/audio_output.h"

#include <SDL.h>

#include <algorithm>

#include "engine/log.h"

namespace engine::audio {

// ---- SdlAudioDevice --------------------------------------------------------------------

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(int bufferFrames) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Error(std::string("Audio: SDL audio cannot start (") + SDL_GetError() +
                   "); headless, set SDL_AUDIODRIVER=dummy");
        return nullptr;
    }
    // Made before the device is opened because the callback needs its address. If opening fails,
    // the destructor sees device_ == 0 and returns early, so the subsystem is released once, by
    // the failure branch.
    std::unique_ptr<SdlAudioDevice> device(new SdlAudioDevice());
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = kChannels;
    // The bounds also keep the cast to Uint16 from wrapping: a request for 100000 frames becomes
    // 8192.
    wanted.samples = static_cast<Uint16>(std::clamp(bufferFrames, 64, 8192));
    wanted.callback = &SdlAudioDevice::Callback;
    wanted.userdata = device.get();
    SDL_AudioSpec obtained{};
    // No allowed changes: SDL converts our format to the hardware's, so the mix stays ours.
    device->device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device->device_ == 0) {
        Log::Error(std::string("Audio: the output device cannot be opened (") + SDL_GetError() +
                   ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    device->driver_ = driver ? driver : "";
    // SDL opens a device paused; the callback starts pulling sound only from here, once the object
    // is filled in.
    SDL_PauseAudioDevice(device->device_, 0);
    Log::Message("Audio: playing through SDL (" + device->driver_ + ")");
    return device;
}

SdlAudioDevice::~SdlAudioDevice() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);  // waits for the callback: the renderer is no longer read
    // Balances the SDL_InitSubSystem in Open, and comes after the close because the device belongs
    // to the subsystem.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Mix(const std::vector<Voice>& voices, float realDeltaSeconds) {
    // Nothing is mixed here: the voices are only handed over, and Callback renders them when SDL
    // next asks for sound.
    renderer_.Submit(voices, realDeltaSeconds);
}

void SdlAudioDevice::Callback(void* self, std::uint8_t* stream, int bytes) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    // SDL counts bytes, the renderer counts frames: 4096 bytes of stereo float are 512 frames.
    const auto frames = static_cast<std::size_t>(bytes) / (sizeof(float) * kChannels);
    device->renderer_.Render(reinterpret_cast<float*>(stream), frames);
}

// ---- Choosing a device -----------------------------------------------------------------

std::unique_ptr<AudioDevice> MakeAudioDevice(AudioOutput output) {
    // Any other output tries SDL first and falls back to the null device, so callers get a device
    // either way.
    if (output != AudioOutput::Null) {
        if (auto device = SdlAudioDevice::Open()) return device;
        Log::Warning("Audio: no sound output; the game plays on silently");
    }
    return std::make_unique<NullAudioDevice>();
}

}  // namespace engine::audio
