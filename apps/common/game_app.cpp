#include "game_app.h"

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <memory>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/http.h"
#include "engine/input.h"
#include "engine/local_server.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "flow/checkpoint.h"
#include "flow/gameplay_manager.h"
#include "flow/startup_settings.h"
#include "game_session.h"
#include "input_script.h"
#include "player/player.h"

namespace parkour::app {
namespace {

constexpr const char* kConnectivityPath = "/connectivity.txt";
constexpr const char* kConfigPath = "/config/remote.json";

bool ParseNumber(const std::string& text, double& out) {
    std::istringstream in(text);
    return static_cast<bool>(in >> out) && in.eof() && std::isfinite(out);
}

bool ParseInt(const std::string& text, long long& out) {
    std::istringstream in(text);
    return static_cast<bool>(in >> out) && in.eof();
}

double PeakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

std::string Seconds(double seconds) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(3) << seconds;
    return text.str();
}

// One output line: "[<game seconds>] <kind><message>", with the loopback server's address
// (whose port changes from run to run) shown as "<port>" so that two runs compare equal.
std::string FormatLine(double seconds, engine::LogLevel level, std::string_view text,
                       const std::string& serverBase) {
    const char* kind = level == engine::LogLevel::Error     ? "error: "
                       : level == engine::LogLevel::Warning ? "warning: "
                                                            : "";
    std::string message(text);
    if (!serverBase.empty()) {
        for (auto at = message.find(serverBase); at != std::string::npos;
             at = message.find(serverBase, at)) {
            message.replace(at, serverBase.size(), "http://127.0.0.1:<port>/");
        }
    }
    return "[" + Seconds(seconds) + "] " + kind + message + "\n";
}

nlohmann::json Vector(const glm::vec3& v) {
    return nlohmann::json::array({v.x, v.y, v.z});
}

nlohmann::json TraceLine(engine::Engine& engine) {
    nlohmann::json line;
    line["t"] = std::round(engine.GetTime().time * 1000.0) / 1000.0;
    auto& scenes = engine.Scenes();
    line["scene"] = scenes.ActiveScene() ? scenes.ActiveScene()->Name() : "";
    nlohmann::json loaded = nlohmann::json::array();
    for (int i = 0; i < scenes.SceneCount(); ++i) loaded.push_back(scenes.GetSceneAt(i)->Name());
    line["scenes"] = loaded;

    PlayerPZ* player = PlayerPZ::Instance();
    line["player"] = player ? Vector(player->GetTransform().Position()) : nlohmann::json(nullptr);
    line["alive"] = player && player->IsAlive();
    line["activated"] = player && player->IsActivated();
    line["grounded"] = false;  // no character motor yet

    std::string room;
    float playTime = 0;
    const CheckPointManagerPZ* rooms = engine.FindObjectOfType<CheckPointManagerPZ>();
    if (auto* manager = GameplayManagerPZ::Ins()) {
        playTime = manager->playTime;
        if (manager->RoomManager()) rooms = manager->RoomManager();
    }
    if (const CheckPointPZ* current = rooms ? rooms->GetCurrentRoom() : nullptr) {
        room = current->Data ? current->Data->ID : current->Name();
    }
    line["room"] = room;
    line["last_checkpoint"] = Vector(CheckPointPZ::LastCheckpointPosition);
    line["play_time"] = std::round(playTime * 1000.0) / 1000.0;
    line["bots"] = 0;  // racing bots arrive with the bot population
    return line;
}

void ApplyInput(engine::Engine& engine, const InputEvent& event) {
    auto& input = *engine.Get<engine::input::Input>();
    using Kind = InputEvent::Kind;
    switch (event.kind) {
        case Kind::Key:
            input.QueueKeyPress(event.name);
            break;
        case Kind::Joystick:
            input.SetAxis("Joystick", event.value);
            break;
        case Kind::Drag:
            input.AddDelta("Look", event.value);
            break;
        case Kind::TouchDown:
            input.QueueTouch(event.finger, engine::input::TouchPhase::Began, event.value);
            break;
        case Kind::TouchMove:
            input.QueueTouch(event.finger, engine::input::TouchPhase::Moved, event.value);
            break;
        case Kind::TouchUp:
            input.QueueTouch(event.finger, engine::input::TouchPhase::Ended, event.value);
            break;
        case Kind::Click: {
            for (auto* button : engine.FindObjectsOfType<engine::ui::Button>()) {
                if (button->Name() == event.name && button->Click()) return;
            }
            engine::Log::Warning("input line " + std::to_string(event.line) +
                                 ": no active button \"" + event.name + "\"");
            break;
        }
    }
}

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

}  // namespace

