#pragma once
/// One running game with every service wired up: the engine and its clock, stored settings,
/// ads, the content loader, HTTP, input, tweens, audio, the screen and the interface (its
/// layout, event system and pictures). The game, the simulator and the
/// integration tests all run the game through it; its configuration says how they differ.
///
/// The session owns what it makes; the stored settings and the ads come from the caller
/// when given (not owned, and they must outlive the session).

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/ads.h"
#include "engine/audio.h"
#include "engine/content_scene_source.h"
#include "engine/engine.h"
#include "engine/frame_pacer.h"
#include "engine/http.h"
#include "engine/resources.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/type_registry.h"
#include "engine/window.h"
#include "flow/startup_settings.h"

namespace parkour::app {

/// What drives the engine's time.
enum class SessionClock {
    /// Every frame is exactly 1/fps seconds long, however long it really took: runs repeat
    /// exactly (the simulator, tests).
    Stepped,
    /// The machine's steady clock, with frames paced to at most `fps` a second (the game).
    Steady,
};

/// How downloads are delivered.
enum class SessionHttp {
    /// Each download completes on the first frame after it was issued; that frame waits for
    /// it (up to the request's time limit), so runs repeat exactly (the simulator, tests).
    Deterministic,
    /// Downloads run on worker threads and are delivered on the first frame after they
    /// finish; a frame never waits for one (the game).
    Asynchronous,
};

struct SessionConfig {
    /// The content folder.
    std::string contentDir;
    /// The stored settings to use (not owned); null keeps them in memory for this session only.
    engine::SettingsStore* settings = nullptr;
    /// The ads to show (not owned); null logs them (`ads::LoggingAds`).
    engine::ads::AdsService* ads = nullptr;
    StartupSettings startup;
    engine::net::HttpOptions http;
    SessionClock clock = SessionClock::Stepped;
    SessionHttp httpMode = SessionHttp::Deterministic;
    /// Makes the sound output; unset (or making null) gives a null device that hears nothing.
    std::function<std::unique_ptr<engine::audio::AudioDevice>()> audioDevice;
    /// Frames per second: the stepped clock's step, the steady clock's pace.
    /// [Limits: 1..1000]
    int fps = 60;
    /// The screen's size in pixels until a window says otherwise (the interface lays itself
    /// out for it and hit-tests on it).
    glm::vec2 screenSize = engine::Screen::kDefaultSize;
    /// Opens the game window, with its input and the renderer; unset runs headless. On the
    /// stepped clock frames come as fast as they are drawn (scripted runs photographed).
    std::optional<engine::platform::WindowOptions> window;

    /// The simulator's and the tests' choice: stepped clock, deterministic downloads, no
    /// window.
    static SessionConfig Simulation();
    /// The game's choice: the steady clock, asynchronous downloads, the window.
    static SessionConfig Game();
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
    const SessionConfig& Config() const { return config_; }

    /// The window; null when headless or when it could not be opened (see `WindowError`).
    engine::platform::Window* GetWindow() { return window_.get(); }
    /// Why the window asked for could not be opened; empty when it opened or none was asked.
    const std::string& WindowError() const { return windowError_; }
    /// Called after each frame was drawn and before it is shown (screenshots read it).
    std::function<void()> onFrameDrawn;
    /// The measured frames of the paced clock; null on the stepped clock.
    const engine::platform::FramePacer* Pacer() const { return pacer_.get(); }
    /// The on-screen frame-time readout (F3 in the window).
    bool ShowsFrameStats() const { return showFrameStats_; }
    void SetShowFrameStats(bool show) { showFrameStats_ = show; }

    /// Asks for "StartScene"; it is there after the next frame.
    void LoadStartScene();
    /// Runs one frame; on the steady clock it first waits for the frame's turn, so frames
    /// come at most `fps` a second.
    void RunFrame();
    /// Runs whole frames for `seconds` of real (unscaled) time: exactly `seconds` × fps
    /// frames on the stepped clock, as many as that time holds on the steady one.
    void RunSeconds(double seconds);

private:
    /// Opens the window and adds its events and the renderer; false (with the reason kept)
    /// when it cannot open.
    bool OpenWindow();
    void UpdateFrameStatsText();

    SessionConfig config_;
    engine::TypeRegistry registry_;
    std::unique_ptr<engine::Resources> resources_;
    std::unique_ptr<engine::ContentSceneSource> scenes_;
    std::unique_ptr<engine::net::HttpClient> http_;
    std::unique_ptr<engine::SettingsStore> ownSettings_;
    std::unique_ptr<engine::ads::AdsService> ownAds_;
    // The window outlives the engine, whose renderer draws into its context.
    std::unique_ptr<engine::platform::Window> window_;
    std::string windowError_;
    std::unique_ptr<engine::platform::FramePacer> pacer_;
    bool showFrameStats_ = false;
    std::int64_t statsRenewal_ = -1;
    std::unique_ptr<engine::Engine> engine_;  // last: torn down before the services it uses
};

}  // namespace parkour::app
