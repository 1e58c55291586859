/*
 * Turns command-line words into Options and runs one game session from them, headless or in a
 * window. ParseOptions settles the options first; RunApp then checks the content folder, reads the
 * input script, starts a loopback server for addresses that were not given, builds the session and
 * hands it to RunFrames. RunFrames applies script events just before the frame that covers their
 * time, steps the session, and feeds the speed meter and the optional statistics and trace. Log
 * lines reach the caller's stream through a sink that refers to RunApp's locals, so the sink has
 * to be cleared before those locals go away.
 */
#include "game_app.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <limits>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "boosters/booster_manager.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/http.h"
#include "engine/input.h"
#include "engine/local_server.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/screen.h"
#include "engine/settings.h"
#include "engine/ui.h"
#include "engine/wav_recorder_output.h"
#include "flow/gameplay_manager.h"
#include "flow/startup_settings.h"
#include "game_session.h"
#include "input_script.h"
#include "player/player.h"
#include "player/simple_character_controller.h"
#include "race_stats.h"
#include "racing/bot_manager.h"
#include "racing/jumper_bot.h"
#include "rooms/checkpoint.h"
#include "scripted_controls.h"
#include "step_timer.h"
#include "trace_line.h"

namespace parkour::app {
namespace {

// Both paths serve twice, to register the page on the loopback server and to build the URL the
// game is given, so the two cannot disagree.
constexpr const char* kConnectivityPath = "/connectivity.txt";
constexpr const char* kConfigPath = "/config/remote.json";

// Takes the text only when the stream reads it to its very end: "2.5" passes, "2.5s" and "2.5 " do
// not. The finiteness test matters because a NaN would slip past callers' checks such as number <
// 0.
bool ParseNumber(const std::string& text, double& out) {
    std::istringstream in(text);
    return static_cast<bool>(in >> out) && in.eof() && std::isfinite(out);
}

// A number too large for long long makes the extraction fail, and "12.5" stops at the point before
// the end, so both are refused. The output may have been overwritten even when the result is
// false.
bool ParseInt(const std::string& text, long long& out) {
    std::istringstream in(text);
    return static_cast<bool>(in >> out) && in.eof();
}

// Digits only: a sign or a number past 64 bits is refused rather than wrapped.
bool ParseUnsigned(const std::string& text, std::uint64_t& out) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, out);
    // Comparing stop with end refuses trailing characters, as in "12x", where the conversion
    // itself succeeds with 12.
    return !text.empty() && error == std::errc() && stop == end;
}

// The options that take a value (the others are switches).
bool TakesValue(const std::string& flag) {
    // A flag in this set makes ParseOptions consume the next word as its value, so a new valued
    // option needs an entry here as well as a branch there. The set is built once, on the first
    // call.
    static const std::set<std::string, std::less<>> kValued = {"--seconds",
                                                               "--after",
                                                               "--screenshot",
                                                               "--fps",
                                                               "--seed",
                                                               "--trace",
                                                               "--connectivity-status",
                                                               "--http-connect-timeout",
                                                               "--http-timeout",
                                                               "--http-max-body",
                                                               "--json-max-depth",
                                                               "--picture-url",
                                                               "--application-url",
                                                               "--settings",
                                                               "--content",
                                                               "--config-url",
                                                               "--connectivity-url",
                                                               "--serve-config",
                                                               "--input",
                                                               "--record-audio",
                                                               "--window"};
    return kValued.count(flag) > 0;
}

// The process's own peak resident memory (VmHWM). getrusage's figure is not: it starts from
// the parent's peak when the parent was larger, as a big test driver is.
double PeakRssMegabytes() {
    // Where this file cannot be opened the loop reads no line and the result is 0.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        long long kilobytes = 0;
        // The result counts conversions, so 1 means that the label matched and a number followed.
        // A blank in the format accepts any run of spaces or tabs. 204800 kB gives 200 megabytes.
        if (std::sscanf(line.c_str(), "VmHWM: %lld kB", &kilobytes) == 1)
            return static_cast<double>(kilobytes) / 1024.0;
    }
    return 0;
}

// Keeps three decimals whatever the value, so 1.5 becomes "1.500" and stamps have an even form.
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
    // An empty search text would be found at every position, and the loop would go on inserting
    // for ever.
    if (!serverBase.empty()) {
        for (auto at = message.find(serverBase); at != std::string::npos;
             at = message.find(serverBase, at)) {
            message.replace(at, serverBase.size(), "http://127.0.0.1:<port>/");
        }
    }
    return "[" + Seconds(seconds) + "] " + kind + message + "\n";
}

