// Pictures of the courses in the game's window, three places in each world, on the scripted
// runs that reach each world's finish: the sky's colours tell the worlds' palettes apart
// (World 01 in daylight, World 02 at dusk), and the ground in front of the runner shows its
// tiles and the sun's shadows.
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "window_harness.h"

namespace parkour::app {
namespace {

using namespace window_test;

constexpr const char* kWorld01Run =
    "8.5 key-down W\n12.0 key Space\n12.92 key Space\n18.68 key Space\n21.2 key-up W\n"
    "26.1 key-down W\n28.8 key Space\n30.22 key Space\n";
constexpr const char* kWorld02Run =
    "8.5 key-down W\n11.65 key Space\n12.35 key-up W\n14.1 key-down W\n14.6 key Space\n"
    "20.65 key Space\n";

struct Place {
    const char* name;
    bool dusk;  // World 02
    double after;
};

std::ostream& operator<<(std::ostream& out, const Place& place) {
    return out << place.name;
}

int Brightness(Rgb c) {
    return c.r + c.g + c.b;
}

class CourseWindow : public ::testing::TestWithParam<Place> {};

TEST_P(CourseWindow, TheWorldShowsItsSkyItsTilesAndTheSunsShadows) {
    const Place& place = GetParam();
    const std::string file = TempPath(std::string(place.name) + ".png");
    const std::string settings =
        WriteScript("settings.json", place.dusk ? R"({"map": "2"})" : "{}");
    std::string log;
    ASSERT_EQ(RunGame({"--input", WriteScript("run.txt", place.dusk ? kWorld02Run : kWorld01Run),
                       "--settings", settings, "--screenshot", file, "--after",
                       std::to_string(place.after)},
                      &log),
              0)
        << log;
    EXPECT_NE(log.find(place.dusk ? "scene loaded: World 02" : "scene loaded: World 01"),
              std::string::npos)
        << log;
    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());
    // 1280×720. The sky above the middle of the course, over the walls' tops: blue by day,
    // warm at dusk.
    const auto daySky = [](Rgb c) { return c.b > c.r + 40 && c.b > 150; };
    const auto duskSky = [](Rgb c) { return c.r > c.b + 15 && c.r > c.g + 30 && c.r > 120; };
    if (place.dusk)
        EXPECT_GT(shot.Share(600, 2, 680, 24, duskSky), 0.5) << shot.At(640, 12);
    else
        EXPECT_GT(shot.Share(600, 2, 680, 24, daySky), 0.5) << shot.At(640, 12);
    // The ground left of the runner, above the booster buttons: tiles and shadow make it
    // anything but one flat colour; some of it lies much darker than the rest (a shadow or
    // the grout).
    std::vector<int> ground;
    for (int y = 500; y < 580; y += 2) {
        for (int x = 360; x < 580; x += 2) ground.push_back(Brightness(shot.At(x, y)));
    }
    std::sort(ground.begin(), ground.end());
    const int median = ground[ground.size() / 2];
    const int darkest = ground[ground.size() / 50];
    EXPECT_LT(darkest, median * 8 / 10) << "darkest " << darkest << ", median " << median;
}

INSTANTIATE_TEST_SUITE_P(
    BothWorlds, CourseWindow,
    ::testing::Values(Place{"world01_start", false, 12.5}, Place{"world01_room2", false, 16.5},
                      Place{"world01_red_light", false, 23.0}, Place{"world02_start", true, 12.5},
                      Place{"world02_field", true, 16.0}, Place{"world02_room2", true, 19.0}),
    [](const ::testing::TestParamInfo<Place>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace parkour::app
