// Pictures of the level mechanics in World 02, taken in the game's window: the red-light field
// while the doll watches and in the second before, and the bridge a map button raises over the
// first pit.
#include <string>

#include <gtest/gtest.h>

#include "window_harness.h"

namespace parkour::app {
namespace {

using namespace window_test;

// Offline, Play at 1 s loads World 02 at once; the doll then looks away for 3 s and watches for
// 3 s, so it watches from about 4 s to 7 s, 10 s to 13 s and so on.
std::string WorldTwo() {
    return WriteScript("world-2.json", R"({"map": "2"})");
}

int Photograph(const std::string& name, const std::string& script, const std::string& file,
               double after, std::string& log) {
    return RunGame(
        {"--offline", "--fps", "30", "--settings", WorldTwo(), "--input", WriteScript(name, script),
         "--screenshot", file, "--after", std::to_string(after)},
        &log);
}

bool Red(Rgb c) {
    return c.r > 200 && c.g < 90 && c.b < 90;
}
bool Orange(Rgb c) {
    return c.r > 170 && c.g > 80 && c.g < 170 && c.b < 80;
}
// The bridge's wood, in the sun or in a shadow, and nothing like the ground or the pit's walls
// (both greyer, and bluer than wood).
bool Planks(Rgb c) {
    return c.r > 45 && c.r * 10 > c.g * 13 && c.g * 100 > c.b * 115;
}

// The runner jumps the first pit and stops short of the field; at 11 s the doll has turned
// to the field, its lamp is lit, and the red-light bar and its words are across the top.
TEST(MechanicsWindow, TheRedLightFieldShowsTheWatchingDollItsGuardsAndTheBar) {
    const std::string file = TempPath("red-light.png");
    std::string log;
    ASSERT_EQ(
        Photograph("red-light.txt", "1 click Play\n2.5 key-down W\n5.65 key Space\n6.35 key-up W\n",
                   file, 11, log),
        0)
        << log;
    EXPECT_NE(log.find("scene loaded: World 02"), std::string::npos) << log;
    EXPECT_EQ(log.find("error:"), std::string::npos) << log;
    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());
    // Below the play screen's top notices, so a bot joining the race does not hide it.
    EXPECT_GT(shot.Share(420, 142, 860, 155, Red), 0.9) << "the full bar " << shot.At(640, 148);
    EXPECT_GT(shot.Share(490, 205, 520, 235, Red), 0.5) << "the lamp " << shot.At(505, 220);
    EXPECT_GT(shot.Share(485, 330, 530, 395, Orange), 0.7) << "the dress " << shot.At(505, 360);
    // The guards wear their own colour, one on each side of the field's end (the right one in
    // the wall's shadow at dusk).
    const auto guard = [](Rgb c) {
        return c.r > 55 && c.r > 2 * c.g + 20 && c.b > c.g && c.r > c.b + 20 && c.b < 120;
    };
    EXPECT_GT(shot.Share(400, 330, 470, 390, guard), 0.05) << shot.At(432, 355);
    EXPECT_GT(shot.Share(810, 330, 880, 390, guard), 0.05) << shot.At(848, 355);
}

// The second before that watch, from 9 s: the lamp has turned amber and "GET READY" stands
// where the bar will be; the bar itself is not up yet.
TEST(MechanicsWindow, TheRedLightWarnsASecondBeforeTheWatch) {
    const std::string file = TempPath("red-light-ready.png");
    std::string log;
    ASSERT_EQ(
        Photograph("red-light-ready.txt",
                   "1 click Play\n2.5 key-down W\n5.65 key Space\n6.35 key-up W\n", file, 9.5, log),
        0)
        << log;
    EXPECT_EQ(log.find("error:"), std::string::npos) << log;
    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());
    const auto amber = [](Rgb c) { return c.r > 200 && c.g > 130 && c.g < 215 && c.b < 90; };
    EXPECT_GT(shot.Share(490, 205, 520, 235, amber), 0.5) << "the lamp " << shot.At(505, 220);
    EXPECT_GT(shot.Share(540, 128, 740, 170, amber), 0.05) << "the words " << shot.At(640, 150);
    EXPECT_LT(shot.Share(420, 142, 860, 155, Red), 0.05) << "no bar yet";
    EXPECT_LT(shot.Share(490, 205, 520, 235, Red), 0.05) << "no red lamp yet";
}

// Two runs that end at the same place, left of the running line before the first pit: one
// steps on the button on its way, the other passes beside it. Only the first sees the bridge
// across the pit; the other sees into the pit.
TEST(MechanicsWindow, TheMapButtonRaisesTheBridgeOverThePit) {
    const std::string after = TempPath("bridge-after.png");
    const std::string before = TempPath("bridge-before.png");
    std::string log;
    ASSERT_EQ(Photograph("bridge-after.txt",
                         "1 click Play\n2.5 key-down W\n4.5 key-down A\n5.4 key-up A\n"
                         "5.98 key-up W\n",
                         after, 7, log),
              0)
        << log;
    ASSERT_EQ(Photograph("bridge-before.txt",
                         "1 click Play\n2.5 key-down W\n4.5 key-down A\n4.75 key-up A\n"
                         "5.75 key-up W\n5.8 key-down A\n6.26 key-up A\n",
                         before, 7, log),
              0)
        << log;
    Shot raised(after);
    Shot lowered(before);
    ASSERT_TRUE(raised.Loaded() && lowered.Loaded());
    // The band just short of the pit's far edge, either side of the player's figure.
    const auto planks = [](const Shot& shot) {
        return (shot.Share(470, 505, 590, 550, Planks) + shot.Share(690, 505, 800, 550, Planks)) /
               2;
    };
    EXPECT_GT(planks(raised), 0.6) << raised.At(530, 525);
    EXPECT_LT(planks(lowered), 0.05) << lowered.At(530, 525);
}

}  // namespace
}  // namespace parkour::app
