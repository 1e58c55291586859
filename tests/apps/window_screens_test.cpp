// The in-game screens photographed in the window, on their way through a scripted run: the
// checkpoint screen, the revive offer, the settings popup, the skin screen and the play
// screen's touch controls. The checks are on regions of the pictures, never exact images.
//
// The runs go through the real start-up (the loopback server answers), so World 01 loads
// about 8 s in and the play screen takes fingers from about 12 s, as in the simulator.
#include <algorithm>
#include <string>

#include "window_harness.h"

namespace parkour::app {
namespace {
using namespace window_test;

// A box of the picture, in pixels from the top-left corner.
struct Box {
    int x0, y0, x1, y1;
};

// Where something `ref` canvas units from the screen's centre (y up) lands on the 1280×720
// window: the canvas is 1920×1080 matched by height, so a unit is 2/3 of a pixel.
constexpr int kWidth = 1280, kHeight = 720;
Box Around(float refX, float refY, float refWidth, float refHeight, float inset = 0.f) {
    const float cx = kWidth / 2.f + refX * 2.f / 3.f, cy = kHeight / 2.f - refY * 2.f / 3.f;
    const float halfW = refWidth / 3.f - inset, halfH = refHeight / 3.f - inset;
    return {static_cast<int>(cx - halfW), static_cast<int>(cy - halfH),
            static_cast<int>(cx + halfW), static_cast<int>(cy + halfH)};
}

double Share(const Shot& shot, Box b, bool (*test)(Rgb)) {
    return shot.Share(b.x0, b.y0, b.x1, b.y1, test);
}

// How many rows, from the first to the last, hold a white pixel: one line of a label is
// about as tall as its font, a label broken onto two lines twice that.
int WhiteRowSpan(const Shot& shot, Box b) {
    int first = -1, last = -1;
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x) {
            if (!White(shot.At(x, y))) continue;
            if (first < 0) first = y;
            last = y;
            break;
        }
    }
    return first < 0 ? 0 : last - first + 1;
}

double Brightness(const Shot& shot, Box b) {
    double sum = 0;
    int count = 0;
    for (int y = b.y0; y < b.y1; ++y) {
        for (int x = b.x0; x < b.x1; ++x, ++count) {
            const Rgb c = shot.At(x, y);
            sum += (c.r + c.g + c.b) / 3.0;
        }
    }
    return count ? sum / count : 0;
}

// The buttons' colours, as the content gives them (lit by nothing: interface colours are drawn
// as they are).
bool ButtonGreen(Rgb c) {
    return Near(c, {64, 179, 89}, 24);
}
bool CountdownYellow(Rgb c) {
    return Near(c, {242, 191, 51}, 30);
}
bool SwitchBlue(Rgb c) {
    return Near(c, {64, 128, 230}, 24);
}
bool RestartRed(Rgb c) {
    return Near(c, {217, 77, 64}, 24);
}
bool PanelDark(Rgb c) {
    return Near(c, {31, 33, 43}, 18);
}
// The avatars' pale disc and the second skin's red runner on it.
bool AvatarDisc(Rgb c) {
    return Near(c, {220, 226, 236}, 30);
}
bool RunnerRed(Rgb c) {
    return c.r > 150 && c.g < 90 && c.b < 90;
}

// Runs the game with `script` and photographs it at `after` seconds; fails the test on any
// error in the log.
void Photograph(const std::string& name, const std::string& script, double after,
                std::string& file) {
    file = TempPath(name + ".png");
    std::string log;
    const std::string input = WriteScript(name + ".txt", script);
    ASSERT_EQ(
        RunGame({"--input", input, "--screenshot", file, "--after", std::to_string(after)}, &log),
        0)
        << log;
    EXPECT_EQ(log.find("error:"), std::string::npos) << log;
    EXPECT_EQ(log.find("not clicked"), std::string::npos) << log;
}

// W held from the start of play, jumping the first pit and the hurdle: the player enters the
// first checkpoint at about 14.5 s, whose screen opens a second later, then runs on into the
// deadly second pit (about 19 s); the revive offer opens a second after the death.
constexpr const char* kRunIntoTheDeadlyPit =
    "8.5 key-down W\n12.0 key Space\n12.92 key Space\n20 key-up W\n";