std::string Usage(const std::string& program) {
    return "usage: " + program +
           " [--seconds N] [--fps N] [--seed N] [--settings FILE] [--content DIR]\n"
           "       [--config-url URL] [--connectivity-url URL] [--serve-config FILE]\n"
           "       [--connectivity-status N] [--input FILE] [--trace N]\n"
           "       [--picture-url URL] [--application-url URL] [--http-connect-timeout S]\n"
           "       [--http-timeout S] [--http-max-body BYTES] [--json-max-depth N]\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options options;
    options.contentDir = PARKOUR_CONTENT_DIR;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        if (i + 1 >= args.size()) {
            error = flag.rfind("--", 0) == 0 ? "option " + flag + " needs a value"
                                             : "unknown argument " + flag;
            return std::nullopt;
        }
        const std::string& value = args[++i];
        double number = 0;
        long long integer = 0;
        if (flag == "--seconds") {
            if (!ParseNumber(value, number) || number < 0)
                return error = "--seconds needs a number of 0 or more", std::nullopt;
            options.seconds = number;
        } else if (flag == "--fps") {
            if (!ParseInt(value, integer) || integer < 1 || integer > 1000)
                return error = "--fps needs a whole number from 1 to 1000", std::nullopt;
            options.fps = static_cast<int>(integer);
        } else if (flag == "--seed") {
            if (!ParseInt(value, integer) || integer < 0)
                return error = "--seed needs a whole number of 0 or more", std::nullopt;
            options.seed = static_cast<std::uint64_t>(integer);
        } else if (flag == "--trace") {
            if (!ParseInt(value, integer) || integer < 0)
                return error = "--trace needs a whole number of 0 or more", std::nullopt;
            options.trace = static_cast<int>(integer);
        } else if (flag == "--connectivity-status") {
            if (!ParseInt(value, integer) || integer < 100 || integer > 599)
                return error = "--connectivity-status needs an HTTP status from 100 to 599",
                       std::nullopt;
            options.connectivityStatus = static_cast<int>(integer);
        } else if (flag == "--http-connect-timeout" || flag == "--http-timeout") {
            if (!ParseNumber(value, number) || number <= 0 || number > 600)
                return error = flag + " needs seconds above 0 and at most 600", std::nullopt;
            (flag == "--http-timeout" ? options.httpTimeout : options.httpConnectTimeout) =
                static_cast<float>(number);
        } else if (flag == "--http-max-body") {
            if (!ParseInt(value, integer) || integer < 1)
                return error = "--http-max-body needs a number of bytes above 0", std::nullopt;
            options.httpMaxBody = integer;
        } else if (flag == "--json-max-depth") {
            if (!ParseInt(value, integer) || integer < 1 || integer > 10000)
                return error = "--json-max-depth needs a whole number from 1 to 10000",
                       std::nullopt;
            options.jsonMaxDepth = static_cast<int>(integer);
        } else if (flag == "--picture-url") {
            options.pictureUrl = value;
        } else if (flag == "--application-url") {
            options.applicationUrl = value;
        } else if (flag == "--settings") {
            options.settingsFile = value;
        } else if (flag == "--content") {
            options.contentDir = value;
        } else if (flag == "--config-url") {
            options.configUrl = value;
        } else if (flag == "--connectivity-url") {
            options.connectivityUrl = value;
        } else if (flag == "--serve-config") {
            options.serveConfig = value;
        } else if (flag == "--input") {
            options.inputFile = value;
        } else {
            error = "unknown option " + flag;
            return std::nullopt;
        }
    }
    return options;
}

