/*
 * Builds a complete running game around one engine and drives it frame by frame. The constructor
 * settles the frame rate, fills the type registry, makes the services, hands them to the engine
 * and only then adds the subsystems and, if asked for, the window. After that `RunFrame` is the
 * single path for time: it paces the frame, refreshes the readout, runs the engine and presents
 * the picture, and `RunSeconds` just repeats it. The optional window and pacer are held as
 * pointers, and a null one means that its steps are skipped.
 */
#include "game_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/anim.h"
#include "engine/audio_output.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/nav.h"
#include "engine/physics.h"
#include "engine/platform_events.h"
#include "engine/render.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "engine/vcam.h"
#include "register_types.h"

namespace parkour::app {
namespace {

// Delivers finished downloads on the main thread at the start of each frame.
class HttpPump : public engine::Subsystem {
public:
    explicit HttpPump(engine::net::HttpClient& http) : http_(http) {}
    engine::PhaseMask Phases() const override {
        return engine::PhaseBit(engine::FramePhase::FrameStart);
    }
    int Priority() const override { return engine::priority::kHttp; }
    void Run(engine::FramePhase, float) override { http_.Pump(); }

private:
    // Borrowed from the session, whose destructor drops the engine before the client.
    engine::net::HttpClient& http_;
};

// The lower limit also keeps `1.0 / fps` in `MakeClock` from dividing by zero.
constexpr int kMinFps = 1;
constexpr int kMaxFps = 1000;

// `fps` must already be in range. At 60 the stepped clock advances 1/60 s, about 0.0167 s, a
// frame; the steady clock ignores `fps`, which then matters only to the pacer.
std::unique_ptr<engine::Clock> MakeClock(SessionClock clock, int fps) {
    if (clock == SessionClock::Steady) return std::make_unique<engine::SteadyClock>();
    return std::make_unique<engine::SteppedClock>(1.0 / fps);
}

std::unique_ptr<engine::audio::AudioDevice> MakeAudioDevice(const SessionConfig& config) {
    // The test is needed because calling an empty `std::function` throws.
    return config.audioDevice ? config.audioDevice() : nullptr;  // null: a null device
}

}  // namespace

SessionConfig SessionConfig::Simulation() {
    return SessionConfig{};
}

SessionConfig SessionConfig::Game() {
    SessionConfig config;
    config.clock = SessionClock::Steady;
    config.httpMode = SessionHttp::Asynchronous;
    // Sound goes to the machine's output; without one the device says why and stays silent.
    config.audioDevice = [] {
        return engine::audio::MakeAudioDevice(engine::audio::AudioOutput::Sdl);
    };
    // Giving the optional a value is what makes the constructor open a window, even though every
    // option in it is a default.
    config.window = engine::platform::WindowOptions{};
    return config;
}

// The argument is moved from at once, so the body must read `config_` and not `config`. An `fps`
// of 0 becomes 1 and 5000 becomes 1000; the result is written back so that the clock, the pacer
// and `RunSeconds` all use the same rate.
GameSession::GameSession(SessionConfig config) : config_(std::move(config)) {
    if (config_.fps < kMinFps || config_.fps > kMaxFps) {
        const int fps = std::clamp(config_.fps, kMinFps, kMaxFps);
        engine::Log::Warning("Session: " + std::to_string(config_.fps) +
                             " frames per second is out of range; using " + std::to_string(fps));
        config_.fps = fps;
    }
    RegisterAllTypes(registry_);
    resources_ = std::make_unique<engine::Resources>(config_.contentDir, registry_);
    // With no output nothing is played: a clip's length is all the game's timing reads.
    resources_->SetSoundsDecoded(static_cast<bool>(config_.audioDevice));
    scenes_ = std::make_unique<engine::ContentSceneSource>(*resources_);
    http_ = std::make_unique<engine::net::HttpClient>(config_.http);
    http_->SetDeterministic(config_.httpMode == SessionHttp::Deterministic);

    // The local pointer is either the caller's object or the session's own fallback. The owning
    // member is filled only for the fallback, so a caller's store is never deleted here. The ads
    // below follow the same pattern.
    engine::SettingsStore* settings = config_.settings;
    if (!settings) {
        ownSettings_ = std::make_unique<engine::MemorySettings>();
        settings = ownSettings_.get();
    }
    engine::ads::AdsService* ads = config_.ads;
    if (!ads) {
        ownAds_ = std::make_unique<engine::ads::LoggingAds>();
        ads = ownAds_.get();
    }

    engine_ = std::make_unique<engine::Engine>(MakeClock(config_.clock, config_.fps));
    engine_->Provide<engine::SettingsStore>(settings);
    engine_->Provide<engine::ads::AdsService>(ads);
    engine_->Provide(resources_.get());
    engine_->Scenes().SetSource(scenes_.get());
    engine_->Provide(http_.get());
    // This is the address of the session's own copy, the same object `Startup()` returns, so a
    // change made there is seen by whoever reads the settings through the engine.
    engine_->Provide(&config_.startup);
    engine_->AddSubsystem<HttpPump>(*http_);
    engine_->AddSubsystem<engine::input::Input>();
    engine_->AddSubsystem<engine::tween::TweenManager>(*engine_);
    engine_->AddSubsystem<engine::audio::AudioSystem>(*engine_, MakeAudioDevice(config_));
    engine_->AddSubsystem<engine::PhysicsWorld>();
    // A stepped run repeats exactly, so its navigation builds arrive on a fixed frame.
    engine_->AddSubsystem<engine::NavWorld>().SetDeterministic(config_.clock ==
                                                               SessionClock::Stepped);
    engine_->Provide(std::make_unique<engine::Screen>(config_.screenSize));
    engine_->Provide(std::make_unique<engine::ui::SpriteLibrary>(config_.contentDir));
    engine_->AddSubsystem<engine::ui::LayoutSystem>(*engine_);
    engine_->AddSubsystem<engine::ui::EventSystem>(*engine_);
    engine_->AddSubsystem<engine::anim::AnimationSystem>(*engine_);
    engine_->AddSubsystem<engine::vcam::CameraBrainSystem>(*engine_);
    // `OpenWindow` dereferences `config_.window`, so the test for it must come first. A failure is
    // logged and construction goes on; callers find the reason in `WindowError()`.
    if (config_.window && !OpenWindow()) {
        engine::Log::Error("Window: " + windowError_);
    }
    const bool vsync = window_ && window_->VsyncAccepted();
    // Made after the window because vsync acceptance is known only then. On the stepped clock the
    // pacer stays null, which lets frames run without waiting.
    if (config_.clock == SessionClock::Steady)
        pacer_ = std::make_unique<engine::platform::FramePacer>(config_.fps, vsync);
}

bool GameSession::OpenWindow() {
    window_ = engine::platform::Window::Open(*config_.window, windowError_);
    if (!window_) return false;
    auto& events = engine_->AddSubsystem<engine::platform::PlatformEvents>(*engine_, *window_);
    // Capturing `this` holds because the session can be neither copied nor moved and destroys the
    // engine first.
    events.onToggleFrameStats = [this] { showFrameStats_ = !showFrameStats_; };
    auto& renderer = engine_->AddSubsystem<engine::render::Renderer>(*engine_, *window_);
    auto& interface = engine_->AddSubsystem<engine::render::InterfaceRenderer>(*engine_, *window_);
    if (!renderer.Ready() || !interface.Ready()) {
        windowError_ = "the renderer's shaders cannot be built on " + window_->Description();
        return false;
    }
    // Replaces `config_.screenSize` with the real pixel size, so the `Screen` must have been
    // provided before this method runs.
    const glm::ivec2 size = window_->DrawableSize();
    if (auto* screen = engine_->Get<engine::Screen>()) screen->SetSize(size);
    engine::Log::Message("Window: " + std::to_string(size.x) + "x" + std::to_string(size.y) + ", " +
                         window_->Description() + (window_->VsyncAccepted() ? ", vsync" : ""));
    return true;
}

// The engine goes first because its subsystems hold references to the client, the window and the
// other services. The client follows explicitly; by member order alone it would outlast the window
// and the fallback stores.
GameSession::~GameSession() {
    engine_.reset();
    http_.reset();
}

void GameSession::LoadStartScene() {
    engine_->Scenes().LoadScene("StartScene");
}

// The readout text is set before the engine runs so that this frame can draw it, which means it
// shows figures from earlier frames. `EndFrame` follows `Present`, so presenting falls inside the
// paced frame.
void GameSession::RunFrame() {
    if (pacer_) pacer_->BeginFrame();
    if (window_) UpdateFrameStatsText();
    engine_->RunFrame();
    if (window_) {
        if (onFrameDrawn) onFrameDrawn();
        window_->Present();
    }
    if (pacer_) pacer_->EndFrame();
}

void GameSession::UpdateFrameStatsText() {
    auto* renderer = engine_->Get<engine::render::Renderer>();
    auto* interface = engine_->Get<engine::render::InterfaceRenderer>();
    if (!renderer || !interface) return;
    if (!showFrameStats_ || !pacer_) {
        interface->SetOverlayText(showFrameStats_ ? "frame times need the real clock" : "");
        statsRenewal_ = -1;  // shown again, the readout is made afresh
        return;
    }
    // The averages change twice a second; the text is made again only then.
    const engine::platform::FrameStats& stats = pacer_->Stats();
    // No averages exist before the first renewal, so a placeholder stands in for them.
    if (stats.renewals == 0) {
        interface->SetOverlayText("frame times: measuring");
        return;
    }
    // At 60 frames a second about 30 frames share one renewal count, and all but the first of them
    // return here.
    if (stats.renewals == statsRenewal_) return;
    statsRenewal_ = stats.renewals;
    const engine::render::RenderStats& drawn = renderer->Stats();
    char text[160];
    // Times are stored in seconds: 0.016667 prints as "16.7 ms (60 fps)". A frame time of zero
    // prints 0 fps instead of dividing by it, and text too long for the buffer is cut short.
    std::snprintf(text, sizeof text, "frame %.1f ms (%.0f fps)  work %.1f ms, worst %.1f  draws %d",
                  stats.frameSeconds * 1000.0,
                  stats.frameSeconds > 0 ? 1.0 / stats.frameSeconds : 0.0,
                  stats.workSeconds * 1000.0, stats.worstWorkSeconds * 1000.0, drawn.drawCalls);
    interface->SetOverlayText(text);
}

void GameSession::RunSeconds(double seconds) {
    if (config_.clock == SessionClock::Stepped) {
        // Rounding absorbs floating-point error: 0.29 s at 100 fps multiplies to just under 29 and
        // still gives 29 frames. A span under half a frame runs none. This branch runs its full
        // count without looking at quit requests.
        const auto frames = static_cast<long long>(std::llround(seconds * config_.fps));
        for (long long i = 0; i < frames; ++i) RunFrame();
        return;
    }
    // The end is measured on unscaled time, so slowing or pausing game time does not stretch the
    // wait. The last frame may run past it.
    const double end = engine_->GetTime().unscaledTime + seconds;
    while (engine_->GetTime().unscaledTime < end && !engine_->QuitRequested()) RunFrame();
}

}  // namespace parkour::app
