// The game's effects photographed in its window: a checkpoint's burst and raised flag, the
// shield's bubble around the runner, the burst of a death, and text that stays sharp at the
// sizes the screens use, on a desktop window and on a phone's.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "window_harness.h"

namespace parkour::app {
namespace {
using namespace window_test;

// W held from the start of play, jumping the first pit and the hurdle: the player enters the
// first checkpoint at about 14.5 s and runs on into the deadly second pit at about 19 s.
constexpr const char* kRunIntoTheDeadlyPit =
    "8.5 key-down W\n12.0 key Space\n12.92 key Space\n20 key-up W\n";

std::string Photograph(const std::string& name, const std::string& script, double after,
                       std::vector<std::string> extra = {}) {
    const std::string file = TempPath(name + ".png");
    std::vector<std::string> args = {"--input",      WriteScript(name + ".txt", script),
                                     "--screenshot", file,
                                     "--after",      std::to_string(after)};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string log;
    EXPECT_EQ(RunGame(args, &log), 0) << log;
    EXPECT_EQ(log.find("error:"), std::string::npos) << log;
    return file;
}

bool Gold(Rgb c) {
    return c.r > 200 && c.g > 150 && c.b < 140 && c.r > c.b + 90;
}
bool Confetti(Rgb c) {
    return c.g > 170 && c.g > c.r + 40 && c.b < c.g - 40;
}
bool ShieldBlue(Rgb c) {
    return c.b > 150 && c.b > c.r + 40;
}
bool Spark(Rgb c) {
    return c.r > 180 && c.g < 150 && c.b < 130 && c.r > c.g + 70;
}

// A fifth of a second after the first entry the burst is in the air around the runner, and
// the checkpoint's flag, green, is up at the top of its pole at the left of the course.
TEST(EffectsWindow, ACheckpointsFirstEntryBurstsAndRaisesItsFlag) {
    const std::string file = Photograph("checkpoint", kRunIntoTheDeadlyPit, 14.7);
    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());
    EXPECT_GT(shot.Share(340, 120, 940, 560, Gold), 0.01) << shot.At(640, 330);
    EXPECT_GT(shot.Share(340, 120, 940, 560, Confetti), 0.003);
}

// While the shield booster runs the runner stands in a blue bubble; before it there is none.
TEST(EffectsWindow, TheShieldShowsAsABubbleAroundTheRunnerWhileItRuns) {
    const std::string shielded = Photograph("shield", "13 click ShieldBoosterButton\n", 14.0);
    const std::string plain = Photograph("no-shield", "", 14.0);
    Shot with(shielded), without(plain);
    ASSERT_TRUE(with.Loaded() && without.Loaded());
    const double bubble = with.Share(520, 300, 760, 620, ShieldBlue);
    EXPECT_GT(bubble, 0.15) << with.At(640, 460);
    EXPECT_LT(without.Share(520, 300, 760, 620, ShieldBlue), bubble / 3) << without.At(640, 460);
}

// Falling into the lava pit bursts in red sparks and smoke where the runner fell.
TEST(EffectsWindow, ADeathBurstsWhereTheRunnerFell) {
    const std::string file = Photograph("death", kRunIntoTheDeadlyPit, 19.5);
    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());
    EXPECT_GT(shot.Share(340, 160, 940, 620, Spark), 0.005) << shot.At(640, 400);
}

// The share of the white text's pixels in the middle of the screen (the popup) that are fully
// lit: glyphs drawn at their size on screen have solid stems; scaled ones are smeared into
// half-lit pixels.
double SolidShare(const Shot& shot) {
    const int w = shot.Width(), h = shot.Height();
    int lit = 0, solid = 0;
    for (int y = h * 16 / 100; y < h * 84 / 100; ++y) {
        for (int x = w * 32 / 100; x < w * 68 / 100; ++x) {
            const Rgb c = shot.At(x, y);
            const int low = std::min({c.r, c.g, c.b}), high = std::max({c.r, c.g, c.b});
            if (high - low < 40 && low > 110) ++lit;
            if (low > 235) ++solid;
        }
    }
    return lit ? static_cast<double>(solid) / lit : 0.0;
}

// The settings popup holds large (its title) and small (its switches' labels) text.
TEST(EffectsWindow, TextIsSharpAtLargeAndSmallSizesOnDesktopAndPhoneWindows) {
    // Small glyphs have more edge pixels, so less of them is solid; glyphs smeared by a scale
    // or by half a pixel keep far less than these.
    struct Case {
        const char* name;
        std::vector<std::string> window;
        double solid;
    };
    for (const Case& c :
         {Case{"text-desktop", {}, 0.7}, Case{"text-phone", {"--window", "844x390"}, 0.5}}) {
        SCOPED_TRACE(c.name);
        const std::string file = Photograph(c.name, "13 key Escape\n", 13.6, c.window);
        Shot shot(file);
        ASSERT_TRUE(shot.Loaded());
        EXPECT_GT(SolidShare(shot), c.solid);
    }
}

}  // namespace
}  // namespace parkour::app
