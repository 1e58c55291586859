// The runners photographed in the window: the six skins standing side by side in World 01,
// each in its own colours and with its own hat, hair or stripes, and the skin screen's preview
// showing the worn runner itself, turning, on both graphics APIs. The checks are on regions of
// the pictures, never exact images.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "window_harness.h"

namespace parkour::app {
namespace {
using namespace window_test;

struct Box {
    int x0, y0, x1, y1;
};

double Share(const Shot& shot, Box b, bool (*test)(Rgb)) {
    return shot.Share(b.x0, b.y0, b.x1, b.y1, test);
}

// The skins' colours as the course's light shows them.
bool Blue(Rgb c) {
    return c.b > 140 && c.b > c.r + 70;
}
bool Red(Rgb c) {
    return c.r > 130 && c.g < 80 && c.b < 80;
}
bool Green(Rgb c) {
    return c.g > 110 && c.g > c.r + 40 && c.g > c.b + 40;
}
bool Yellow(Rgb c) {
    return c.r > 160 && c.g > 130 && c.b < 90;
}
bool Dark(Rgb c) {
    return c.r < 60 && c.g < 60 && c.b < 70;
}
// Light and colourless, in the sun or in a wall's shadow.
bool Pale(Rgb c) {
    const int low = std::min({c.r, c.g, c.b}), high = std::max({c.r, c.g, c.b});
    return low > 75 && high - low < 40;
}
bool Orange(Rgb c) {
    return c.r > 180 && c.g > 90 && c.g < 170 && c.b < 60;
}
bool Brown(Rgb c) {
    return c.r > 50 && c.r < 130 && c.g < c.r && c.b < c.g && c.r - c.b > 30;
}
bool Cyan(Rgb c) {
    return c.b > 100 && c.g > 70 && c.r < 90 && c.b > c.r + 50 && c.g > c.r + 30;
}

// A copy of the project's content in the case's folder, with the six skins' runners standing
// in a row across the start of World 01, facing the camera, clear of the player in the middle.
std::string ContentWithLineup() {
    const std::filesystem::path content = TempPath("content");
    std::filesystem::copy(PARKOUR_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
    const std::filesystem::path world = content / "scenes" / "World 01.json";
    nlohmann::json scene = nlohmann::json::parse(std::ifstream(world));
    nlohmann::json lineup = {{"name", "Lineup"}, {"children", nlohmann::json::array()}};
    const char* skins[] = {"Blue", "Red", "Green", "Yellow", "Black", "White"};
    const float xs[] = {-3.3f, -2.2f, -1.1f, 1.1f, 2.2f, 3.3f};
    for (int i = 0; i < 6; ++i) {
        lineup["children"].push_back({{"name", std::string("Runner ") + skins[i]},
                                      {"template", std::string("characters/Runner ") + skins[i]},
                                      {"position", {xs[i], 0, 6}},
                                      {"rotation", {0, 180, 0}}});
    }
    scene["objects"].push_back(lineup);
    std::ofstream(world) << scene.dump(1);
    return content.string();
}

TEST(GameRunners, TheSixSkinsStandSideBySideEachInItsOwnLook) {
    const std::string content = ContentWithLineup();
    const std::string file = TempPath("lineup.png");
    std::string log;
    ASSERT_EQ(RunGame({"--content", content, "--input", WriteScript("none.txt", ""), "--screenshot",
                       file, "--after", "13"},
                      &log),
              0)
        << log;
    EXPECT_EQ(log.find("error:"), std::string::npos) << log;
    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());
    // Each runner's body (its chest) and its feature (above its face, or across its chest).
    struct Look {
        const char* skin;
        int x;
        bool (*body)(Rgb);
        bool (*feature)(Rgb);
        Box featureAt;
    };
    const Look looks[] = {
        {"blue with a white cap", 398, Blue, Pale, {386, 330, 410, 342}},
        {"red with an orange crest", 478, Red, Orange, {470, 325, 486, 340}},
        {"green with brown hair", 558, Green, Brown, {546, 330, 570, 340}},
        {"yellow with black stripes", 720, Yellow, Dark, {706, 362, 734, 400}},
        {"black with a red headband", 800, Dark, Red, {790, 338, 810, 346}},
        {"white with a cyan beanie", 880, Pale, Cyan, {870, 330, 890, 342}},
    };
    for (const Look& look : looks) {
        const Box chest{look.x - 14, 362, look.x + 14, 400};
        EXPECT_GT(Share(shot, chest, look.body), 0.4) << look.skin << ": " << shot.At(look.x, 380);
        EXPECT_GT(Share(shot, look.featureAt, look.feature), 0.12)
            << look.skin << ": "
            << shot.At((look.featureAt.x0 + look.featureAt.x1) / 2,
                       (look.featureAt.y0 + look.featureAt.y1) / 2);
    }
    // The yellow runner's stripes leave yellow between them.
    EXPECT_GT(Share(shot, {706, 362, 734, 400}, Yellow), 0.25);
}

// The skin screen opens on the worn skin: the preview shows the blue runner, in 3D, turned a
// little more in the later picture.
class ShopPreview : public ::testing::TestWithParam<bool> {};

TEST_P(ShopPreview, ShowsTheWornRunnerTurning) {
    const Box preview{67, 140, 427, 680};  // the preview's panel on the left
    std::vector<double> widths;
    for (const double after : {14.0, 17.0}) {
        const std::string file = TempPath("shop-" + std::to_string(int(after)) + ".png");
        std::vector<std::string> args = {
            "--input",      WriteScript("shop.txt", "13 click ShopButton\n"),
            "--screenshot", file,
            "--after",      std::to_string(after)};
        if (GetParam()) args.push_back("--gles");
        std::string log;
        ASSERT_EQ(RunGame(args, &log), 0) << log;
        EXPECT_EQ(log.find("error:"), std::string::npos) << log;
        Shot shot(file);
        ASSERT_TRUE(shot.Loaded());
        EXPECT_GT(Share(shot, preview, Blue), 0.05) << "the blue runner";
        EXPECT_GT(Share(shot, {preview.x0, 170, preview.x1, 240}, Pale), 0.02) << "its cap";
        EXPECT_GT(Share(shot, {preview.x0, 450, preview.x1, 620}, Dark), 0.03) << "its legs";
        // Lit, not flat: its blue comes in more than one shade.
        int light = 0, shade = 0;
        for (int y = preview.y0; y < preview.y1; y += 2) {
            for (int x = preview.x0; x < preview.x1; x += 2) {
                const Rgb c = shot.At(x, y);
                if (!Blue(c)) continue;
                (c.b > 200 ? light : shade) += 1;
            }
        }
        EXPECT_GT(light, 20);
        EXPECT_GT(shade, 20);
        // How wide the runner stands in the picture, which its turning changes.
        int left = preview.x1, right = preview.x0;
        for (int y = 300; y < 440; ++y) {
            for (int x = preview.x0; x < preview.x1; ++x) {
                if (Blue(shot.At(x, y))) left = std::min(left, x), right = std::max(right, x);
            }
        }
        widths.push_back(right - left);
    }
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_GT(std::abs(widths[0] - widths[1]), 15) << widths[0] << " then " << widths[1];
}

INSTANTIATE_TEST_SUITE_P(BothApis, ShopPreview, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Es30" : "Core33";
                         });

}  // namespace
}  // namespace parkour::app
