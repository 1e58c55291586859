#pragma once
/// Setting up and running the game headless: the shared core of `parkour` and `parkour-sim`.
///
/// Addresses of the start-up sequence: each of the connectivity page and the remote
/// configuration that is not given on the command line is served by a loopback server
/// (127.0.0.1, a free port) that answers the connectivity page and serves the bundled
/// `config/remote.json` of the content folder (or the `--serve-config` file). So a run with no
/// options goes through the whole start-up into the first world; `--offline` sets no
/// address at all and shows the no-internet path.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Engine;
}

namespace parkour::app {

/// Command-line options of a headless run (see the README for their meaning).
struct Options {
    double seconds = 60;
    int fps = 60;
    std::uint64_t seed = 0;
    /// Stored-settings file; empty keeps the settings in memory for this run only.
    std::string settingsFile;
    std::string contentDir;
    std::string configUrl;
    std::string connectivityUrl;
    std::string pictureUrl;
    std::string applicationUrl;
    /// Network limits (seconds, bytes) and the deepest JSON nesting accepted.
    float httpConnectTimeout = 3.f;
    float httpTimeout = 8.f;
    long long httpMaxBody = 1 << 20;
    int jsonMaxDepth = 64;
    /// File the loopback server serves as the remote document; empty serves the bundled one.
    std::string serveConfig;
    /// No addresses and no loopback server: the start-up finds no network.
    bool offline = false;
    int connectivityStatus = 200;
    std::string inputFile;
    /// Print a state line every N frames; 0 prints none.
    int trace = 0;
    /// Print the race's figures (per bot and parkour area, and the finishing order) as one
    /// JSON line at the end of the run.
    bool raceStats = false;
    /// Prints "steps: {json}" at the end: the logic step of the last ten seconds' frames (from
    /// the input to the drawing, the sound's share apart), as the web page measures it.
    bool stepTimes = false;
    /// Print the closing summary line.
    bool summary = true;
    /// Write the game's sound to this WAV file instead of playing it; empty records none.
    std::string recordAudioFile;
    /// True when `--seconds` was given (a screenshot run otherwise lasts until its picture).
    bool secondsGiven = false;

    // The window (the game only).
    bool fullscreen = false;
    /// OpenGL ES 3.0 instead of OpenGL 3.3 core.
    bool gles = false;
    /// The window's size in screen units ("--window WxH", a phone's screen for instance);
    /// 0 keeps the default.
    int windowWidth = 0;
    int windowHeight = 0;
    /// Every frame is exactly 1/fps seconds of game time and downloads complete on the next
    /// frame, as in the simulator, while the window shows each frame.
    bool fixedClock = false;
    /// Save a PNG of the window here once `screenshotAfter` game seconds have passed, then
    /// quit; empty saves none.
    std::string screenshotFile;
    double screenshotAfter = 0;

    /// True when an option only the windowed game has was given.
    bool UsesWindow() const {
        return fullscreen || gles || fixedClock || !screenshotFile.empty() || windowWidth > 0;
    }
};

/// Reads `args` (without the program name). On failure returns nothing and sets `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

/// The usage text of the options.
std::string Usage(const std::string& program);

/// Which app runs: the simulator (stepped clock, deterministic downloads, so runs repeat) or
/// the game (the steady clock with paced frames, asynchronous downloads).
enum class AppKind { Simulator, Game };

/// Called around each frame of a run, after the frame's scripted input was applied: what
/// watches the frames themselves (the allocation tests) sees only the game's work.
struct FrameHooks {
    std::function<void(engine::Engine&)> beforeFrame;
    std::function<void(engine::Engine&)> afterFrame;
};

/// True on the thread running an input script's own work inside a frame: reporting what a
/// scripted click or tap hit. That is the script's finger, not the game, and an allocation
/// count of the game's frames leaves it out.
bool InScriptedInput();

/// Runs the game from "StartScene", printing the log, scene changes, trace lines and the
/// summary to `out`. Returns the process exit code (0 on success).
int RunHeadless(const Options& options, std::ostream& out, AppKind kind = AppKind::Simulator,
                const FrameHooks& hooks = {});

/// Runs the game in its window (which needs a display, or SDL's offscreen driver), printing
/// as `RunHeadless` does. Returns the process exit code: non-zero when the window cannot open
/// or a screenshot asked for was not saved.
int RunWindowed(const Options& options, std::ostream& out, const FrameHooks& hooks = {});

}  // namespace parkour::app
