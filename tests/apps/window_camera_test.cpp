// Pictures of the camera where walls get in its way and of the bots at a shut gate: backed
// against the start's back wall the view rises over the player instead of pressing into its
// head; the warden's defeat shows the whole arena door; the racing bots wait before World
// 01's key gate while it is shut.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "window_harness.h"

namespace parkour::app {
namespace {

using namespace window_test;

// Settings for a run of world `map` whose checkpoints were all reached before, so no
// checkpoint screen covers the picture; the key gate is still shut.
std::string SettingsWithCheckpointsDone(const std::string& name, const std::string& map) {
    std::string text = "{\"map\": \"" + map + "\"";
    for (const char* checkpoint : {"CheckPoint 01", "CheckPoint 02", "CheckPoint 03"})
        text += std::string(", \"") + checkpoint + "World 0" + map + "\": \"done\"";
    return WriteScript(name, text + "}");
}

bool Skin(Rgb c) {
    return c.r > 200 && c.g > 170 && c.b > 130 && c.r > c.b + 20;
}
// Blue, in the sun or in a wall's shadow.
bool PlayerShirt(Rgb c) {
    return c.b > 100 && c.b > c.r + 60 && c.b > c.g + 40;
}
// The first skin's white cap, which the player wears before any skin is chosen (bluish grey
// in a wall's shadow).
bool PlayerCap(Rgb c) {
    const int low = std::min({c.r, c.g, c.b}), high = std::max({c.r, c.g, c.b});
    return low > 80 && high - low < 45;
}
bool OfThePlayer(Rgb c) {
    return Skin(c) || PlayerShirt(c) || PlayerCap(c);
}
// The ground's green, in the sun or in shadow (its tiles' grout is not).
bool Grass(Rgb c) {
    return c.g > 60 && c.g > c.r + 15 && c.g > c.b + 15;
}

TEST(CameraWindow, BackedAgainstAWallTheViewRisesOverThePlayerInsteadOfIntoItsHead) {
    const std::string file = TempPath("camera-wall.png");
    // Backwards from the start until the back wall stops the player, the camera behind it.
    const std::string script =
        WriteScript("camera-wall.txt", "1 click Play\n6 key-down S\n9 key-up S\n");
    std::string log;
    ASSERT_EQ(RunGame({"--offline", "--settings", SettingsWithCheckpointsDone("wall.json", "1"),
                       "--input", script, "--screenshot", file, "--after", "10.5"},
                      &log),
              0)
        << log;
    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());
    // Seen from above, the figure is small in the middle: its head and shoulders, nowhere
    // near the whole picture, and the ground all round it.
    const double player = shot.Share(0, 0, 1280, 450, OfThePlayer);
    EXPECT_GT(player, 0.005) << "the player is in view " << shot.At(640, 360);
    EXPECT_LT(player, 0.08) << "and does not fill it";
    EXPECT_GT(shot.Share(560, 300, 720, 420, OfThePlayer), 0.5) << shot.At(640, 360);
    EXPECT_GT(shot.Share(200, 150, 1080, 300, Grass), 0.8) << shot.At(640, 200);
}

TEST(CameraWindow, TheWardensDefeatShowsTheWholeArenaDoor) {
    const std::string file = TempPath("boss-end-view.png");
    // The fight as in the guards' pictures, the last attack item taken with a step back and
    // right; the end view is held once the camera has glided there.
    const std::string script = WriteScript(
        "boss-end-view.txt",
        "1 click Play\n6 key-down W\n9.15 key Space\n9.85 key-up W\n13.2 key-down W\n"
        "13.7 key Space\n19.75 key Space\n20.975 key-up W\n20.975 key-down A\n21.808 key-up A\n"
        "21.808 key-down W\n22.89 key-up W\n22.89 key-down S\n22.89 key-down D\n"
        "23.55 key-up S\n23.55 key-up D\n");
    std::string log;
    ASSERT_EQ(RunGame({"--offline", "--settings", SettingsWithCheckpointsDone("end.json", "2"),
                       "--input", script, "--screenshot", file, "--after", "24.95"},
                      &log),
              0)
        << log;
    ASSERT_NE(log.find("The Warden is defeated"), std::string::npos) << log;
    EXPECT_EQ(log.find("Arena Door opens"), std::string::npos) << "still shut:\n" << log;
    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());
    // Its red planks and the darker seams between them.
    const auto door = [](Rgb c) {
        return c.r > 35 && c.r < 150 && c.g < 45 && c.b < 45 && c.r > 2 * c.g;
    };
    // The panel in the middle, top to bottom, with the arena's wall round it on every side.
    EXPECT_GT(shot.Share(540, 130, 740, 520, door), 0.98) << shot.At(640, 300);
    EXPECT_LT(shot.Share(520, 60, 760, 105, door), 0.02) << "the wall above the door";
    EXPECT_LT(shot.Share(430, 150, 495, 500, door), 0.02) << "the wall left of it";
    EXPECT_LT(shot.Share(785, 150, 850, 500, door), 0.02) << "the wall right of it";
    EXPECT_LT(shot.Share(540, 545, 740, 580, door), 0.02) << "the ground below it";
}

// Runners' shirts of every colour but the player's blue, against the gate's slate.
// The bots' shirts, red, green, yellow or white, in the sun or in a wall's shadow.
bool RunnerShirt(Rgb c) {
    const bool red = c.r > 120 && c.r > c.g + 60 && c.r > c.b + 60;
    const bool green = c.g > 60 && c.g > c.r + 30 && c.g > c.b + 30;
    const bool yellow = c.r > 100 && c.g > 90 && c.b < 70 && c.r > c.b + 60;
    const int low = std::min({c.r, c.g, c.b}), high = std::max({c.r, c.g, c.b});
    const bool white = low > 110 && high - low < 40;
    return red || green || yellow || white;
}

TEST(CameraWindow, TheBotsWaitBeforeTheShutKeyGate) {
    const std::string file = TempPath("bots-at-gate.png");
    // Over the first pit and hurdle, then stop short of the key: the gate stays shut.
    const std::string script =
        WriteScript("bots-at-gate.txt",
                    "1 click Play\n6 key-down W\n9.5 key Space\n10.42 key Space\n11.3 key-up W\n");
    std::string log;
    ASSERT_EQ(RunGame({"--offline", "--settings", SettingsWithCheckpointsDone("gate.json", "1"),
                       "--input", script, "--screenshot", file, "--after", "28"},
                      &log),
              0)
        << log;
    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());
    // Its bars and the dark panel behind them, both bluish grey (the sky is far bluer).
    const auto gate = [](Rgb c) { return c.b >= c.r + 8 && c.b - c.r < 60 && c.r < 200; };
    // The panel stands across the course ahead, up to the top of the walls.
    EXPECT_GT(shot.Share(500, 130, 850, 265, gate), 0.95) << shot.At(640, 200);
    // At its foot, the bots stand waiting in a row (their names above them, on the panel).
    EXPECT_GT(shot.Share(540, 320, 870, 390, RunnerShirt), 0.05) << shot.At(755, 350);
    EXPECT_GT(shot.Share(430, 290, 870, 312, White), 0.03) << "their names";
}

}  // namespace
}  // namespace parkour::app