// Default stream formatting keeps up to six significant digits and drops trailing zeros: 960 gives
// "960" and 0.5 gives "0.5".
std::string Number(float value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string Point(glm::vec2 point) {
    return "(" + Number(point.x) + ", " + Number(point.y) + ")";
}

// "Name", or "Name" on "Screen" when it lies on a screen of another name.
std::string Describe(const engine::GameObject& object) {
    std::string text = "\"" + object.Name() + "\"";
    const auto* canvas = object.GetComponentInParent<engine::ui::Canvas>();
    // Going from the nearest canvas to its root names the outermost screen even when canvases are
    // nested. Without a canvas above the object only its own name is given.
    const engine::GameObject* screen = canvas ? &canvas->RootCanvas()->GetGameObject() : nullptr;
    // An object that is itself the screen is named once, not as lying on itself.
    if (screen && screen != &object) text += " on \"" + screen->Name() + "\"";
    return text;
}

// A depth rather than a flag, so that leaving an inner scope does not end an outer one. Each
// thread counts its own, so work on another thread is not taken for the script's.
thread_local int scriptedInputDepth = 0;

// Marks the script's own work for `InScriptedInput`.
class ScriptedInputScope {
public:
    ScriptedInputScope() { ++scriptedInputDepth; }
    ~ScriptedInputScope() { --scriptedInputDepth; }
    // A copy would lower the depth on destruction without having raised it, so copying is ruled
    // out.
    ScriptedInputScope(const ScriptedInputScope&) = delete;
    ScriptedInputScope& operator=(const ScriptedInputScope&) = delete;
};

std::string Prefix(const InputEvent& event) {
    return "input line " + std::to_string(event.line) + ": ";
}

// Reports the missing event system itself, naming the script line, so callers only have to return
// when they get null.
engine::ui::EventSystem* EventSystemFor(engine::Engine& engine, const InputEvent& event) {
    auto* events = engine.Get<engine::ui::EventSystem>();
    if (!events) engine::Log::Warning(Prefix(event) + "there is no event system to press with");
    return events;
}

// Presses and releases the top-most active button of that name at its centre, in the next
// frame's interface step, as a finger would: what covers the button takes the press. It
// counts as clicked when the button's click callback ran (a button that cannot be used
// hears the press but does nothing).
void ClickButton(engine::Engine& engine, const InputEvent& event) {
    auto* events = EventSystemFor(engine, event);
    if (!events) return;
    engine::ui::Button* button = events->FindButton(event.name);
    if (!button) {
        engine::Log::Warning(Prefix(event) + "no active button \"" + event.name + "\"");
        return;
    }
    // The centre is measured now, while the tap is handled later; a button that moves in between
    // is pressed where it was.
    const glm::vec2 point =
        events->ScreenCenter(engine::ui::RectTransform::Of(button->GetGameObject()));
    const std::string what = Prefix(event) + "click \"" + event.name + "\" at " + Point(point);
    // Shared between the click listener and the tap callback, both of which run after this
    // function has returned. Each holds its own reference, so the flag lives as long as either
    // needs it.
    auto clicked = std::make_shared<bool>(false);
    const engine::ListenerId listener = button->onClick.Add([clicked] { *clicked = true; });
    // The button may be destroyed before the tap is answered, perhaps by the click itself. The
    // callback therefore asks the reference again and skips the removal when it yields null.
    const engine::Ref<engine::ui::Button> target(button);
    events->QueueTap(point, [what, target, clicked, listener](const engine::ui::TapResult& result) {
        const ScriptedInputScope scripted;
        // The listener is for this one tap. Left in place, each further scripted click on the same
        // button would add another.
        if (engine::ui::Button* pressed = target.Get()) pressed->onClick.Remove(listener);
        const std::string hit = result.hit ? "hit " + Describe(*result.hit) : "hit nothing";
        // The flag decides the outcome, not the object hit: with a cover over the button the line
        // names the cover and ends in "not clicked", as a warning.
        if (*clicked) {
            engine::Log::Message(what + ": " + hit + ", clicked");
        } else {
            engine::Log::Warning(what + ": " + hit + ", not clicked");
        }
    });
}

// A press and release at a point given in reference pixels (1920×1080, from the bottom-left
// corner), scaled to the screen.
void TapAt(engine::Engine& engine, const InputEvent& event) {
    auto* events = EventSystemFor(engine, event);
    if (!events) return;
    // Works per axis: on a 1280×720 screen the reference point (960, 540) becomes (960·1280/1920,
    // 540·720/1080) = (640, 360). The log line below keeps the reference point, so its coordinates
    // read the same on any screen size.
    const glm::vec2 point = event.value * engine::ScreenSize(engine) / engine::Screen::kDefaultSize;
    const std::string what = Prefix(event) + "tap at " + Point(event.value);
    events->QueueTap(point, [what](const engine::ui::TapResult& result) {
        const ScriptedInputScope scripted;
        std::string text = what + (result.hit ? " hit " + Describe(*result.hit) : " hit nothing");
        // The object hit and the object clicked are reported separately, since a tap may hit
        // something without clicking anything.
        if (result.clicked) text += " and clicked " + Describe(*result.clicked);
        engine::Log::Message(text);
    });
}

// Only hands the event on. Keys and touches are queued in the engine's input, clicks and taps in
// its event system, while joystick and drag values go to ScriptedControls, which acts on them when
// RunFrames calls BeforeFrame.
void ApplyInput(engine::Engine& engine, const InputEvent& event, ScriptedControls& controls) {
    auto& input = *engine.Get<engine::input::Input>();
    using Kind = InputEvent::Kind;
    switch (event.kind) {
        case Kind::Key:
            input.QueueKeyPress(event.key);
            break;
        case Kind::KeyDown:
            input.QueueKeyDown(event.key);
            break;
        case Kind::KeyUp:
            input.QueueKeyUp(event.key);
            break;
        case Kind::Joystick:
            controls.SetJoystick(event.value, event.line);
            break;
        case Kind::Drag:
            controls.AddDrag(event.value, event.line);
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
        case Kind::Click:
            ClickButton(engine, event);
            break;
        case Kind::Tap:
            TapAt(engine, event);
            break;
    }
}

}  // namespace

