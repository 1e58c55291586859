/*
 * Builds an engine with its services and runs it in frames of exactly 1/fps seconds. The
 * constructor makes the services first and hands the engine pointers to them, so this object has
 * to keep them alive for as long as the engine exists. Inside each engine frame the pump hands
 * over finished downloads.
 */
#include "game_session.h"

#include <cmath>

#include "engine/audio.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "engine/tween.h"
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

}  // namespace

GameSession::GameSession(SessionConfig config) : config_(std::move(config)) {
    RegisterAllTypes(registry_);
    resources_ = std::make_unique<engine::Resources>(config_.contentDir, registry_);
    scenes_ = std::make_unique<engine::ContentSceneSource>(*resources_);
    http_ = std::make_unique<engine::net::HttpClient>(config_.http);
    http_->SetDeterministic(config_.deterministicHttp);

    engine_ =
        std::make_unique<engine::Engine>(std::make_unique<engine::SteppedClock>(1.0 / config_.fps));
    engine::SettingsStore* settings = config_.settings;
    // Without a store from the caller, the session makes and owns one; `settings` points at
    // whichever is in use.
    if (!settings) {
        ownSettings_ = std::make_unique<engine::MemorySettings>();
        settings = ownSettings_.get();
    }
    engine::ads::AdsService* ads = config_.ads;
    if (!ads) {
        ownAds_ = std::make_unique<engine::ads::LoggingAds>();
        ads = ownAds_.get();
    }
    engine_->Provide<engine::SettingsStore>(settings);
    engine_->Provide<engine::ads::AdsService>(ads);
    engine_->Provide(resources_.get());
    engine_->Scenes().SetSource(scenes_.get());
    engine_->Provide(http_.get());
    // The engine gets the address of the session's own copy, the same object `Startup()` returns.
    engine_->Provide(&config_.startup);
    engine_->AddSubsystem<HttpPump>(*http_);
    engine_->AddSubsystem<engine::input::Input>();
    engine_->AddSubsystem<engine::tween::TweenManager>(*engine_);
    engine_->AddSubsystem<engine::audio::AudioSystem>(*engine_);
}

GameSession::~GameSession() {
    // The engine goes first because its pump holds a reference to the HTTP client. Member order
    // alone would destroy the client only after the owned ads and settings.
    engine_.reset();
    http_.reset();
}

void GameSession::LoadStartScene() {
    engine_->Scenes().LoadScene("StartScene");
}

void GameSession::RunSeconds(double seconds) {
    // Rounds to the nearest whole frame: at 60 fps, 0.51 s is 30.6 and runs 31 frames, while 0.008
    // s runs none.
    const auto frames = static_cast<long long>(std::llround(seconds * config_.fps));
    for (long long i = 0; i < frames; ++i) engine_->RunFrame();
}

}  // namespace parkour::app
