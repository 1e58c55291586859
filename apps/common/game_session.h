#pragma once
/// One running game with every service wired up: the engine on a fixed clock, stored
/// settings, the content loader, HTTP, input and audio. The simulator, the game and the
/// integration tests all run the game through it.

#include <memory>
#include <string>

#include "engine/ads.h"
#include "engine/content_scene_source.h"
#include "engine/engine.h"
#include "engine/http.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/type_registry.h"
#include "flow/startup_settings.h"

namespace parkour::app {

struct SessionConfig {
    /// The content folder.
    std::string contentDir;
    /// The stored settings to use (not owned); null keeps them in memory for this session only.
    engine::SettingsStore* settings = nullptr;
    /// The ads to show (not owned); null logs them (`ads::LoggingAds`).
    engine::ads::AdsService* ads = nullptr;
    StartupSettings startup;
    engine::net::HttpOptions http;
    /// Downloads finish on the first frame after they were issued (for repeatable runs).
    bool deterministicHttp = true;
    int fps = 60;
};

class GameSession {
public:
    explicit GameSession(SessionConfig config);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    engine::Engine& GetEngine() { return *engine_; }
    engine::Resources& GetResources() { return *resources_; }
    engine::net::HttpClient& Http() { return *http_; }
    StartupSettings& Startup() { return config_.startup; }

    /// Asks for "StartScene"; it is there after the next frame.
    void LoadStartScene();
    /// Runs whole frames for `seconds` of real (unscaled) time.
    void RunSeconds(double seconds);

private:
    SessionConfig config_;
    engine::TypeRegistry registry_;
    std::unique_ptr<engine::Resources> resources_;
    std::unique_ptr<engine::ContentSceneSource> scenes_;
    std::unique_ptr<engine::net::HttpClient> http_;
    std::unique_ptr<engine::SettingsStore> ownSettings_;
    std::unique_ptr<engine::ads::AdsService> ownAds_;
    std::unique_ptr<engine::Engine> engine_;  // last: torn down before the services it uses
};

}  // namespace parkour::app