// Holds only on the thread that is running one of the two tap-result callbacks above, as those are
// where the scope is opened.
bool InScriptedInput() {
    return scriptedInputDepth > 0;
}

namespace {

// Opened as binary so that the bytes arrive unchanged. The output is touched only once the file is
// open, and an empty file counts as read, giving an empty text.
bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

}  // namespace

// The address options that contradict each other.
static bool CheckAddressOptions(const Options& options, std::string& error) {
    const bool bothGiven = !options.configUrl.empty() && !options.connectivityUrl.empty();
    // ServeConfiguration sets nothing up when offline, but ApplyAddressOptions would still copy a
    // URL that was given. Refusing the combination here is what keeps an offline run free of both
    // addresses.
    if (options.offline && (!options.configUrl.empty() || !options.connectivityUrl.empty() ||
                            !options.serveConfig.empty())) {
        error =
            "--offline sets no address: it cannot be combined with --config-url, "
            "--connectivity-url or --serve-config";
        return false;
    }
    if (bothGiven && !options.serveConfig.empty()) {
        error =
            "--serve-config has nothing to serve: --config-url and --connectivity-url are "
            "both given";
        return false;
    }
    return true;
}

std::string Usage(const std::string& program) {
    std::string text =
        "usage: " + program +
        " [--seconds N] [--fps N] [--seed N] [--settings FILE] [--content DIR]\n"
        "       [--config-url URL] [--connectivity-url URL] [--serve-config FILE]\n"
        "       [--connectivity-status N] [--offline] [--input FILE] [--trace N]\n"
        "       [--picture-url URL] [--application-url URL] [--http-connect-timeout S]\n"
        "       [--http-timeout S] [--http-max-body BYTES] [--json-max-depth N]\n"
        "       [--race-stats] [--step-times] [--record-audio FILE]\n";
    // Only the help text depends on the program name. ParseOptions takes the window options either
    // way, and a headless run does not use them.
    if (program != "parkour-sim") {
        text +=
            "       [--fullscreen] [--gles] [--fixed-clock] [--window WxH]\n"
            "       [--screenshot FILE [--after SECONDS]]\n";
    }
    return text;
}

