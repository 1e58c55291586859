// The real sound output in the browser: the game's mix scheduled on Web Audio, buffer after
// buffer, from the main thread.
//
// Chosen over the toolchain's built-in OpenAL: that one schedules buffers on Web Audio in the same
// way, behind a queue of its own and a timer; feeding Web Audio directly keeps one queue, whose
// lead we choose, and the renderer's float frames go in without a format conversion. An audio
// worklet would need a second script and a ring buffer shared with the page, for no gain
// without an audio thread to fill it.

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>

#include "engine/audio_output.h"
#include "engine/log.h"

namespace engine::audio {
namespace {

// A buffer of at least this many frames (about 43 ms): each buffer costs the page a buffer, a
// source node and its scheduling, far more than its samples, so a top-up covers two or three
// frames of the game rather than one.
constexpr std::size_t kMinTopUpFrames = 2048;
// At most this many frames in one top-up: the longest lead.
constexpr auto kMaxTopUpFrames =
    static_cast<std::size_t>(WebAudioDevice::kMostLeadSeconds * kSampleRate);

// The page's one output: a context, a gain node the sound plays into, the time the queue of
// buffers ends at, and the gesture listeners that resume it. 1 when made, 0 when the browser
// has none.
//
// Where the page may run an audio worklet with memory shared with it (cross-origin isolated,
// at our rate), the mix goes through a ring the worklet plays from instead: a buffer and a
// source node for each top-up cost the main thread tens of microseconds apiece, waiting on the
// audio thread's lock. Until the worklet's module is in, buffers carry on, and it starts where
// their queue ends.
// (JavaScript: kept out of the formatter)
// clang-format off
EM_JS(int, parkour_audio_open, (int rate), {
    var Context = typeof AudioContext != "undefined" ? AudioContext
                  : (typeof webkitAudioContext != "undefined" ? webkitAudioContext : null);
    if (!Context) return 0;
    var context;
    try {
        context = new Context({sampleRate: rate, latencyHint: "interactive"});
    } catch (e) {
        // Older browsers take no options: buffers at our rate are resampled on the way out.
        try {
            context = new Context();
        } catch (e2) {
            return 0;
        }
    }
    var audio = {context: context, gain: context.createGain(), end: 0, sources: []};
    audio.gain.connect(context.destination);
    // What the buffers still hold, or what the worklet's ring holds (after the moment it
    // starts at).
    audio.queuedSeconds = function() {
        var now = audio.context.currentTime;
        var queued = Math.max(0, audio.end - now);
        var feed = audio.feed;
        if (feed) {
            var frames = (Atomics.load(feed.counts, 0) - Atomics.load(feed.counts, 1)) | 0;
            queued = Math.max(queued, Math.max(0, feed.startsAt - now) +
                                          frames / audio.context.sampleRate);
        }
        return queued;
    };
    audio.resume = function() {
        if (audio.context.state != "running" && audio.context.state != "closed") {
            var resumed = audio.context.resume();
            if (resumed && resumed.catch) resumed.catch(function() {});
        }
    };
    audio.events = ["pointerdown", "pointerup", "touchend", "mousedown", "keydown"];
    audio.events.forEach(function(name) { window.addEventListener(name, audio.resume, true); });
    Module["parkourAudio"] = audio;
    audio.feed = null;
    // The worklet reads a ring the page writes: both need memory shared across threads, which
    // the page has only when it is cross-origin isolated (and a secure context).
    if (context.audioWorklet && typeof AudioWorkletNode != "undefined" &&
        typeof SharedArrayBuffer != "undefined" && self.crossOriginIsolated &&
        context.sampleRate == rate && typeof Blob != "undefined") {
        var capacity = 32768;  // frames, a power of two: about 0.68 s at 48 kHz
        var ring = new Float32Array(new SharedArrayBuffer(2 * capacity * 4));
        var counts = new Int32Array(new SharedArrayBuffer(8));  // frames written, frames read
        var processor = [
            "class ParkourFeed extends AudioWorkletProcessor {",
            "  constructor(options) { super(); var o = options.processorOptions;",
            "    this.ring = o.ring; this.counts = o.counts; this.capacity = o.capacity;",
            "    this.startAt = o.startAt; }",
            "  process(inputs, outputs) {",
            "    if (currentTime < this.startAt) return true;",
            "    var out = outputs[0], left = out[0], right = out[1] || out[0];",
            "    var mask = this.capacity - 1, read = Atomics.load(this.counts, 1);",
            "    var ready = (Atomics.load(this.counts, 0) - read) | 0;",
            "    var take = Math.min(left.length, ready);",
            "    for (var i = 0; i < take; i++) {",
            "      var at = (read + i) & mask;",
            "      left[i] = this.ring[at]; right[i] = this.ring[this.capacity + at]; }",
            "    Atomics.store(this.counts, 1, (read + take) | 0);",
            "    return true; } }",
            "registerProcessor('parkour-feed', ParkourFeed);"].join(" ");
        var url = URL.createObjectURL(new Blob([processor], {type: "text/javascript"}));
        context.audioWorklet.addModule(url).then(function() {
            if (Module["parkourAudio"] !== audio) return;  // closed meanwhile
            // Its first frames play once the buffers already queued have.
            var startsAt = Math.max(audio.end, context.currentTime);
            var node = new AudioWorkletNode(context, "parkour-feed", {
                numberOfInputs: 0, outputChannelCount: [2],
                processorOptions: {ring: ring, counts: counts, capacity: capacity,
                                   startAt: startsAt}});
            node.connect(audio.gain);
            audio.feed = {node: node, ring: ring, counts: counts, capacity: capacity,
                          startsAt: startsAt};
        }).catch(function() {}).finally(function() { URL.revokeObjectURL(url); });
    }
    return 1;
});
// clang-format on

// (JavaScript: kept out of the formatter)
// clang-format off
EM_JS(void, parkour_audio_close, (), {
    var audio = Module["parkourAudio"];
    if (!audio) return;
    audio.events.forEach(function(name) { window.removeEventListener(name, audio.resume, true); });
    if (audio.feed) audio.feed.node.disconnect();
    audio.sources.forEach(function(source) {
        try {
            source.stop();
        } catch (e) {
        }
    });
    audio.context.close();
    Module["parkourAudio"] = null;
});
// clang-format on

// (JavaScript: kept out of the formatter)
// clang-format off
EM_JS(void, parkour_audio_resume, (), {
    var audio = Module["parkourAudio"];
    if (audio) audio.resume();
});
// clang-format on

// (JavaScript: kept out of the formatter)
// clang-format off
EM_JS(int, parkour_audio_running, (), {
    var audio = Module["parkourAudio"];
    return audio && audio.context.state == "running" ? 1 : 0;
});
// clang-format on

// (JavaScript: kept out of the formatter)
// clang-format off
EM_JS(double, parkour_audio_queued, (), {
    var audio = Module["parkourAudio"];
    if (!audio) return 0;
    return audio.queuedSeconds();
});
// clang-format on

// The seconds queued, or -1 while the context plays nothing (suspended or closed): the frame's
// one question to the page when nothing needs topping up.
// (JavaScript: kept out of the formatter)
// clang-format off
EM_JS(double, parkour_audio_queued_if_running, (), {
    var audio = Module["parkourAudio"];
    if (!audio || audio.context.state != "running") return -1;
    return audio.queuedSeconds();
});
// clang-format on

// Queues `frames` stereo frames, the left channel's samples at `left`, the right's at `right`:
// to the worklet when it is in, else as a buffer right after what is queued (after the queue
// ran dry, a moment from now, so the start is not cut).
// (JavaScript: kept out of the formatter)
// clang-format off
EM_JS(void, parkour_audio_queue, (const float* left, const float* right, int frames, int rate), {
    var audio = Module["parkourAudio"];
    if (!audio) return;
    var feed = audio.feed;
    if (feed) {
        var written = Atomics.load(feed.counts, 0);
        var room = feed.capacity - ((written - Atomics.load(feed.counts, 1)) | 0);
        var count = Math.min(frames, room);
        var at = written & (feed.capacity - 1);
        var first = Math.min(count, feed.capacity - at);
        [left >> 2, right >> 2].forEach(function(from, channel) {
            var base = channel * feed.capacity;
            feed.ring.set(HEAPF32.subarray(from, from + first), base + at);
            if (count > first) feed.ring.set(HEAPF32.subarray(from + first, from + count), base);
        });
        Atomics.store(feed.counts, 0, (written + count) | 0);
        return;
    }
    var context = audio.context;
    var buffer = context.createBuffer(2, frames, rate);
    buffer.getChannelData(0).set(HEAPF32.subarray(left >> 2, (left >> 2) + frames));
    buffer.getChannelData(1).set(HEAPF32.subarray(right >> 2, (right >> 2) + frames));
    var source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(audio.gain);
    var start = Math.max(audio.end, context.currentTime + 0.02);
    source.start(start);
    audio.end = start + frames / rate;
    audio.sources.push(source);
    source.onended = function() {
        var index = audio.sources.indexOf(source);
        if (index >= 0) audio.sources.splice(index, 1);
    };
});
// clang-format on

bool g_deviceOpen = false;

}  // namespace

std::unique_ptr<WebAudioDevice> WebAudioDevice::Open() {
    if (g_deviceOpen) {
        Log::Error("Audio: the page already has a sound output");
        return nullptr;
    }
    if (!parkour_audio_open(kSampleRate)) {
        Log::Error("Audio: this browser has no Web Audio");
        return nullptr;
    }
    g_deviceOpen = true;
    Log::Message(parkour_audio_running()
                     ? "Audio: playing through Web Audio"
                     : "Audio: playing through Web Audio from the first touch, click or key");
    return std::unique_ptr<WebAudioDevice>(new WebAudioDevice());
}

WebAudioDevice::~WebAudioDevice() {
    parkour_audio_close();
    g_deviceOpen = false;
}

bool WebAudioDevice::Running() const {
    return parkour_audio_running() != 0;
}

double WebAudioDevice::QueuedSeconds() const {
    return parkour_audio_queued();
}

void WebAudioDevice::Mix(const std::vector<Voice>& voices, float realDeltaSeconds) {
    renderer_.Submit(voices, realDeltaSeconds);
    // A suspended context plays nothing; mixing for it would only run the sound on unheard.
    const double queued = parkour_audio_queued_if_running();
    if (queued < 0) return;
    // Slow frames would drain a short queue before the next one tops it up.
    const double delta = realDeltaSeconds > 0.f ? realDeltaSeconds : 0.0;  // NaN is none
    const double lead = std::clamp(2.0 * delta, kLeadSeconds, kMostLeadSeconds);
    const double missing = lead - queued;
    if (missing <= 0) return;
    // At least a whole top-up, as long as the queue stays within the longest lead.
    const auto room =
        static_cast<std::size_t>(std::max(0.0, (kMostLeadSeconds - queued) * kSampleRate));
    const std::size_t frames = std::min(
        {std::max(static_cast<std::size_t>(std::ceil(missing * kSampleRate)), kMinTopUpFrames),
         std::max(room, std::size_t{1}), kMaxTopUpFrames});
    mix_.resize(frames * kChannels);
    renderer_.Render(mix_.data(), frames);
    // Web Audio keeps each channel apart: split here, where it is a plain loop.
    planar_.resize(frames * kChannels);
    for (std::size_t i = 0; i < frames; ++i) {
        planar_[i] = mix_[i * kChannels];
        planar_[frames + i] = mix_[i * kChannels + 1];
    }
    parkour_audio_queue(planar_.data(), planar_.data() + frames, static_cast<int>(frames),
                        kSampleRate);
}

void ResumeWebAudio() {
    parkour_audio_resume();
}

std::unique_ptr<AudioDevice> MakeAudioDevice(AudioOutput output) {
    if (output != AudioOutput::Null) {
        if (auto device = WebAudioDevice::Open()) return device;
        Log::Warning("Audio: no sound output; the game plays on silently");
    }
    return std::make_unique<NullAudioDevice>();
}

}  // namespace engine::audio
