#pragma once
/// Setting up and running the game headless: the shared core of `parkour` and `parkour-sim`.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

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
    /// File served as the remote document by a loopback server; empty runs none.
    std::string serveConfig;
    int connectivityStatus = 200;
    std::string inputFile;
    /// Print a state line every N frames; 0 prints none.
    int trace = 0;
    /// Print the closing summary line.
    bool summary = true;
};

/// Reads `args` (without the program name). On failure returns nothing and sets `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

/// The usage text of the options.
std::string Usage(const std::string& program);

/// Runs the game from "StartScene" on a fixed clock, printing the log, scene changes, trace
/// lines and the summary to `out`. Returns the process exit code (0 on success).
int RunHeadless(const Options& options, std::ostream& out);

}  // namespace parkour::app