namespace {

// "WxH" with both sides whole numbers from 1 to 16384.
bool ParseWindowSize(const std::string& value, int& width, int& height) {
    // Splits at the first "x": "390x844" gives 390 and 844. In "390x844x2" the second half is
    // "844x2", which ParseInt refuses, and a missing side leaves an empty text, refused as well.
    const std::size_t x = value.find('x');
    if (x == std::string::npos) return false;
    long long w = 0, h = 0;
    if (!ParseInt(value.substr(0, x), w) || !ParseInt(value.substr(x + 1), h)) return false;
    if (w < 1 || h < 1 || w > 16384 || h > 16384) return false;
    // The outputs are written only after both sides have passed, so a refused size leaves the
    // caller's values alone. The range test above makes the narrowing to int exact.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Most frames a run may be asked for: far beyond any real run, and small enough that the
// frame count and game time stay exact (a double counts whole numbers exactly up to 2^53).
constexpr double kMostFrames = 1e15;

// A run whose length in frames overflows would end at once and look like a success.
bool CheckRunLength(const Options& options, std::string& error) {
    // At 60 frames a second this is about 1.67e13 seconds. It serves only the message; the test
    // itself multiplies.
    const double longest = kMostFrames / options.fps;
    for (const auto& [flag, seconds] :
         {std::pair{"--seconds", options.seconds}, std::pair{"--after", options.screenshotAfter}}) {
        // A product that overflows to infinity fails this comparison too, so it is reported like
        // any other overlong run.
        if (seconds * options.fps <= kMostFrames) continue;
        std::ostringstream text;
        text << flag << " " << seconds << " is too long a run at " << options.fps
             << " frames a second: give at most " << longest << " seconds";
        error = text.str();
        return false;
    }
    return true;
}

}  // namespace

// Stops at the first problem, returning nothing and leaving the reason in `error`. When a valued
// option is repeated the last one wins.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options options;
    bool afterGiven = false;
    options.contentDir = PARKOUR_CONTENT_DIR;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        // A new switch has to be added to this test and to the chain below. The chain ends in the
        // fixed clock without testing for it, so a switch named only here would turn that on
        // instead.
        if (flag == "--offline" || flag == "--fullscreen" || flag == "--gles" ||
            flag == "--fixed-clock" || flag == "--race-stats" || flag == "--step-times") {
            (flag == "--offline"      ? options.offline
             : flag == "--fullscreen" ? options.fullscreen
             : flag == "--gles"       ? options.gles
             : flag == "--race-stats" ? options.raceStats
             : flag == "--step-times" ? options.stepTimes
                                      : options.fixedClock) = true;
            continue;
        }
        if (!TakesValue(flag)) {
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test: "--speed" is an unknown option, "speed" an unknown argument.
            error = (flag.rfind("--", 0) == 0 ? "unknown option " : "unknown argument ") + flag;
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = "option " + flag + " needs a value";
            return std::nullopt;
        }
        // Steps past the value so that the loop does not read it as a flag. It is taken as it
        // stands, even if it starts with dashes: "--input --offline" names a script file called
        // "--offline".
        const std::string& value = args[++i];
        double number = 0;
        long long integer = 0;
        if (flag == "--seconds") {
            // The comma operator in the return stores the message first and then yields the empty
            // result; the branches below refuse their values in the same way.
            if (!ParseNumber(value, number) || number < 0)
                return error = "--seconds needs a number of 0 or more", std::nullopt;
            options.seconds = number;
            // Remembered apart from the number because a windowed run without a given length goes
            // on until it is closed, whatever the default says.
            options.secondsGiven = true;
        } else if (flag == "--after") {
            if (!ParseNumber(value, number) || number < 0)
                return error = "--after needs a number of game seconds, 0 or more", std::nullopt;
            options.screenshotAfter = number;
            // A separate flag, since an explicit "--after 0" could not be told from an absent one
            // by its value.
            afterGiven = true;
        } else if (flag == "--window") {
            if (!ParseWindowSize(value, options.windowWidth, options.windowHeight))
                return error = "--window needs a size such as 390x844, each side 1 to 16384",
                       std::nullopt;
        } else if (flag == "--screenshot") {
            if (value.empty()) return error = "--screenshot needs a file name", std::nullopt;
            options.screenshotFile = value;
        } else if (flag == "--fps") {
            // The lower bound also protects the divisions by the frame rate in CheckRunLength and
            // RunFrames.
            if (!ParseInt(value, integer) || integer < 1 || integer > 1000)
                return error = "--fps needs a whole number from 1 to 1000", std::nullopt;
            options.fps = static_cast<int>(integer);
        } else if (flag == "--seed") {
            // Parsed straight into the options; a failed parse may leave a partial number there,
            // but the whole object is then dropped.
            if (!ParseUnsigned(value, options.seed))
                return error = "--seed needs a whole number from 0 to " +
                               std::to_string(std::numeric_limits<std::uint64_t>::max()),
                       std::nullopt;
        } else if (flag == "--trace") {
            // The upper bound makes the cast to int below exact. Zero is allowed and means no
            // trace lines, as RunFrames prints them only for a positive interval.
            if (!ParseInt(value, integer) || integer < 0 ||
                integer > std::numeric_limits<int>::max())
                return error = "--trace needs a whole number from 0 to " +
                               std::to_string(std::numeric_limits<int>::max()),
                       std::nullopt;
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
        } else if (flag == "--record-audio") {
            if (value.empty()) return error = "--record-audio needs a file name", std::nullopt;
            options.recordAudioFile = value;
        } else {
            // TakesValue has already turned away unknown flags, so only one that is listed there
            // without a branch here arrives at this point.
            error = "unknown option " + flag;
            return std::nullopt;
        }
    }
    // The checks that look at several options wait until all words are read, so the order of the
    // flags does not matter: --fps may follow --seconds, and --screenshot may follow --after.
    if (!CheckAddressOptions(options, error)) return std::nullopt;
    if (!CheckRunLength(options, error)) return std::nullopt;
    if (afterGiven && options.screenshotFile.empty())
        return error = "--after says when to take a --screenshot, and none was asked for",
               std::nullopt;
    return options;
}

