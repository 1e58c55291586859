#include "game_session.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/anim.h"
#include "engine/audio_output.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"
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
    engine::net::HttpClient& http_;
};

constexpr int kMinFps = 1;
constexpr int kMaxFps = 1000;

std::unique_ptr<engine::Clock> MakeClock(SessionClock clock, int fps) {
    if (clock == SessionClock::Steady) return std::make_unique<engine::SteadyClock>();
    return std::make_unique<engine::SteppedClock>(1.0 / fps);
}

std::unique_ptr<engine::audio::AudioDevice> MakeAudioDevice(const SessionConfig& config) {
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
    return config;
}

GameSession::GameSession(SessionConfig config) : config_(std::move(config)) {
    if (config_.fps < kMinFps || config_.fps > kMaxFps) {
        const int fps = std::clamp(config_.fps, kMinFps, kMaxFps);
        engine::Log::Warning("Session: " + std::to_string(config_.fps) +
                             " frames per second is out of range; using " + std::to_string(fps));
        config_.fps = fps;
    }
    RegisterAllTypes(registry_);
    resources_ = std::make_unique<engine::Resources>(config_.contentDir, registry_);
    scenes_ = std::make_unique<engine::ContentSceneSource>(*resources_);
    http_ = std::make_unique<engine::net::HttpClient>(config_.http);
    http_->SetDeterministic(config_.httpMode == SessionHttp::Deterministic);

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
    engine_->Provide(&config_.startup);
    engine_->AddSubsystem<HttpPump>(*http_);
    engine_->AddSubsystem<engine::input::Input>();
    engine_->AddSubsystem<engine::tween::TweenManager>(*engine_);
    engine_->AddSubsystem<engine::audio::AudioSystem>(*engine_, MakeAudioDevice(config_));
    engine_->AddSubsystem<engine::PhysicsWorld>();
    engine_->Provide(std::make_unique<engine::Screen>(config_.screenSize));
    engine_->Provide(std::make_unique<engine::ui::SpriteLibrary>(config_.contentDir));
    engine_->AddSubsystem<engine::ui::LayoutSystem>(*engine_);
    engine_->AddSubsystem<engine::ui::EventSystem>(*engine_);
    engine_->AddSubsystem<engine::anim::AnimationSystem>(*engine_);
    engine_->AddSubsystem<engine::vcam::CameraBrainSystem>(*engine_);
}

GameSession::~GameSession() {
    engine_.reset();
    http_.reset();
}

void GameSession::LoadStartScene() {
    engine_->Scenes().LoadScene("StartScene");
}

void GameSession::WaitForFrameTurn() {
    using std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<steady_clock::duration>(
        std::chrono::duration<double>(1.0 / config_.fps));
    const auto now = steady_clock::now();
    if (nextFrame_ > now) std::this_thread::sleep_until(nextFrame_);
    // A frame that ran late starts the pace again from now rather than rushing to catch up.
    nextFrame_ = std::max(nextFrame_, now) + period;
}

void GameSession::RunFrame() {
    if (config_.clock == SessionClock::Steady) WaitForFrameTurn();
    engine_->RunFrame();
}

void GameSession::RunSeconds(double seconds) {
    if (config_.clock == SessionClock::Stepped) {
        const auto frames = static_cast<long long>(std::llround(seconds * config_.fps));
        for (long long i = 0; i < frames; ++i) RunFrame();
        return;
    }
    const double end = engine_->GetTime().unscaledTime + seconds;
    while (engine_->GetTime().unscaledTime < end && !engine_->QuitRequested()) RunFrame();
}

}  // namespace parkour::app
