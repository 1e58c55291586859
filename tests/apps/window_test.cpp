// The game in its window, run on the offscreen driver with scripted input and photographed:
// the checks are on regions of the pictures (a button's colour, letters inside it, a bar's
// filled part), never on exact images.
#include <cstdio>

#include <SDL.h>

#include "engine/game_object.h"
#include "engine/render.h"
#include "engine/resources.h"
#include "game_session.h"
#include "player/player.h"
#include "player/simple_character_controller.h"
#include "window_harness.h"

namespace parkour::app {
namespace {
using namespace window_test;

// The start screen's colours, as the content gives them (the Play button's image and the sky).
const Rgb kPlayGreen{51, 179, 77};
const Rgb kQuitRed{153, 51, 51};

TEST(GameWindow, TheStartScreenShowsItsPlayButtonWithItsLabel) {
    const std::string file = TempPath("start.png");
    std::string log;
    ASSERT_EQ(RunGame({"--offline", "--screenshot", file, "--after", "1"}, &log), 0) << log;
    EXPECT_NE(log.find("Screenshot saved: " + file), std::string::npos) << log;
    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());
    ASSERT_EQ(shot.Width(), 1280);
    ASSERT_EQ(shot.Height(), 720);
    // The Play button fills the middle of the screen in its green, its label white in it.
    const auto green = [](Rgb c) { return Near(c, kPlayGreen); };
    EXPECT_GT(shot.Share(530, 325, 750, 395, green), 0.6) << shot.At(530, 330);
    const double letters = shot.Share(590, 340, 690, 380, White);
    EXPECT_GT(letters, 0.04) << "the label's letters";
    EXPECT_LT(letters, 0.7);
    EXPECT_GT(shot.Share(550, 415, 730, 465, [](Rgb c) { return Near(c, kQuitRed); }), 0.6)
        << shot.At(550, 420);
    // Above the buttons the title's letters stand out of the background.
    EXPECT_GT(shot.Share(500, 190, 780, 260, White), 0.05);
    EXPECT_LT(shot.Share(0, 600, 200, 720, green), 0.01) << "the corners are not the button";
}

TEST(GameWindow, TheLoadingBarIsPartFilledOnItsWayToTheWorld) {
    const std::string file = TempPath("loading.png");
    const std::string script = WriteScript("play.txt", "1 click Play\n");
    std::string log;
    ASSERT_EQ(RunGame({"--offline", "--input", script, "--screenshot", file, "--after", "3"}, &log),
              0)
        << log;
    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());
    // The bar sits in the lower part of the screen: yellow from its left end, grey after.
    int left = -1, right = -1;
    const int row = 533;
    for (int x = 0; x < shot.Width(); ++x) {
        const Rgb c = shot.At(x, row);
        if (c.r > 200 && c.g > 150 && c.b < 100) {
            if (left < 0) left = x;
            right = x;
        }
    }
    ASSERT_GE(left, 0) << "no yellow fill on row " << row << ": " << shot.At(640, row);
    const int filled = right - left + 1;
    EXPECT_GT(filled, 100) << "part filled";
    EXPECT_LT(filled, 500) << "not yet full";
    const Rgb after = shot.At(right + 20, row);
    EXPECT_TRUE(after.r < 100 && after.g < 100) << "the unfilled rest is dark: " << after;
    EXPECT_GT(shot.Share(560, 480, 720, 505, White), 0.03) << "the \"Loading...\" label";
}

TEST(GameWindow, TheOpenGlEsPathDrawsTheSameStartScreen) {
    const std::string core = TempPath("start-core.png"), es = TempPath("start-es.png");
    ASSERT_EQ(RunGame({"--offline", "--screenshot", core, "--after", "0.5"}), 0);
    std::string log;
    ASSERT_EQ(RunGame({"--offline", "--gles", "--screenshot", es, "--after", "0.5"}, &log), 0)
        << log;
    EXPECT_NE(log.find("OpenGL ES"), std::string::npos) << log;
    Shot a(core), b(es);
    ASSERT_TRUE(a.Loaded());
    ASSERT_TRUE(b.Loaded());
    ASSERT_EQ(a.Width(), b.Width());
    int differ = 0;
    for (int y = 0; y < a.Height(); y += 4) {
        for (int x = 0; x < a.Width(); x += 4) differ += Near(a.At(x, y), b.At(x, y), 24) ? 0 : 1;
    }
    EXPECT_LT(differ, 200) << "of " << (a.Width() / 4) * (a.Height() / 4) << " samples";
}