namespace {

// Reads the input script named by the options; false (reported) when it cannot be read.
bool LoadScript(const Options& options, InputScript& script, std::ostream& out) {
    // Without a script file the script stays empty, and the run simply has no events to feed.
    if (options.inputFile.empty()) return true;
    std::error_code error;
    // A folder opens as a stream that reads nothing: it would pass as an empty script.
    if (std::filesystem::is_directory(options.inputFile, error)) {
        out << "error: the input script " << options.inputFile << " is a folder, not a file\n";
        return false;
    }
    std::ifstream in(options.inputFile);
    if (!in) {
        out << "error: cannot read the input script " << options.inputFile << "\n";
        return false;
    }
    script = ParseInputScript(in);
    // Tells a read error part-way from the ordinary end of the file, which does not set this
    // state. Otherwise a script cut short would run as if it were complete.
    if (in.bad()) {
        out << "error: cannot read the input script " << options.inputFile << "\n";
        return false;
    }
    if (!script.error.empty()) {
        out << "error: " << options.inputFile << ": " << script.error << "\n";
        return false;
    }
    return true;
}

// Everything the run loads comes from the content folder: one that is not there is named
// before anything in it is looked for.
bool CheckContentFolder(const Options& options, std::ostream& out) {
    std::error_code error;
    // Looked up once, and both the test and the wording of the message use that answer. A missing
    // folder comes back as a status instead of an exception.
    const std::filesystem::file_status status = std::filesystem::status(options.contentDir, error);
    if (std::filesystem::is_directory(status)) return true;
    out << "error: the content folder " << options.contentDir
        << (std::filesystem::exists(status) ? " is not a folder" : " does not exist")
        << " (--content DIR names it)\n";
    return false;
}

// The loopback server that stands in for the addresses not given on the command line, and
// what it serves.
struct StandIn {
    // Null when both addresses are given or the run is offline. RunApp declares the holder before
    // the session, so the server outlives the session that uses its URLs.
    std::unique_ptr<engine::net::LocalServer> server;
    /// What the run is told about it ("" when there is none).
    std::string note;
};

std::string BundledConfiguration(const Options& options) {
    return (std::filesystem::path(options.contentDir) / "config" / "remote.json").string();
}

// Points each address not given on the command line at a loopback server that answers the
// connectivity page and serves the remote document (the --serve-config file, else the
// bundled one). Nothing with --offline. False (reported) when it cannot be set up.
bool ServeConfiguration(const Options& options, StandIn& standIn, StartupSettings& startup,
                        std::ostream& out) {
    // The two services are decided independently: with only --config-url given, the connectivity
    // page is still served and no document is read.
    const bool serveConnectivity = !options.offline && options.connectivityUrl.empty();
    const bool serveDocument = !options.offline && options.configUrl.empty();
    if (!serveConnectivity && !serveDocument) return true;
    const bool bundled = options.serveConfig.empty();
    const std::string file = bundled ? BundledConfiguration(options) : options.serveConfig;
    std::string document;
    // Read before the server starts, so an unreadable file ends the set-up without one having been
    // started.
    if (serveDocument && !ReadFile(file, document)) {
        out << "error: cannot read the configuration file " << file
            << (bundled ? " (give --serve-config FILE, --config-url URL or --offline)" : "")
            << "\n";
        return false;
    }
    standIn.server = std::make_unique<engine::net::LocalServer>();
    if (!standIn.server->Start()) {
        out << "error: the loopback server could not start\n";
        return false;
    }
    const std::string base = standIn.server->Url("");
    if (serveConnectivity) {
        // The status comes from the options, so --connectivity-status 503 makes the page answer
        // 503 and lets a run play out an unsuccessful check.
        standIn.server->Serve(kConnectivityPath, options.connectivityStatus, "reachable\n");
        startup.connectivityUrl = standIn.server->Url(kConnectivityPath);
        standIn.note = "the connectivity page";
    }
    if (serveDocument) {
        standIn.server->Serve(kConfigPath, 200, document, "application/json");
        startup.configUrl = standIn.server->Url(kConfigPath);
        // Joined with " and " only when the page is served too. With both, the finished note
        // starts "Serving the connectivity page and the remote document (bundled) on ".
        standIn.note += (standIn.note.empty() ? "" : " and ") +
                        std::string("the remote document ") + (bundled ? "(bundled)" : file);
    }
    standIn.note = "Serving " + standIn.note + " on " + base + " (no address was given)";
    return true;
}

// The addresses and limits given on the command line win over the defaults.
void ApplyAddressOptions(const Options& options, StartupSettings& startup) {
    // For these two addresses, ServeConfiguration fills in a URL only when the option is empty and
    // this function only when it is not, so neither overwrites the other's.
    if (!options.configUrl.empty()) startup.configUrl = options.configUrl;
    if (!options.connectivityUrl.empty()) startup.connectivityUrl = options.connectivityUrl;
    if (!options.pictureUrl.empty()) startup.placeholderPictureUrl = options.pictureUrl;
    if (!options.applicationUrl.empty()) startup.defaultApplicationUrl = options.applicationUrl;
    // Copied without a test, unlike the addresses, so the option's own default replaces the one in
    // the settings.
    startup.maxJsonDepth = options.jsonMaxDepth;
}

// Starts from the preset for the kind of app and lays the options over it. The settings store is
// passed on as a plain pointer without ownership, so the caller must keep it alive as long as the
// session; it is null when no settings file was named.
SessionConfig MakeSessionConfig(const Options& options, AppKind kind, bool windowed,
                                const StartupSettings& startup, engine::SettingsStore* settings) {
    SessionConfig config =
        kind == AppKind::Game ? SessionConfig::Game() : SessionConfig::Simulation();
    if (!windowed) {
        // Drops a window that the preset may bring, so the game's own preset can also be run
        // headless.
        config.window.reset();
    } else {
        if (!config.window) config.window.emplace();
        config.window->fullscreen = options.fullscreen;
        // Testing the width is enough, because ParseWindowSize sets both sides or neither; without
        // --window the preset's size stays.
        if (options.windowWidth > 0) {
            config.window->width = options.windowWidth;
            config.window->height = options.windowHeight;
        }
        config.window->api = options.gles ? engine::platform::GraphicsApi::OpenGLES30
                                          : engine::platform::GraphicsApi::OpenGL33;
        // Looked at only for a windowed run; a headless one keeps the clock and HTTP mode of its
        // preset. The stepped clock also makes HasTimeLeft count frames instead of seconds.
        if (options.fixedClock) {
            config.clock = SessionClock::Stepped;
            config.httpMode = SessionHttp::Deterministic;
        }
    }
    config.contentDir = options.contentDir;
    config.settings = settings;
    config.startup = startup;
    config.http.connectTimeoutSeconds = options.httpConnectTimeout;
    config.http.totalTimeoutSeconds = options.httpTimeout;
    config.http.maxBodyBytes = static_cast<std::size_t>(options.httpMaxBody);
    config.fps = options.fps;
    return config;
}

// With --record-audio the session's sound goes to a recording instead of its output, which
// `recorder` is left pointing at. False (reported) when the file cannot be written.
bool RecordSound(const Options& options, SessionConfig& config,
                 engine::audio::WavRecorderOutput*& recorder, std::ostream& out) {
    // The recorder pointer stays as the caller set it, null in RunApp, which then knows there is
    // nothing to finish.
    if (options.recordAudioFile.empty()) return true;
    std::string error;
    auto made = engine::audio::WavRecorderOutput::Create(options.recordAudioFile, error);
    if (!made) {
        out << "error: " << error << "\n";
        return false;
    }
    // Taken before ownership moves on, since `made` is empty afterwards. The pointer does not own
    // the recorder and may be used only while the new owner keeps it.
    recorder = made.get();
    // The session makes its output once; the factory hands the recording over then.
    auto handOver = std::make_shared<std::unique_ptr<engine::audio::AudioDevice>>(std::move(made));
    // The shared holder keeps this lambda copyable, which a captured unique_ptr would not. The
    // recording can be handed over once; a second call would return null.
    config.audioDevice = [handOver] { return std::move(*handOver); };
    return true;
}

// Closes the recording, saying how long it is; false when it could not be written whole.
bool FinishRecording(engine::audio::WavRecorderOutput& recorder) {
    std::string error;
    // A failure is logged here and also returned, so that RunApp can turn it into the exit code.
    if (!recorder.Finish(error)) {
        engine::Log::Error("Audio: " + error);
        return false;
    }
    engine::Log::Message("Sound recorded: " + recorder.Path().string() + " (" +
                         Seconds(recorder.SecondsRecorded()) + " s)");
    return true;
}

// True while the run has time left: a fixed count of frames on the stepped clock, real time
// on the steady one. The game in its window runs until it is closed (or its screenshot is
// taken) unless its length was given.
bool HasTimeLeft(GameSession& session, const Options& options, long long frame, bool untilClosed) {
    // Tested before everything else, so a request to quit ends the run even when it has a fixed
    // length with time left.
    if (session.GetEngine().QuitRequested()) return false;
    if (untilClosed) return true;
    // Frames count from 0, so 2.5 seconds at 60 frames a second runs frames 0 to 149. Rounding
    // matters: 0.29 × 100 comes out just below 29 in binary, and cutting it off would lose a
    // frame.
    if (session.Config().clock == SessionClock::Stepped)
        return frame < static_cast<long long>(std::llround(options.seconds * options.fps));
    // Unscaled time is used, so slowing or pausing game time does not lengthen the run.
    return session.GetEngine().GetTime().unscaledTime < options.seconds;
}

// Game time over wall time for the frames of world play (a world and its player loaded:
// start-up and the loading screens left out) and for those in which every bot still races.
struct SpeedMeter {
    struct Span {
        double game = 0, wall = 0;
        // One second of game time worked through in 0.25 seconds of wall time gives 4. A span that
        // never collected any time gives 0 instead of dividing by zero.
        double Speed() const { return wall > 0 ? game / wall : 0.0; }
    };
    Span play, race;

