// The mixing half of every sound output: voices rendered into sample frames, wherever the
// frames go (SDL's audio thread, the browser's audio clock, a recording).

#include <algorithm>
#include <cmath>

#include "engine/audio_output.h"

namespace engine::audio {
namespace {

constexpr float kSampleScale = 1.f / 32768.f;
static_assert(kChannels == 2, "the mixing loop is written for stereo");
// Frames one pass of the mixing loop takes at most.
constexpr std::size_t kMaxRun = 16384;

// NaN and negative gains are silence; group boosts above 0 dB are allowed through.
float SafeGain(float gain) {
    return gain > 0.f ? gain : 0.f;
}

// Where the soft limit starts bending the mix: quieter samples pass untouched.
constexpr float kLimiterKnee = 0.8f;

// Voices that pile up (two whistles in the same frame, a death over the music) bend smoothly
// towards full scale instead of being cut flat there, which is heard as a crackle.
float SoftLimit(float sample) {
    const float size = std::fabs(sample);
    if (!(size > kLimiterKnee)) return sample;
    constexpr float room = 1.f - kLimiterKnee;
    const float bent = kLimiterKnee + room * std::tanh((size - kLimiterKnee) / room);
    return std::copysign(bent, sample);
}

}  // namespace

void VoiceRenderer::Submit(const std::vector<Voice>& voices, float realDeltaSeconds) {
    // What the audio thread handed back last time is freed here, on the main thread.
    staging_.clear();
    const double delta = realDeltaSeconds > 0.f ? realDeltaSeconds : 0.0;
    for (const Voice& voice : voices) {
        const std::shared_ptr<const SoundData>& sound = voice.clip ? voice.clip->Sound() : nullptr;
        if (!sound || sound->FrameCount() == 0) continue;
        // The game advanced the voice over the whole frame before handing it over; a voice the
        // renderer has not heard yet starts where the frame began, so no attack is skipped.
        const double start = std::max(0.0, voice.time - delta);
        Playing playing;
        playing.playId = voice.playId;
        playing.sound = sound;
        playing.frame = std::min(static_cast<std::size_t>(std::llround(start * kSampleRate)),
                                 sound->FrameCount() - 1);
        playing.gain = playing.targetGain = SafeGain(voice.gain);
        playing.loop = voice.loop;
        staging_.push_back(std::move(playing));
    }
    std::lock_guard lock(handoff_);
    pending_.swap(staging_);  // staging_ now holds what was handed back, or an unread submission
    hasPending_ = true;
}

void VoiceRenderer::TakeSubmission() {
    std::unique_lock lock(handoff_, std::try_to_lock);
    if (!lock.owns_lock() || !hasPending_) return;  // keep playing what we have
    for (Playing& next : pending_) {
        const auto current = std::find_if(active_.begin(), active_.end(), [&](const Playing& p) {
            return p.playId == next.playId;
        });
        if (current == active_.end()) continue;  // new: starts where the game says
        next.frame = current->frame;
        next.gain = current->gain;  // glide from where it is to the new gain
        next.ended = current->ended;
    }
    active_.swap(pending_);  // the old list goes back to the main thread to be freed
    hasPending_ = false;
}

std::size_t VoiceRenderer::MixVoice(Playing& voice, float* out, std::size_t frames) {
    const std::vector<std::int16_t>& samples = voice.sound->samples;
    const std::size_t length = voice.sound->FrameCount();
    const float step = (voice.targetGain - voice.gain) / static_cast<float>(frames);
    std::size_t mixed = 0;
    while (mixed < frames && !voice.ended) {
        if (voice.frame >= length) {
            if (!voice.loop) {
                voice.ended = true;
                break;
            }
            voice.frame = 0;
        }
        const std::size_t run = std::min(frames - mixed, length - voice.frame);
        const std::int16_t* in = samples.data() + voice.frame * kChannels;
        float* to = out + mixed * kChannels;
        const float start = (voice.gain + step * static_cast<float>(mixed)) * kSampleScale;
        const float slope = step * kSampleScale;
        // An int count and a gain worked out per frame, not carried: the loop vectorises.
        const int count = static_cast<int>(run);  // at most kMaxRun
        for (int i = 0; i < count; ++i) {
            const float gain = start + slope * static_cast<float>(i);
            to[2 * i] += static_cast<float>(in[2 * i]) * gain;
            to[2 * i + 1] += static_cast<float>(in[2 * i + 1]) * gain;
        }
        voice.frame += run;
        mixed += run;
    }
    voice.gain = voice.targetGain;
    return mixed;
}

void VoiceRenderer::Render(float* out, std::size_t frames) {
    if (frames == 0) return;
    TakeSubmission();
    std::fill(out, out + frames * kChannels, 0.f);
    std::size_t sounding = 0;
    for (Playing& voice : active_) {
        if (voice.ended) continue;
        std::size_t mixed = 0;
        // In pieces a frame counter of the mixing loop can hold, whatever size SDL asks for.
        for (std::size_t done = 0; done < frames; done += kMaxRun) {
            mixed += MixVoice(voice, out + done * kChannels, std::min(kMaxRun, frames - done));
        }
        if (mixed > 0) ++sounding;
    }
    for (std::size_t i = 0; i < frames * kChannels; ++i) out[i] = SoftLimit(out[i]);
    framesRendered_ += frames;
    voicesInLastRender_ = sounding;
}

}  // namespace engine::audio