TEST(GameWindow, AScreenshotThatCannotBeTakenEndsTheRunWithAnError) {
    std::string log;
    EXPECT_EQ(RunGame({"--offline", "--screenshot", "/nonexistent-folder/shot.png"}, &log), 1);
    EXPECT_NE(log.find("error: Screenshot: cannot write /nonexistent-folder/shot.png"),
              std::string::npos)
        << log;
    // A run told to end before its picture is due says so and fails too.
    EXPECT_EQ(RunGame({"--offline", "--seconds", "0.5", "--screenshot", TempPath("late.png"),
                       "--after", "2"},
                      &log),
              1);
    EXPECT_NE(log.find("before the picture was due"), std::string::npos) << log;
}

TEST(GameWindow, WindowOptionsAreReadAndTheSimulatorRefusesThem) {
    std::string error;
    const auto options = ParseOptions(
        {"--fullscreen", "--gles", "--screenshot", "a.png", "--after", "2.5", "--fixed-clock"},
        error);
    ASSERT_TRUE(options) << error;
    EXPECT_TRUE(options->fullscreen);
    EXPECT_TRUE(options->gles);
    EXPECT_TRUE(options->fixedClock);
    EXPECT_EQ(options->screenshotFile, "a.png");
    EXPECT_DOUBLE_EQ(options->screenshotAfter, 2.5);
    EXPECT_TRUE(options->UsesWindow());
    EXPECT_FALSE(ParseOptions({"--after", "2"}, error));
    EXPECT_NE(error.find("--screenshot"), std::string::npos) << error;
    EXPECT_FALSE(ParseOptions({"--screenshot", "a.png", "--after", "-1"}, error));
    EXPECT_FALSE(ParseOptions({"--screenshot"}, error));
    // A phone's screen: width by height; anything else is refused with the form to use.
    const auto phone = ParseOptions({"--window", "390x844"}, error);
    ASSERT_TRUE(phone) << error;
    EXPECT_EQ(phone->windowWidth, 390);
    EXPECT_EQ(phone->windowHeight, 844);
    EXPECT_TRUE(phone->UsesWindow());
    for (const char* bad : {"390", "x844", "390x", "0x844", "390x99999", "axb", "390x844x2"}) {
        EXPECT_FALSE(ParseOptions({"--window", bad}, error)) << bad;
        EXPECT_NE(error.find("390x844"), std::string::npos) << error;
    }
}

// The player's figure: its shirt's blue, lit or shaded, and nothing like the sky's pale blue.
bool Shirt(Rgb c) {
    return c.b > 110 && c.r < 100 && c.g < 150 && c.b > c.g + 40;
}

TEST(GameWindow, ThePlayScreenShowsWorldOneWithThePlayerRunningOnIt) {
    const std::string file = TempPath("world.png");
    const std::string script = WriteScript("run.txt", "1 click Play\n8 key-down W\n10 key-up W\n");
    std::string log;
    ASSERT_EQ(RunGame({"--offline", "--fps", "30", "--input", script, "--screenshot", file,
                       "--after", "11"},
                      &log),
              0)
        << log;
    EXPECT_NE(log.find("scene loaded: World 01"), std::string::npos) << log;
    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());
    // The camera looks over the player's shoulder down the course: the figure stands in the
    // middle, the green ground fills the bottom (but where a racing bot that has just joined
    // runs past the camera, and the tiles' grout), the blue sky shows between the walls above.
    EXPECT_GT(shot.Share(580, 380, 700, 465, Shirt), 0.08) << shot.At(640, 420);
    EXPECT_LT(shot.Share(0, 280, 200, 400, Shirt), 0.01) << "only the player wears it";
    const auto ground = [](Rgb c) { return c.g > c.r + 20 && c.g > c.b + 20; };
    EXPECT_GT(shot.Share(0, 620, 1280, 720, ground), 0.6) << shot.At(100, 700);
    const auto sky = [](Rgb c) { return c.b > 180 && c.b > c.r + 60; };
    EXPECT_GT(shot.Share(600, 0, 680, 60, sky), 0.8) << shot.At(640, 30);
    // The play screen's clock is drawn over the world, at the top.
    EXPECT_GT(shot.Share(560, 0, 720, 200, White), 0.005);
}