    static bool AllBotsRace() {
        const ParkourBotManager* manager = ParkourBotManager::Ins();
        // Without bots the answer is no; otherwise the loop below would find nothing against it
        // and count play without a race as racing.
        if (!manager || manager->CreatedBots().empty()) return false;
        for (const auto& ref : manager->CreatedBots())
            if (!ref.Get() || ref.Get()->HasFinished()) return false;
        return true;
    }
    void Add(double gameSeconds, double wallSeconds) {
        // Called after the frame has run, so it is the state the frame left behind that decides
        // whether its time counts.
        if (!GameplayManagerPZ::Ins() || !PlayerPZ::Instance()) return;
        play.game += gameSeconds;
        play.wall += wallSeconds;
        // Race time is added on top of play time, so the race span is always a part of the play
        // span.
        if (!AllBotsRace()) return;
        race.game += gameSeconds;
        race.wall += wallSeconds;
    }
};

// Runs the frames, feeding each input event to the first frame at or after its time, and
// printing a trace line every `trace` frames. Returns the frames run.
long long RunFrames(GameSession& session, const Options& options, const InputScript& script,
                    std::ostream& out, bool untilClosed, RaceStats* raceStats,
                    const FrameHooks& hooks, SpeedMeter& speed) {
    engine::Engine& engine = session.GetEngine();
    // Made before the first frame and kept through the loop, as the trace lines of the whole run
    // are given the same object.
    const ReachedCheckpoints reached;
    const double frameSeconds = 1.0 / options.fps;
    std::size_t nextEvent = 0;
    long long frame = 0;
    ScriptedControls controls;
    for (; HasTimeLeft(session, options, frame, untilClosed); ++frame) {
        // The time the coming frame is expected to reach. At 10 frames a second an event at 0.5
        // goes to the frame that starts at 0.4.
        const double frameTime = engine.GetTime().unscaledTime + frameSeconds;
        // Stops at the first event that is not due yet, so events are taken in list order and a
        // later entry waits for those ahead of it. The small allowance keeps rounding in the
        // summed frame times from delaying an event by a frame.
        while (nextEvent < script.events.size() &&
               script.events[nextEvent].seconds <= frameTime + 1e-9) {
            ApplyInput(engine, script.events[nextEvent++], controls);
        }
        // Comes after the events, so that a joystick or drag value set for this frame already
        // counts in it, and before the hook, which sees the controls applied.
        controls.BeforeFrame(engine);
        if (hooks.beforeFrame) hooks.beforeFrame(engine);
        // Both clocks are read right around the session's frame, so the time spent in the hooks
        // and on trace output stays out of the speed figures.
        const double gameBefore = engine.GetTime().time;
        const auto wallBefore = std::chrono::steady_clock::now();
        session.RunFrame();
        speed.Add(
            engine.GetTime().time - gameBefore,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count());
        if (hooks.afterFrame) hooks.afterFrame(engine);
        if (raceStats) raceStats->Sample(engine);
        // Counts finished frames: with an interval of 60 the first line follows frame index 59,
        // and none is printed before the first frame.
        if (options.trace > 0 && (frame + 1) % options.trace == 0) {
            // Flushed, so a long run can be followed while it goes (scripts/soak.sh does).
            out << TraceLine(engine, reached).dump() << "\n" << std::flush;
        }
    }
    return frame;
}

void PrintSummary(long long frames, double gameSeconds,
                  std::chrono::steady_clock::time_point wallStart, const SpeedMeter& speed,
                  std::ostream& out) {
    // Measured from the start of RunApp, so set-up and loading are included; that is why the
    // overall speed can lie well below the play speed printed beside it.
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    out << "summary: frames=" << frames << " game_s=" << Seconds(gameSeconds)
        << " wall_s=" << Seconds(wall) << " speed=" << std::fixed << std::setprecision(1)
        << (wall > 0 ? gameSeconds / wall : 0.0) << "x play_speed=" << speed.play.Speed() << "x";
    // Left out when no frame counted as racing, instead of showing a speed of 0.
    if (speed.race.game > 0) out << " race_speed=" << speed.race.Speed() << "x";
    out << " peak_rss_mb=" << std::setprecision(1) << PeakRssMegabytes() << "\n";
}

// The paced game's frame times: the whole run's average and longest work per frame, then the
// last half second's frame interval, work and worst work.
void PrintFrameTimes(const engine::platform::FramePacer& pacer, std::ostream& out) {
    const engine::platform::FrameStats& stats = pacer.Stats();
    // An average over the whole run, 0 when no frame was recorded: 3 seconds of work in 600 frames
    // is printed as 5.00 ms.
    const double runWork = stats.frames > 0 ? stats.totalWorkSeconds / stats.frames : 0.0;
    out << "frames: run_work_ms=" << std::fixed << std::setprecision(2) << runWork * 1000.0
        << " run_worst_work_ms=" << stats.runWorstWorkSeconds * 1000.0
        << " frame_ms=" << stats.frameSeconds * 1000.0 << " work_ms=" << stats.workSeconds * 1000.0
        << " worst_work_ms=" << stats.worstWorkSeconds * 1000.0
        << " paced_by=" << (pacer.PacedByDisplay() ? "vsync" : "sleep") << "\n";
}

// Saves the window's picture once the game time has come, then ends the run.
struct Screenshot {
    std::string file;
    double after = 0;
    // True from the request until the one attempt to save. Still true after the run, it tells
    // RunApp that the picture never came due.
    bool pending = false;
    bool failed = false;

