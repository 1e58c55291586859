// parkour: the game. The window comes with the renderer; until then it runs the game loop
// headless from the start scene and says so.
#include <iostream>
#include <string>
#include <vector>

#include "engine/settings.h"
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
    if (options->settingsFile.empty())
        options->settingsFile = engine::DefaultSettingsPath("parkour").string();
    std::cout << "parkour: stored settings in " << options->settingsFile << "\n";
    std::cout
        << "parkour: there is no window yet; running the headless game loop from StartScene for "
        << options->seconds << " seconds.\n";
    return parkour::app::RunHeadless(*options, std::cout, parkour::app::AppKind::Game);
}
