// The racing bots in the game's window: figures running ahead of the player with their names
// above them, the ranking at the left and the notice of the latest bot to join.

#include <string>

#include <gtest/gtest.h>

#include "window_harness.h"

namespace parkour::app {
namespace {

using namespace window_test;

// The join notice's green.
bool NoticeGreen(Rgb c) {
    return c.g > 200 && c.r > 100 && c.r < 190 && c.b > 100 && c.b < 190;
}

// A runner's shirt other than the player's blue: red, green, yellow, black or white figures
// against the green ground, the grey walls and the sky.
bool RunnerShirt(Rgb c) {
    const bool red = c.r > 150 && c.g < 90 && c.b < 90;
    const bool green = c.g > 120 && c.r < 90 && c.b < 90 && c.g > c.r + 60;
    const bool yellow = c.r > 180 && c.g > 150 && c.b < 80;
    const bool black = c.r < 50 && c.g < 50 && c.b < 55;
    return red || green || yellow || black;
}

TEST(GameWindow, BotsRunAheadWithTheirNamesAndTheRankingAndJoinNoticeShow) {
    const std::string file = TempPath("bots.png");
    const std::string script = WriteScript("bots.txt", "1 click Play\n");
    std::string log;
    ASSERT_EQ(RunGame({"--offline", "--fps", "30", "--input", script, "--screenshot", file,
                       "--after", "9"},
                      &log),
              0)
        << log;
    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());
    // Two bots have joined by now (the first once the loading screen went, at about 5 s):
    // three lines of ranking below the pause button.
    EXPECT_GT(shot.Share(10, 150, 200, 240, White), 0.03) << "the ranking";
    EXPECT_LT(shot.Share(10, 250, 200, 320, White), 0.005) << "only three lines";
    EXPECT_GT(shot.Share(400, 88, 880, 125, NoticeGreen), 0.02) << "the join notice";
    // Ahead on the course: the runners' figures and the names floating above them.
    EXPECT_GT(shot.Share(480, 270, 900, 420, RunnerShirt), 0.005) << shot.At(700, 360);
    EXPECT_GT(shot.Share(480, 260, 900, 320, White), 0.004) << "the name tags";
}

}  // namespace
}  // namespace parkour::app