namespace {

// Reads the input script named by the options; false (reported) when it cannot be read.
bool LoadScript(const Options& options, InputScript& script, std::ostream& out) {
    if (options.inputFile.empty()) return true;
    std::ifstream in(options.inputFile);
    if (!in) {
        out << "error: cannot read the input script " << options.inputFile << "\n";
        return false;
    }
    script = ParseInputScript(in);
    if (!script.error.empty()) {
        out << "error: " << options.inputFile << ": " << script.error << "\n";
        return false;
    }
    return true;
}

// With --serve-config, a loopback server answering the connectivity page and serving the
// document, with both addresses pointed at it. False (reported) when it cannot be set up.
bool ServeConfiguration(const Options& options, std::unique_ptr<engine::net::LocalServer>& server,
                        StartupSettings& startup, std::ostream& out) {
    if (options.serveConfig.empty()) return true;
    std::string document;
    if (!ReadFile(options.serveConfig, document)) {
        out << "error: cannot read the configuration file " << options.serveConfig << "\n";
        return false;
    }
    server = std::make_unique<engine::net::LocalServer>();
    if (!server->Start()) {
        out << "error: the loopback server could not start\n";
        return false;
    }
    server->Serve(kConnectivityPath, options.connectivityStatus, "reachable\n");
    server->Serve(kConfigPath, 200, document, "application/json");
    startup.connectivityUrl = server->Url(kConnectivityPath);
    startup.configUrl = server->Url(kConfigPath);
    return true;
}

// The addresses and limits given on the command line win over the defaults.
void ApplyAddressOptions(const Options& options, StartupSettings& startup) {
    if (!options.configUrl.empty()) startup.configUrl = options.configUrl;
    if (!options.connectivityUrl.empty()) startup.connectivityUrl = options.connectivityUrl;
    if (!options.pictureUrl.empty()) startup.placeholderPictureUrl = options.pictureUrl;
    if (!options.applicationUrl.empty()) startup.defaultApplicationUrl = options.applicationUrl;
    startup.maxJsonDepth = options.jsonMaxDepth;
}

SessionConfig MakeSessionConfig(const Options& options, const StartupSettings& startup,
                                engine::SettingsStore* settings) {
    SessionConfig config;
    config.contentDir = options.contentDir;
    config.settings = settings;
    config.startup = startup;
    config.http.connectTimeoutSeconds = options.httpConnectTimeout;
    config.http.totalTimeoutSeconds = options.httpTimeout;
    config.http.maxBodyBytes = static_cast<std::size_t>(options.httpMaxBody);
    config.fps = options.fps;
    return config;
}

// Runs the frames, feeding each input event to the first frame at or after its time, and
// printing a trace line every `trace` frames. Returns the frames run.
long long RunFrames(engine::Engine& engine, const Options& options, const InputScript& script,
                    std::ostream& out) {
    const auto frames = static_cast<long long>(std::llround(options.seconds * options.fps));
    const double frameSeconds = 1.0 / options.fps;
    std::size_t nextEvent = 0;
    long long frame = 0;
    for (; frame < frames && !engine.QuitRequested(); ++frame) {
        const double frameTime = engine.GetTime().unscaledTime + frameSeconds;
        while (nextEvent < script.events.size() &&
               script.events[nextEvent].seconds <= frameTime + 1e-9) {
            ApplyInput(engine, script.events[nextEvent++]);
        }
        engine.RunFrame();
        if (options.trace > 0 && (frame + 1) % options.trace == 0) {
            out << TraceLine(engine).dump() << "\n";
        }
    }
    return frame;
}

void PrintSummary(long long frames, double gameSeconds,
                  std::chrono::steady_clock::time_point wallStart, std::ostream& out) {
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    out << "summary: frames=" << frames << " game_s=" << Seconds(gameSeconds)
        << " wall_s=" << Seconds(wall) << " speed=" << std::fixed << std::setprecision(1)
        << (wall > 0 ? gameSeconds / wall : 0.0) << "x peak_rss_mb=" << std::setprecision(1)
        << PeakRssMegabytes() << "\n";
}

}  // namespace

int RunHeadless(const Options& options, std::ostream& out) {
    const auto wallStart = std::chrono::steady_clock::now();
    InputScript script;
    std::unique_ptr<engine::net::LocalServer> server;
    StartupSettings startup;
    if (!LoadScript(options, script, out) || !ServeConfiguration(options, server, startup, out)) {
        return 2;
    }
    ApplyAddressOptions(options, startup);
    engine::Random::Seed(options.seed);

    // Until the game runs, lines are stamped with time 0 (a damaged settings file, say).
    engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
        out << FormatLine(0.0, level, text, {});
    });
    std::unique_ptr<engine::SettingsStore> settings;
    if (!options.settingsFile.empty()) {
        settings = std::make_unique<engine::FileSettings>(options.settingsFile);
    }
    GameSession session(MakeSessionConfig(options, startup, settings.get()));
    engine::Engine& engine = session.GetEngine();
    const std::string serverBase = server ? server->Url("") : std::string();
    engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
        out << FormatLine(engine.GetTime().time, level, text, serverBase);
    });
    engine.Scenes().AddLoadedListener(
        [](engine::Scene& scene) { engine::Log::Message("scene loaded: " + scene.Name()); });
    engine.Scenes().AddUnloadedListener(
        [](const std::string& name) { engine::Log::Message("scene unloaded: " + name); });
    engine.Scenes().LoadScene("StartScene");

    const long long frames = RunFrames(engine, options, script, out);
    const double gameSeconds = engine.GetTime().time;
    engine.Scenes().UnloadEverything();
    engine::Log::SetSink({});
    if (options.summary) PrintSummary(frames, gameSeconds, wallStart, out);
    return 0;
}

}  // namespace parkour::app
