// parkour-sim: the game headless on a fixed clock, for tests, benchmarks and acceptance runs.
#include <iostream>
#include <string>
#include <vector>

#include "game_app.h"

// Turns the command line into options for a headless run and returns that run's result as the exit
// code; help exits with 0, unusable options with 2.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Help counts only as the first argument; anywhere later it goes to ParseOptions like the
    // rest.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << parkour::app::Usage("parkour-sim");
        return 0;
    }
    std::string error;
    const auto options = parkour::app::ParseOptions(args, error);
    if (!options) {
        std::cerr << "parkour-sim: " << error << "\n" << parkour::app::Usage("parkour-sim");
        return 2;
    }
    // Window options get through ParseOptions, so they are refused here, before the run starts.
    if (options->UsesWindow()) {
        std::cerr
            << "parkour-sim: --fullscreen, --gles, --fixed-clock, --window and --screenshot are "
               "options of the game's window: run parkour for them\n";
        return 2;
    }
    return parkour::app::RunHeadless(*options, std::cout);
}