// The checkpoint banner stands across the top of the view, clear of the controls: a finger
// held on the left half (window pixels from the bottom-left corner) brings the joystick up
// under it, below the banner, and nothing dims the world.
TEST(GameScreens, TheCheckpointBannerShowsTheSkinItAdvancesAndLeavesTheJoystickFree) {
    const int fingerX = 300, fingerY = 250;
    std::string file;
    Photograph("checkpoint",
               "8.5 key-down W\n12.0 key Space\n12.92 key Space\n15.0 key-up W\n"
               "15.6 touch-down 1 " +
                   std::to_string(fingerX) + " " + std::to_string(fingerY) + "\n",
               16, file);
    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());
    // The banner's middle is 125 canvas units above the screen's centre. The next still-locked
    // skin, the red one, stands on its avatar's pale disc at its left end.
    const Box skin = Around(-355, 125, 130, 130, 10);
    EXPECT_GT(Share(shot, skin, AvatarDisc), 0.3) << shot.At(skin.x0 + 10, skin.y0 + 10);
    EXPECT_GT(Share(shot, skin, RunnerRed), 0.03);
    // Its progress bar, full at 1 of 1, with the count in it.
    const Box bar = Around(-55, 93, 430, 40, 3);
    EXPECT_GT(Share(shot, bar,
                    [](Rgb c) {
                        return Near(c, {77, 217, 102}, 30);
                    }),
              0.6)
        << shot.At(bar.x0 + 4, bar.y0 + 4);
    EXPECT_GT(Share(shot, bar, White), 0.005) << "\"1 / 1\"";
    const Box next = Around(320, 93, 190, 80, 6);
    EXPECT_GT(Share(shot, next, ButtonGreen), 0.6) << shot.At(next.x0, next.y0);
    const double letters = Share(shot, next, White);
    EXPECT_GT(letters, 0.01);
    EXPECT_LT(letters, 0.5);
    EXPECT_GT(Share(shot, Around(-55, 170, 440, 56), White), 0.05) << "the title";
    // The banner is compact: the view below it is not dimmed (the sunlit grass left of the
    // boosters keeps its green, the tiles' grout aside), and the joystick stands under the
    // finger.
    EXPECT_GT(shot.Share(400, 600, 580, 690, [](Rgb c) { return c.g > 150 && c.g > c.r + 20; }),
              0.7)
        << shot.At(490, 645);
    const int cx = fingerX, cy = kHeight - fingerY;
    const double knob = Brightness(shot, {cx - 20, cy - 20, cx + 20, cy + 20});
    const double ring = Brightness(shot, {cx - 85, cy - 10, cx - 60, cy + 10});
    EXPECT_GT(knob, ring + 30) << shot.At(cx, cy);
}

TEST(GameScreens, TheReviveOfferCountsDownWithItsButtonsOnOneLineEach) {
    std::string file;
    // The checkpoint banner is left open on the way (it closes itself as the player runs on);
    // the offer opens at about 20.3 s, alone, and counts 5 s down.
    Photograph("revive", kRunIntoTheDeadlyPit, 22, file);
    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());
    // The countdown is a disc filled part of the way round: its corners stay clear.
    const Box countdown = Around(0, 90, 330, 330);
    const double filled = Share(shot, countdown, CountdownYellow);
    EXPECT_GT(filled, 0.15) << shot.At(640, 300);
    EXPECT_LT(filled, 0.7);
    EXPECT_LT(Share(shot, {countdown.x0, countdown.y0, countdown.x0 + 25, countdown.y0 + 25},
                    CountdownYellow),
              0.05)
        << "a disc, not a square";
    const Box revive = Around(0, -210, 510, 165, 8);
    EXPECT_GT(Share(shot, revive, ButtonGreen), 0.6) << shot.At(500, 460);
    EXPECT_GT(Share(shot, revive, White), 0.01);
    const Box noThanks = Around(0, -390, 390, 120, 4);
    EXPECT_GT(Share(shot, noThanks, White), 0.01);
    EXPECT_LT(WhiteRowSpan(shot, noThanks), 34) << "\"No thanks\" on one line";
    EXPECT_GT(Share(shot, Around(0, 375, 500, 110), White), 0.05) << "the title";
    // Alone: the checkpoint banner's next button is gone from above the offer.
    EXPECT_LT(Share(shot, Around(320, 93, 190, 80, 6), ButtonGreen), 0.05);
}

TEST(GameScreens, EscapeOpensTheSettingsPopupWithItsSwitchesAndButtons) {
    std::string file;
    Photograph("settings", "13 key Escape\n", 13.5, file);
    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());
    // The panel stands in the middle; the switches above, camera and restart below them, the
    // resume button at the bottom.
    EXPECT_GT(Share(shot, {330, 110, 950, 200}, PanelDark), 0.6) << shot.At(340, 120);
    for (const float x : {-225.f, 225.f}) {
        const Box toggle = Around(x, 135, 360, 165, 6);
        EXPECT_GT(Share(shot, toggle, SwitchBlue), 0.6)
            << x << ": " << shot.At(toggle.x0, toggle.y0);
        EXPECT_GT(Share(shot, toggle, White), 0.01) << "\"Music ON\", \"Sound ON\"";
    }
    const Box restart = Around(225, -75, 360, 165, 6);
    EXPECT_GT(Share(shot, restart, RestartRed), 0.6) << shot.At(restart.x0, restart.y0);
    const Box camera = Around(-225, -75, 360, 165, 4);
    EXPECT_GT(Share(shot, camera, White), 0.01);
    EXPECT_LT(WhiteRowSpan(shot, camera), 36) << "\"Camera view\" on one line";
    EXPECT_GT(Share(shot, Around(0, -285, 450, 150, 8), ButtonGreen), 0.6);
}