    void OnFrameDrawn(GameSession& session) {
        engine::Engine& engine = session.GetEngine();
        // The allowance lets a frame whose summed time falls a rounding error short of the
        // requested moment still take the picture.
        if (!pending || engine.GetTime().time + 1e-9 < after) return;
        // Cleared before saving, so a failed attempt is not repeated on a later frame.
        pending = false;
        std::string error;
        // The window is used without a null test: RunApp sets `pending` only for a windowed run
        // and returns early when the window did not open.
        if (session.GetWindow()->SaveScreenshot(file, error)) {
            engine::Log::Message("Screenshot saved: " + file);
        } else {
            engine::Log::Error("Screenshot: " + error);
            failed = true;
        }
        // Ends the run whether or not the picture was saved; HasTimeLeft sees the request before
        // the next frame.
        engine.Quit();
    }
};

// Returns 2 when the set-up is refused, 1 when the window cannot open or the screenshot or
// recording fails, and 0 otherwise. Settings, script and server are declared before the session
// and so are destroyed after it.
int RunApp(const Options& options, std::ostream& out, AppKind kind, bool windowed,
           const FrameHooks& hooks) {
    const auto wallStart = std::chrono::steady_clock::now();
    InputScript script;
    StandIn standIn;
    StartupSettings startup;
    // The first check to fail has printed its reason and the rest are skipped. The server comes
    // last, so it is not started for a run that a bad folder or script would stop.
    if (!CheckContentFolder(options, out) || !LoadScript(options, script, out) ||
        !ServeConfiguration(options, standIn, startup, out)) {
        return 2;
    }
    ApplyAddressOptions(options, startup);
    // Seeded before the session is built, so random draws made during its construction are covered
    // as well.
    engine::Random::Seed(options.seed);

    // Until the game runs, lines are stamped with time 0 (a damaged settings file, say).
    engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
        out << FormatLine(0.0, level, text, {});
    });
    std::unique_ptr<engine::SettingsStore> settings;
    if (!options.settingsFile.empty()) {
        settings = std::make_unique<engine::FileSettings>(options.settingsFile);
    }
    SessionConfig config = MakeSessionConfig(options, kind, windowed, startup, settings.get());
    engine::audio::WavRecorderOutput* recorder = nullptr;
    if (!RecordSound(options, config, recorder, out)) {
        engine::Log::SetSink({});
        return 2;
    }
    // The configuration is moved away here and must not be read afterwards; the session's own copy
    // is reached through Config().
    GameSession session(std::move(config));
    if (windowed && !session.GetWindow()) {
        // Cleared first because the sink is going out of use; the message itself goes straight to
        // the stream, without a time stamp.
        engine::Log::SetSink({});
        out << "error: the game window cannot open: " << session.WindowError()
            << (options.gles ? "" : " (--gles asks for OpenGL ES 3.0 instead)") << "\n";
        return 1;
    }
    engine::Engine& engine = session.GetEngine();
    // Stays empty when no server runs, and FormatLine then leaves messages as they are.
    const std::string serverBase = standIn.server ? standIn.server->Url("") : std::string();
    // Replaces the first sink now that there is a game clock to stamp lines with. It reads the
    // engine, which belongs to the session, so it must be gone before the session is destroyed.
    engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
        out << FormatLine(engine.GetTime().time, level, text, serverBase);
    });
    Screenshot screenshot{options.screenshotFile, options.screenshotAfter,
                          windowed && !options.screenshotFile.empty()};
    session.onFrameDrawn = [&] { screenshot.OnFrameDrawn(session); };
    if (!standIn.note.empty()) engine::Log::Message(standIn.note);
    if (options.offline) engine::Log::Message("Offline: no connectivity or configuration address");
    // Both scene listeners are added before the start scene is loaded, so that its loading is
    // logged too.
    engine.Scenes().AddLoadedListener(
        [](engine::Scene& scene) { engine::Log::Message("scene loaded: " + scene.Name()); });
    engine.Scenes().AddUnloadedListener(
        [](const std::string& name) { engine::Log::Message("scene unloaded: " + name); });
    session.LoadStartScene();

    RaceStats raceStats;
    SpeedMeter speed;
    StepTimer steps;
    if (options.stepTimes) MarkSteps(engine, steps);
    // Only a windowed run without --seconds goes on until closed. The statistics are passed as
    // null unless asked for, which spares the sampling on every frame.
    const long long frames =
        RunFrames(session, options, script, out, windowed && !options.secondsGiven,
                  options.raceStats ? &raceStats : nullptr, hooks, speed);
    // Read before the scenes are unloaded, so the summary and the screenshot message give the
    // moment the last frame ended.
    const double gameSeconds = engine.GetTime().time;
    // Done while the sink is still in place, so the unloading lines appear in the output.
    engine.Scenes().UnloadEverything();
    // Reached when the window was closed early, or when --seconds 5 was combined with --after 10.
    // The missing picture counts as a failure, so the exit code shows it.
    if (screenshot.pending) {
        engine::Log::Error("Screenshot: the run ended at " + Seconds(gameSeconds) +
                           " game seconds, before the picture was due at " +
                           Seconds(screenshot.after));
        screenshot.failed = true;
    }
    // The recording is finished while the session is still alive and the sink can still carry the
    // result, good or bad.
    const bool recorded = !recorder || FinishRecording(*recorder);
    // From here on the report lines go to the stream directly, without stamps, so each JSON line
    // stays readable by a program.
    engine::Log::SetSink({});
    if (options.raceStats) out << raceStats.ToJson().dump() << "\n";
    if (options.stepTimes) out << "steps: " << steps.Json() << "\n";
    if (options.summary) PrintSummary(frames, gameSeconds, wallStart, speed, out);
    // The session may have no pacer, in which case there are no frame times to print.
    if (windowed && options.summary && session.Pacer()) PrintFrameTimes(*session.Pacer(), out);
    return screenshot.failed || !recorded ? 1 : 0;
}

}  // namespace

// The kind selects only the preset; even the game's runs without a window here.
int RunHeadless(const Options& options, std::ostream& out, AppKind kind, const FrameHooks& hooks) {
    return RunApp(options, out, kind, false, hooks);
}

// A window always goes with the game's preset, so there is no kind to choose.
int RunWindowed(const Options& options, std::ostream& out, const FrameHooks& hooks) {
    return RunApp(options, out, AppKind::Game, true, hooks);
}

}  // namespace parkour::app
