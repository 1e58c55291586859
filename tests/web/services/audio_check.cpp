// The web build's sound output in headless Chromium (started with autoplay allowed, so the
// context runs without a gesture): a shipped WAV decodes through the reader the web build uses,
// the device keeps about its lead queued while frames come, what plays is the game's mix (heard
// through an analyser on the output), and a second device waits for the first to close.
// Prints and posts "PASS audio" or the failures.

#include <emscripten/emscripten.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

#include "check_report.h"
#include "engine/audio.h"
#include "engine/audio_output.h"

namespace {

using engine::audio::AudioClip;
using engine::audio::Voice;
using engine::audio::WebAudioDevice;
using parkour::webcheck::Check;
using parkour::webcheck::Report;

// An analyser on the device's output; the loudest sample of its last window.
// (JavaScript: kept out of the formatter)
// clang-format off
EM_JS(void, parkour_check_tap, (), {
    var audio = Module["parkourAudio"];
    audio.analyser = audio.context.createAnalyser();
    audio.analyser.fftSize = 2048;
    audio.gain.connect(audio.analyser);
});
// clang-format on

// (JavaScript: kept out of the formatter)
// clang-format off
EM_JS(double, parkour_check_peak, (), {
    var analyser = Module["parkourAudio"].analyser;
    var samples = new Float32Array(analyser.fftSize);
    analyser.getFloatTimeDomainData(samples);
    var peak = 0;
    for (var i = 0; i < samples.length; i++) peak = Math.max(peak, Math.abs(samples[i]));
    return peak;
});
// clang-format on

// 1 when the page may share memory with an audio worklet (cross-origin isolated).
// (JavaScript: kept out of the formatter)
// clang-format off
EM_JS(int, parkour_check_isolated, (), {
    return self.crossOriginIsolated ? 1 : 0;
});
// clang-format on

// 1 when the device's mix goes through the worklet rather than buffer by buffer.
// (JavaScript: kept out of the formatter)
// clang-format off
EM_JS(int, parkour_check_worklet, (), {
    return Module["parkourAudio"] && Module["parkourAudio"].feed ? 1 : 0;
});
// clang-format on

struct Run {
    std::unique_ptr<WebAudioDevice> device;
    std::shared_ptr<AudioClip> clip;
    Voice voice;
    double startedMs = 0;
    double lastMs = 0;
    double queuedMin = 1e9, queuedMax = 0, peak = 0;
    int frames = 0;
    bool ok = true;
};

Run& TheRun() {
    static Run run;
    return run;
}

void Finish() {
    Run& run = TheRun();
    const double seconds = (run.lastMs - run.startedMs) / 1000.0;
    const double rendered =
        static_cast<double>(run.device->Renderer().FramesRendered()) / engine::audio::kSampleRate;
    std::cout << "played " << seconds << " s in " << run.frames << " frames, rendered " << rendered
              << " s, queued " << run.queuedMin << ".." << run.queuedMax << " s, peak " << run.peak
              << std::endl;
    run.ok = Check(rendered > seconds - 0.1 && rendered < seconds + 0.4,
                   "the mix keeps pace with the audio clock") &&
             Check(run.queuedMax <= WebAudioDevice::kMostLeadSeconds + 0.02,
                   "no more than about the lead is queued") &&
             Check(run.peak > 0.2, "the looping clip is heard at the output") && run.ok;
    const bool isolated = parkour_check_isolated() != 0;
    std::cout << (isolated ? "isolated page: " : "page not isolated: ")
              << (parkour_check_worklet() ? "the worklet plays the mix" : "buffers play the mix")
              << std::endl;
    run.ok = Check(parkour_check_worklet() == (isolated ? 1 : 0),
                   "the worklet plays the mix exactly where the page is isolated") &&
             run.ok;
    run.ok =
        Check(WebAudioDevice::Open() == nullptr, "the page has one output at a time") && run.ok;
    run.device.reset();
    run.device = WebAudioDevice::Open();
    run.ok =
        Check(run.device != nullptr, "a device opens again once the first is closed") && run.ok;
    run.device.reset();
    Report(run.ok, "audio");
}

void Frame(void*) {
    Run& run = TheRun();
    const double now = emscripten_get_now();
    const auto delta = static_cast<float>((now - run.lastMs) / 1000.0);
    run.lastMs = now;
    run.voice.time = std::fmod(run.voice.time + delta, run.clip->Length());
    run.device->Mix({run.voice}, delta);
    ++run.frames;
    if (now - run.startedMs > 300) {
        const double queued = run.device->QueuedSeconds();
        run.queuedMin = std::min(run.queuedMin, queued);
        run.queuedMax = std::max(run.queuedMax, queued);
        run.peak = std::max(run.peak, parkour_check_peak());
    }
    if (now - run.startedMs < 2000) {
        emscripten_async_call(Frame, nullptr, 16);
        return;
    }
    Finish();
}

}  // namespace

int main() {
    Run& run = TheRun();
    run.clip = AudioClip::FromWavFile("/content/audio/music/background.wav");
    if (!Check(run.clip->Sound() != nullptr && run.clip->Length() > 1.0,
               "the shipped music decodes with the web build's reader")) {
        Report(false, "audio");
        return 0;
    }
    run.device = WebAudioDevice::Open();
    if (!Check(run.device != nullptr && run.device->Running(),
               "the context runs where autoplay is allowed")) {
        Report(false, "audio");
        return 0;
    }
    parkour_check_tap();
    run.voice.clip = run.clip.get();
    run.voice.gain = 1.f;
    run.voice.loop = true;
    run.voice.playId = 1;
    run.startedMs = run.lastMs = emscripten_get_now();
    emscripten_async_call(Frame, nullptr, 16);
    return 0;
}