TEST(GameScreens, TheSkinScreenListsEverySkinWithItsAvatarClearOfTheCloseButton) {
    std::string file;
    Photograph("skins", "13 click ShopButton\n", 14, file);
    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());
    // Six skins in two rows of three from the list's top-left corner, each with its avatar
    // (a pale disc) and, under it, the button that uses or gets it.
    const auto orange = [](Rgb c) { return Near(c, {242, 166, 38}, 30); };
    for (int i = 0; i < 6; ++i) {
        const float x = -42.5f + 360.f * (i % 3), y = 142.5f - 400.f * (i / 3);
        const Box avatar = Around(x, y + 30, 210, 210, 10);
        // Locked avatars are veiled, so their disc is darker.
        EXPECT_GT(shot.Share(avatar.x0, avatar.y0, avatar.x1, avatar.y1,
                             [](Rgb c) {
                                 return c.r > 80 && Near(c, {c.r, c.r, c.r + 10}, 30);
                             }),
                  0.3)
            << "skin " << i + 1 << ": " << shot.At((avatar.x0 + avatar.x1) / 2, avatar.y0 + 4);
        const Box button = Around(x, y - 128, 270, 90, 6);
        EXPECT_GT(shot.Share(button.x0, button.y0, button.x1, button.y1,
                             [&](Rgb c) { return ButtonGreen(c) || orange(c); }),
                  0.6)
            << "skin " << i + 1;
        EXPECT_GT(Share(shot, Around(x, y + 160, 300, 40), White), 0.02) << "its name";
    }
    // The worn skin's avatar is unveiled: its pale disc shows.
    EXPECT_GT(Share(shot, Around(-42.5f, 172.5f, 210, 210, 10), AvatarDisc), 0.3);
    // The close button at the top right covers no item.
    const auto red = [](Rgb c) { return Near(c, {217, 77, 64}, 24); };
    EXPECT_GT(shot.Share(1160, 40, 1240, 120, red), 0.6) << shot.At(1200, 60);
    const Box topRightItem = Around(-42.5f + 720.f, 142.5f, 345, 375);
    EXPECT_LT(shot.Share(topRightItem.x0, topRightItem.y0, topRightItem.x1, topRightItem.y1, red),
              0.005);
}

TEST(GameScreens, AHeldTouchBringsTheJoystickUnderItAndAJumpStartsTheGaugesRefill) {
    // A finger held on the left of the screen (window pixels from the bottom-left corner),
    // and a tap on the jump button (canvas units) while it is held.
    const int fingerX = 300, fingerY = 250;
    std::string file;
    Photograph("joystick",
               "13 touch-down 1 " + std::to_string(fingerX) + " " + std::to_string(fingerY) +
                   "\n13.4 tap 1680 240\n",
               13.7, file);
    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());
    // The knob (white at 0.6) stands right under the finger, brighter than the ring (0.22)
    // around it, which is brighter than the world beyond the ring.
    const int cx = fingerX, cy = kHeight - fingerY;
    const double knob = Brightness(shot, {cx - 20, cy - 20, cx + 20, cy + 20});
    const double ring = Brightness(shot, {cx - 85, cy - 10, cx - 60, cy + 10});
    const double beyond = Brightness(shot, {cx - 130, cy - 10, cx - 105, cy + 10});
    EXPECT_GT(knob, ring + 30) << shot.At(cx, cy);
    EXPECT_GT(ring, beyond + 10) << shot.At(cx - 70, cy) << " " << shot.At(cx - 120, cy);
    // The jump button's gauge refills round from empty: 0.3 s into its 0.6 s it is part way.
    const Box jump = Around(720, -300, 190, 190, 2);
    const double gauge = Share(shot, jump, [](Rgb c) { return c.b > 110 && c.b > c.r + 50; });
    EXPECT_GT(gauge, 0.15) << shot.At(1120, 520);
    EXPECT_LT(gauge, 0.6) << shot.At(1120, 600);  // a full disc covers 0.79 of its box
}

}  // namespace
}  // namespace parkour::app
