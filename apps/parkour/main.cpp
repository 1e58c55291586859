// parkour: the game in its window. Without a display it says so and points at the headless
// simulator; it never falls back to running without a window.
#include <iostream>
#include <string>
#include <vector>

#include "engine/settings.h"
#include "engine/window.h"
#include "game_app.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << parkour::app::Usage("parkour");
        return 0;
    }
    std::string error;
    auto options = parkour::app::ParseOptions(args, error);
    if (!options) {
        std::cerr << "parkour: " << error << "\n" << parkour::app::Usage("parkour");
        return 2;
    }
    std::string why;
    if (!engine::platform::DisplayAvailable(why)) {
        std::cerr << "parkour: there is no display to open the game window on (" << why
                  << ").\n"
                     "parkour: to run the game without a window, use the simulator: "
                     "parkour-sim (it takes the same options but the window's); or give "
                     "SDL_VIDEODRIVER=offscreen to draw into an invisible window.\n";
        return 1;
    }
    if (options->settingsFile.empty())
        options->settingsFile = engine::DefaultSettingsPath("parkour").string();
    std::cout << "parkour: stored settings in " << options->settingsFile << "\n";
    return parkour::app::RunWindowed(*options, std::cout);
}
