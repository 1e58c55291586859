// Pictures of the guards and the boss: a guard running at the player in World 01's third
// room, and the warden's fight in World 02 with its health bar on the play screen.

#include <string>

#include <gtest/gtest.h>

#include "window_harness.h"

namespace parkour::app {
namespace {

using window_test::Rgb;
using window_test::RunGame;
using window_test::Shot;
using window_test::TempPath;
using window_test::White;
using window_test::WriteScript;

// Settings for a run of world `map` whose checkpoints were all reached before, so no
// checkpoint screen covers the picture.
std::string SettingsWithCheckpointsDone(const std::string& name, const std::string& map) {
    std::string text = "{\"map\": \"" + map + "\"";
    for (const char* checkpoint : {"CheckPoint 01", "CheckPoint 02", "CheckPoint 03"})
        text += std::string(", \"") + checkpoint + "World 0" + map + "\": \"done\"";
    return WriteScript(name, text + "}");
}

// The guards' dark blue uniform, darker than the player's shirt.
bool Uniform(Rgb c) {
    return c.b > c.r + 30 && c.b > c.g + 15 && c.b < 150 && c.r < 60;
}

TEST(GuardWindow, AGuardRunsAtThePlayerInItsWatch) {
    const std::string file = TempPath("guard-chase.png");
    // Down the middle of the course, then a step left into the first guard's watch.
    const std::string script =
        WriteScript("guard-chase.txt",
                    "1 click Play\n6 key-down W\n9.5 key Space\n10.42 key Space\n"
                    "16.18 key Space\n20.2 key-up W\n20.2 key-down A\n20.6 key-up A\n");
    std::string log;
    ASSERT_EQ(RunGame({"--offline", "--settings", SettingsWithCheckpointsDone("guard.json", "1"),
                       "--input", script, "--screenshot", file, "--after", "20.65"},
                      &log),
              0)
        << log;
    EXPECT_NE(log.find("scene loaded: World 01"), std::string::npos) << log;
    EXPECT_EQ(log.find("caught the player"), std::string::npos) << "not caught yet:\n" << log;
    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());
    // The nearer guard strides in at the left of the player, the other stands further on.
    EXPECT_GT(shot.Share(430, 370, 500, 480, Uniform), 0.2) << shot.At(465, 420);
    EXPECT_GT(shot.Share(500, 340, 560, 390, Uniform), 0.2) << shot.At(527, 365);
    // (The shirt's side away from the sun, in its own shadow, comes nearest the uniform.)
    EXPECT_LT(shot.Share(600, 380, 670, 460, Uniform), 0.1) << "the player's shirt is brighter";
    // The watch is marked red on the floor, left of the free path.
    const auto marking = [](Rgb c) { return c.r > c.g + 30 && c.r > c.b + 60; };
    EXPECT_GT(shot.Share(20, 600, 400, 680, marking), 0.8) << shot.At(200, 640);
    EXPECT_LT(shot.Share(900, 600, 1000, 680, marking), 0.05) << shot.At(950, 640);
}

TEST(GuardWindow, TheBossFightShowsTheWardenAndItsHealthBar) {
    const std::string file = TempPath("boss-fight.png");
    // Past the red-light field (waiting at its edge while the doll watches), through the arena
    // door, then straight at the first attack item, the warden ahead.
    const std::string script =
        WriteScript("boss-fight.txt",
                    "1 click Play\n6 key-down W\n9.15 key Space\n9.85 key-up W\n13.2 key-down W\n"
                    "13.7 key Space\n19.75 key Space\n20.975 key-up W\n20.975 key-down A\n"
                    "21.808 key-up A\n21.808 key-down W\n");
    std::string log;
    ASSERT_EQ(RunGame({"--offline", "--settings", SettingsWithCheckpointsDone("boss.json", "2"),
                       "--input", script, "--screenshot", file, "--after", "22.55"},
                      &log),
              0)
        << log;
    EXPECT_NE(log.find("The Warden: the fight starts"), std::string::npos) << log;
    EXPECT_NE(log.find("The Warden: hit, 2 of 3 hit points left"), std::string::npos) << log;
    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());
    // The warden in red, ahead of the player.
    const auto warden = [](Rgb c) { return c.r > 90 && c.g < 50 && c.b < 50; };
    EXPECT_GT(shot.Share(680, 325, 725, 370, warden), 0.5) << shot.At(702, 345);
    // Its name over the bar, and the bar filled red to two thirds of its width.
    EXPECT_GT(shot.Share(560, 135, 720, 161, White), 0.05);
    const auto fill = [](Rgb c) { return c.r > 170 && c.g < 80 && c.b < 80; };
    EXPECT_GT(shot.Share(395, 173, 710, 191, fill), 0.8) << shot.At(450, 182);
    EXPECT_LT(shot.Share(740, 173, 885, 191, fill), 0.05) << shot.At(800, 182);
    EXPECT_GT(shot.Share(610, 171, 670, 193, White), 0.05) << "the count, 2 / 3";
}

}  // namespace
}  // namespace parkour::app