// The test course, photographed with the session's window (the tests' own way in: no start-up).
TEST(GameWindow, TheTestCourseShowsItsLanesAndThePlayer) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SessionConfig config = SessionConfig::Simulation();
    config.contentDir = PARKOUR_CONTENT_DIR;
    config.window = engine::platform::WindowOptions{};
    config.window->width = 640;
    config.window->height = 360;
    GameSession session(config);
    ASSERT_NE(session.GetWindow(), nullptr) << session.WindowError();
    engine::Engine& engine = session.GetEngine();
    engine.Scenes().LoadScene("TestCourse");
    session.RunFrame();
    auto playerTemplate = session.GetResources().LoadTemplate("characters/Player");
    ASSERT_NE(playerTemplate, nullptr);
    engine::GameObject* object = session.GetResources().Instantiate(*playerTemplate);
    ASSERT_NE(object, nullptr);
    auto* player = object->GetComponent<PlayerPZ>();
    ASSERT_NE(player, nullptr);
    player->Mover()->SetPosition({0.f, 0.01f, 1.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
    player->SetIsActivated(true);
    const std::string file = TempPath("course.png");
    std::string error;
    bool saved = false;
    session.onFrameDrawn = [&] { saved = session.GetWindow()->SaveScreenshot(file, error); };
    for (int i = 0; i < 30; ++i) session.RunFrame();
    ASSERT_TRUE(saved) << error;

    Shot shot(file);
    ASSERT_TRUE(shot.Loaded());
    ASSERT_EQ(shot.Width(), 640);
    EXPECT_GT(shot.Share(290, 190, 350, 232, Shirt), 0.15) << shot.At(320, 210);
    // The thick wall (red) stands ahead to the right of the player, the thin one (blue)
    // further right; the floor is grey-green below, in the sun or in the shadow of the wall
    // behind (bluer there, under the sky's light).
    const auto red = [](Rgb c) { return c.r > 120 && c.r > c.g + 60 && c.r > c.b + 60; };
    EXPECT_GT(shot.Share(330, 100, 640, 250, red), 0.02);
    const auto blue = [](Rgb c) { return c.b > 120 && c.b > c.r + 60 && c.g < 160; };
    EXPECT_GT(shot.Share(360, 100, 640, 250, blue), 0.01);
    const auto floor = [](Rgb c) { return c.g >= c.r && c.g + 8 > c.b && c.g > 50; };
    EXPECT_GT(shot.Share(0, 320, 640, 360, floor), 0.8) << shot.At(20, 350);
}

TEST(GameWindow, F3ShowsTheFrameTimesOverTheGameAndHidesThemAgain) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SessionConfig config = SessionConfig::Game();  // the real clock, paced
    config.contentDir = PARKOUR_CONTENT_DIR;
    config.window->width = 320;
    config.window->height = 180;
    GameSession session(config);
    ASSERT_NE(session.GetWindow(), nullptr) << session.WindowError();
    auto* interface = session.GetEngine().Get<engine::render::InterfaceRenderer>();
    ASSERT_NE(interface, nullptr);
    auto pressF3 = [] {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = SDL_SCANCODE_F3;
        SDL_PushEvent(&event);
    };
    pressF3();
    session.RunFrame();
    EXPECT_TRUE(session.ShowsFrameStats());
    session.RunFrame();  // the readout is made before each frame is drawn
    // "frame times: measuring" until the first averages, renewed twice a second of real time.
    EXPECT_EQ(interface->OverlayText().rfind("frame ", 0), 0u) << interface->OverlayText();
    for (int i = 0; i < 240 && interface->OverlayText().find(" fps)") == std::string::npos; ++i)
        session.RunFrame();
    EXPECT_EQ(interface->OverlayText().rfind("frame ", 0), 0u) << interface->OverlayText();
    EXPECT_NE(interface->OverlayText().find(" fps)  work "), std::string::npos)
        << interface->OverlayText();
    pressF3();
    session.RunFrame();
    session.RunFrame();
    EXPECT_FALSE(session.ShowsFrameStats());
    EXPECT_EQ(interface->OverlayText(), "");
}

// The game binary itself, as a player starts it, on a machine without a display.
TEST(GameWindow, WithoutADisplayTheGameSaysSoAndPointsAtTheSimulator) {
    const std::string command =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") +
        "XDG_RUNTIME_DIR=/nonexistent '" PARKOUR_GAME_BINARY
        "' --offline --seconds 1 --settings '" +
        TempPath("settings.json") + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pclose(pipe);
    EXPECT_NE(status, 0) << output;
    EXPECT_NE(output.find("there is no display"), std::string::npos) << output;
    EXPECT_NE(output.find("parkour-sim"), std::string::npos) << output;
    EXPECT_EQ(output.find("scene loaded"), std::string::npos) << "it does not run headless";
}

}  // namespace
}  // namespace parkour::app
