// The booster buttons on the play screen, photographed in the window: two pressed ones show
// their countdown ring and seconds over a darkened icon, the others their icon and name.
#include <string>

#include <gtest/gtest.h>

#include "window_harness.h"

namespace parkour::app {
namespace {
using namespace window_test;

// The four buttons sit in a row at the bottom, left of the jump button: 100 pixels square in
// a 1280 × 720 window, centred 107 pixels apart.
struct ButtonBox {
    int x0, y0;
    int x1() const { return x0 + 100; }
    int y1() const { return y0 + 100; }
};
constexpr ButtonBox kSpeed{590, 590}, kShield{697, 590}, kHighJump{803, 590}, kDoubleJump{910, 590};

bool RingYellow(Rgb c) {
    return c.r > 220 && c.g > 180 && c.b < 120;
}

TEST(GameWindowBoosters, PressedButtonsCountDownAndTheOthersShowTheirIcons) {
    const std::string file = TempPath("boosters.png");
    const std::string script = WriteScript(
        "boosters.txt", "13 click SpeedBoosterButton\n13.2 click ShieldBoosterButton\n");
    std::string log;
    ASSERT_EQ(RunGame({"--input", script, "--screenshot", file, "--after", "15.5"}, &log), 0)
        << log;
    EXPECT_NE(log.find(R"(hit "SpeedBoosterButton" on "PlayGUIPZ", clicked)"), std::string::npos)
        << log;
    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());

    for (const ButtonBox& pressed : {kSpeed, kShield}) {
        SCOPED_TRACE(pressed.x0);
        // The ring has emptied part of the way: some of the box is its yellow, not most.
        const double ring =
            shot.Share(pressed.x0, pressed.y0, pressed.x1(), pressed.y1(), RingYellow);
        EXPECT_GT(ring, 0.08) << shot.At(pressed.x0 + 95, pressed.y0 + 50);
        EXPECT_LT(ring, 0.6);
        // The seconds left, white over the darkened middle.
        const double digits =
            shot.Share(pressed.x0 + 35, pressed.y0 + 30, pressed.x0 + 65, pressed.y0 + 70, White);
        EXPECT_GT(digits, 0.08) << shot.At(pressed.x0 + 50, pressed.y0 + 50);
        EXPECT_LT(digits, 0.8);
    }
    // The idle ones: no ring, the icon's colour and white symbol, the name below.
    const Rgb kHighJumpGreen{40, 170, 80}, kDoubleJumpPurple{150, 70, 200};
    for (const auto& [box, colour] :
         {std::pair{kHighJump, kHighJumpGreen}, std::pair{kDoubleJump, kDoubleJumpPurple}}) {
        SCOPED_TRACE(box.x0);
        EXPECT_LT(shot.Share(box.x0, box.y0, box.x1(), box.y1(), RingYellow), 0.01);
        EXPECT_GT(shot.Share(box.x0 + 20, box.y0 + 5, box.x0 + 80, box.y0 + 70,
                             [&](Rgb c) { return Near(c, colour, 30); }),
                  0.3)
            << shot.At(box.x0 + 30, box.y0 + 20);
        EXPECT_GT(shot.Share(box.x0 + 10, box.y0 + 78, box.x0 + 90, box.y0 + 94, White), 0.05)
            << "its name";
    }
}

}  // namespace
}  // namespace parkour::app
