// The results screen in the game's window, at the end of a scripted run of World 01.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "window_harness.h"

namespace parkour::app {
namespace {

using namespace window_test;

// The place's gold and the buttons' green and blue.
bool Gold(Rgb c) {
    return c.r > 200 && c.g > 160 && c.g < 225 && c.b < 110;
}
bool ButtonGreen(Rgb c) {
    return Near(c, {64, 178, 89}, 40);
}
bool ButtonBlue(Rgb c) {
    return Near(c, {64, 115, 217}, 40);
}

TEST(GameWindow, TheResultsScreenShowsThePlaceTheTimesAndTheWaysOn) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) /
        ("GameWindow.TheResultsScreen-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "results.png").string();
    const std::string script = (folder / "run.txt").string();
    const std::string settings = (folder / "settings.json").string();
    std::filesystem::remove(settings);
    std::ofstream(script) << "8.5 key-down W\n12.0 key Space\n12.92 key Space\n18.68 key Space\n"
                             "21.2 key-up W\n26.1 key-down W\n28.8 key Space\n30.22 key Space\n";
    std::string log;
    ASSERT_EQ(RunGame({"--seconds", "40", "--input", script, "--settings", settings, "--screenshot",
                       file, "--after", "34"},
                      &log),
              0)
        << log;
    EXPECT_NE(log.find("Results: "), std::string::npos) << log;
    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());
    // 1280×720: the panel in the middle, the place in gold above the times, the two buttons
    // side by side below them.
    EXPECT_GT(shot.Share(460, 170, 820, 260, Gold), 0.05) << shot.At(640, 215);
    EXPECT_GT(shot.Share(400, 290, 880, 360, White), 0.02) << "the times";
    EXPECT_GT(shot.Share(400, 510, 620, 600, ButtonGreen), 0.3) << shot.At(473, 553);
    EXPECT_GT(shot.Share(660, 510, 880, 600, ButtonBlue), 0.3) << shot.At(807, 553);
}

}  // namespace
}  // namespace parkour::app
