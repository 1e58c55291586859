// parkour on the web: the game on the page's canvas, one frame for each of the browser's frame
// callbacks. The page (web/index.html) reads the game through the functions below: the state
// line, where a button is, the measured logic steps, and whether the start screen shows.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/browser_storage.h"
#include "engine/engine.h"
#include "engine/http.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "game_session.h"
#include "step_timer.h"
#include "trace_line.h"

namespace {

using parkour::app::StepTimer;

// The content preloaded into the page's file system (--preload-file content@/content).
constexpr const char* kContentDir = "/content";

struct WebGame {
    std::unique_ptr<engine::FileSettings> settings;
    std::unique_ptr<parkour::app::GameSession> session;
    std::unique_ptr<parkour::app::ReachedCheckpoints> reached;
    StepTimer steps;
    bool ready = false;
    // What the page's functions last returned (kept until their next call).
    std::string state, button, stats;
};

WebGame& Game() {
    static WebGame game;  // lives as long as the page
    return game;
}

// The start screen shows once its Play button can be pressed.
bool StartScreenShows(engine::Engine& engine) {
    auto* events = engine.Get<engine::ui::EventSystem>();
    return events && events->FindButton("Play");
}

void Frame() {
    WebGame& game = Game();
    game.session->RunFrame();
    if (!game.ready && StartScreenShows(game.session->GetEngine())) {
        game.ready = true;
        engine::Log::Message("Web: the start screen shows");
        EM_ASM({
            if (Module.onStartScreen) Module.onStartScreen();
        });
    }
}

// From drawing-buffer pixels (bottom-left origin) to the page's CSS pixels (top-left).
nlohmann::json ToPage(glm::vec2 point) {
    double cssWidth = 0, cssHeight = 0;
    emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight);
    int width = 0, height = 0;
    emscripten_get_canvas_element_size("#canvas", &width, &height);
    const double scaleX = width > 0 ? cssWidth / width : 1.0;
    const double scaleY = height > 0 ? cssHeight / height : 1.0;
    const double left =
        EM_ASM_DOUBLE({ return document.getElementById("canvas").getBoundingClientRect().left; });
    const double top =
        EM_ASM_DOUBLE({ return document.getElementById("canvas").getBoundingClientRect().top; });
    return {{"x", std::round((left + point.x * scaleX) * 10.0) / 10.0},
            {"y", std::round((top + (height - point.y) * scaleY) * 10.0) / 10.0}};
}

// The active interface object called `name` on the top-most screen that has one: the game's
// own touch controls (the jump button) are pressed where they lie, with no Button of theirs.
const engine::ui::RectTransform* FindControl(engine::Transform& at, std::string_view name) {
    if (!at.GetGameObject().ActiveInHierarchy()) return nullptr;
    if (at.GetGameObject().Name() == name)
        if (const auto* rect = at.GetGameObject().GetComponent<engine::ui::RectTransform>())
            return rect;
    for (int i = at.ChildCount() - 1; i >= 0; --i)
        if (const auto* found = FindControl(*at.GetChild(i), name)) return found;
    return nullptr;
}

const engine::ui::RectTransform* FindControl(engine::Engine& engine, std::string_view name) {
    const std::vector<engine::ui::Canvas*> canvases = engine::ui::RootCanvasesInOrder(engine);
    for (auto canvas = canvases.rbegin(); canvas != canvases.rend(); ++canvas) {
        if ((*canvas)->renderMode == engine::ui::RenderMode::WorldSpace) continue;
        if (const auto* found = FindControl((*canvas)->GetTransform(), name)) return found;
    }
    return nullptr;
}

}  // namespace

extern "C" {

// The state line (as the simulator's --trace prints it), "" before the game runs.
EMSCRIPTEN_KEEPALIVE const char* parkour_state() {
    WebGame& game = Game();
    game.state = game.session
                     ? parkour::app::TraceLine(game.session->GetEngine(), *game.reached).dump()
                     : std::string();
    return game.state.c_str();
}

// {"x":..,"y":..}: the centre on the page of the active button called `name` (the one a
// scripted click presses; else the active control of that name on the top-most screen, such as
// the jump button), or "" when there is none.
EMSCRIPTEN_KEEPALIVE const char* parkour_button(const char* name) {
    WebGame& game = Game();
    game.button.clear();
    if (!game.session || !name) return game.button.c_str();
    auto* events = game.session->GetEngine().Get<engine::ui::EventSystem>();
    if (!events) return game.button.c_str();
    engine::ui::Button* button = events->FindButton(name);
    const engine::ui::RectTransform* rect =
        button ? &engine::ui::RectTransform::Of(button->GetGameObject())
               : FindControl(game.session->GetEngine(), name);
    if (rect) game.button = ToPage(events->ScreenCenter(*rect)).dump();
    return game.button.c_str();
}

// The measured logic steps: {"frames":N,"step_us_mean":..,"step_us_p99":..,...}.
EMSCRIPTEN_KEEPALIVE const char* parkour_stats() {
    WebGame& game = Game();
    game.stats = game.steps.Json();
    return game.stats.c_str();
}

// 1 once the start screen shows.
EMSCRIPTEN_KEEPALIVE int parkour_ready() {
    return Game().ready ? 1 : 0;
}

}  // extern "C"

void StartGame(const engine::browser::StorageMount&);

int main() {
    engine::Log::SetSink([](engine::LogLevel level, std::string_view text) {
        const char* kind = level == engine::LogLevel::Error     ? "error: "
                           : level == engine::LogLevel::Warning ? "warning: "
                                                                : "";
        emscripten_log(level == engine::LogLevel::Error ? EM_LOG_ERROR : EM_LOG_CONSOLE, "%s%.*s",
                       kind, static_cast<int>(text.size()), text.data());
    });

    // The game starts once the settings folder holds what IndexedDB kept of it.
    engine::browser::MountPersistentStorage(StartGame);
    return 0;
}

void StartGame(const engine::browser::StorageMount&) {
    WebGame& game = Game();
    game.settings =
        std::make_unique<engine::FileSettings>(engine::browser::PersistentSettingsPath("parkour"));
    parkour::app::SessionConfig config = parkour::app::SessionConfig::Game();
    config.settings = game.settings.get();
    config.contentDir = kContentDir;
    config.window->api = engine::platform::GraphicsApi::OpenGLES30;
    if (!engine::net::PageAddress("").empty()) {
        config.startup.connectivityUrl = engine::net::PageAddress("/connectivity.txt");
        config.startup.configUrl = engine::net::PageAddress("/config/remote.json");
    }
    game.session = std::make_unique<parkour::app::GameSession>(std::move(config));
    if (!game.session->GetWindow()) {
        const std::string why = "The game cannot draw here: " + game.session->WindowError();
        EM_ASM(
            {
                if (Module.onFatal) Module.onFatal(UTF8ToString($0));
            },
            why.c_str());
        return;
    }
    engine::Engine& engine = game.session->GetEngine();
    parkour::app::MarkSteps(engine, game.steps);
    game.reached = std::make_unique<parkour::app::ReachedCheckpoints>();
    engine.Scenes().AddLoadedListener(
        [](engine::Scene& scene) { engine::Log::Message("scene loaded: " + scene.Name()); });
    game.session->LoadStartScene();
    // 0: the browser's own rate (its display's refresh); the game's clock measures real time.
    emscripten_set_main_loop(Frame, 0, EM_FALSE);
}
