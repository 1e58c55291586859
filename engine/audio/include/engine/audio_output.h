#pragma once
/// The real sound output: a renderer that mixes the playing voices into sample frames on the
/// audio thread, the SDL device that feeds it to the speakers (the browser's Web Audio in the
/// web build), and the factory the app picks its device with. Tests and the simulator keep the
/// null device.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio.h"

namespace engine::audio {

/// Mixes voices into interleaved float frames (kSampleRate, kChannels). The main thread hands
/// over each frame's voices with `Submit`; the audio thread calls `Render`, which keeps its own
/// playback position per voice (a new or resumed voice starts where the game says it is), so
/// the sound runs on smoothly between game frames. The handoff is a swap under a lock the audio
/// thread only tries: it never waits, allocates or frees there.
class VoiceRenderer {
public:
    VoiceRenderer() = default;
    VoiceRenderer(const VoiceRenderer&) = delete;
    VoiceRenderer& operator=(const VoiceRenderer&) = delete;

    /// Main thread: the voices of this frame, `realDeltaSeconds` after the last. Voices without
    /// decoded sound (silent clips) are passed over.
    void Submit(const std::vector<Voice>& voices, float realDeltaSeconds);
    /// Audio thread: writes `frames` frames into `out` (kChannels floats each), clamped to
    /// -1..1; silence when nothing plays.
    void Render(float* out, std::size_t frames);

    /// Frames rendered so far (any thread).
    std::uint64_t FramesRendered() const { return framesRendered_.load(); }
    /// Voices that were sounding in the last rendered buffer (any thread).
    std::size_t VoicesInLastRender() const { return voicesInLastRender_.load(); }

private:
    struct Playing {
        std::uint64_t playId = 0;
        std::shared_ptr<const SoundData> sound;
        std::size_t frame = 0;   // next frame to play
        float gain = 0.f;        // where the last buffer ended
        float targetGain = 0.f;  // where this buffer ends: gains glide, so changes do not click
        bool loop = false;
        bool ended = false;  // a one-shot that ran out before the game noticed
    };

    /// Audio thread: takes the latest submission, when there is one and the lock is free.
    void TakeSubmission();
    /// Audio thread: adds one voice into `out`; the number of frames it sounded.
    static std::size_t MixVoice(Playing& voice, float* out, std::size_t frames);

    std::vector<Playing> staging_;  // main thread only
    std::mutex handoff_;
    std::vector<Playing> pending_;  // under handoff_
    bool hasPending_ = false;       // under handoff_
    std::vector<Playing> active_;   // audio thread only
    std::atomic<std::uint64_t> framesRendered_{0};
    std::atomic<std::size_t> voicesInLastRender_{0};
};

#if !defined(__EMSCRIPTEN__)
/// Plays the game's sound through SDL's default output device. The device is opened for
/// kSampleRate, kChannels, 32-bit float; SDL converts to whatever the hardware wants.
class SdlAudioDevice : public AudioDevice {
public:
    /// Opens and starts the default output (initialising SDL's audio), or null with the reason
    /// logged. `bufferFrames` is the callback's size, a power of two: smaller answers faster,
    /// larger is safer against gaps. Headless, set SDL_AUDIODRIVER=dummy.
    static std::unique_ptr<SdlAudioDevice> Open(int bufferFrames = 1024);
    /// Stops the audio thread and closes the device.
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    /// Hands this frame's voices to the audio thread.
    void Mix(const std::vector<Voice>& voices, float realDeltaSeconds) override;

    /// The SDL audio driver in use ("pulseaudio", "alsa", "dummy").
    const std::string& DriverName() const { return driver_; }
    /// The mixing half, for what it has rendered.
    const VoiceRenderer& Renderer() const { return renderer_; }

private:
    SdlAudioDevice() = default;
    static void Callback(void* self, std::uint8_t* stream, int bytes);

    VoiceRenderer renderer_;
    std::uint32_t device_ = 0;
    std::string driver_;
};
#else
/// Plays the game's sound through the browser's Web Audio. The mix is made on the main thread:
/// each frame, after the game hands over its voices, the renderer mixes what keeps about a
/// tenth of a second queued ahead of the browser's audio clock (two frames' worth when frames
/// are slower, up to kMostLeadSeconds), at least a top-up of about 43 ms at a time. Where the
/// page is cross-origin isolated an audio worklet plays it from a ring shared with the page;
/// elsewhere each top-up is scheduled as one buffer right after the last.
/// A frame that comes later still (a hidden page, a long load) lets the queue run dry, and the
/// sound goes on from where it was.
///
/// Browsers start a page's audio only on a user gesture: the device resumes it by itself on
/// the first touch, click or key, and the platform may call `ResumeWebAudio` from its own
/// handlers too. Until then nothing is mixed, and sounds start where the game says they are.
class WebAudioDevice : public AudioDevice {
public:
    /// Seconds of sound kept queued ahead of the browser's audio clock at a good frame rate.
    static constexpr double kLeadSeconds = 0.1;
    /// The most kept queued when frames come slowly.
    static constexpr double kMostLeadSeconds = 0.3;

    /// Makes the page's audio context, or null with the reason logged (a browser without Web
    /// Audio). One device at a time: the page has one output.
    static std::unique_ptr<WebAudioDevice> Open();
    /// Stops what is queued and closes the context.
    ~WebAudioDevice() override;
    WebAudioDevice(const WebAudioDevice&) = delete;
    WebAudioDevice& operator=(const WebAudioDevice&) = delete;

    /// Hands this frame's voices over and tops up the queue.
    void Mix(const std::vector<Voice>& voices, float realDeltaSeconds) override;

    /// True once the browser lets the page play (after a gesture, or where autoplay is allowed).
    bool Running() const;
    /// Seconds of sound queued ahead of the browser's audio clock.
    double QueuedSeconds() const;
    /// The mixing half, for what it has rendered.
    const VoiceRenderer& Renderer() const { return renderer_; }

private:
    WebAudioDevice() = default;

    VoiceRenderer renderer_;
    std::vector<float> mix_;     // one top-up's frames, kept to spare a buffer per frame
    std::vector<float> planar_;  // the same, left channel then right, as Web Audio takes them
};

/// Resumes the page's audio if it waits for a gesture. Call it from the handlers of pointer
/// presses and releases, touch ends and keys: browsers let audio start inside those (for a
/// touch, Chrome counts its end, not its start). Harmless at any other time or without a device.
void ResumeWebAudio();
#endif

/// Which sound output to use.
enum class AudioOutput {
    /// Nothing is heard (tests, the simulator, headless runs).
    Null,
    /// SDL's default output device (desktop).
    Sdl,
    /// The browser's Web Audio (web build).
    Web,
};

/// A device for `output`. When the device cannot be opened the reason is logged and a null
/// device is returned instead, so the game runs on without sound. Each build has one real
/// output: asked for the other one's, it gives its own (the game asks for SDL's on every
/// build). Give the result to `AudioSystem::SetDevice`.
std::unique_ptr<AudioDevice> MakeAudioDevice(AudioOutput output);

}  // namespace engine::audio
