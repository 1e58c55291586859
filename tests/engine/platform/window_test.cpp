/*
 * Opens windows through SDL and checks what they draw, read back and save, then how opening is
 * refused and how frames are paced. The parameterized tests run once per graphics API: each opens
 * its own window, paints a red band over blue with plain GL calls, and inspects the pixels through
 * ReadFrame or a saved PNG. The remaining tests draw nothing and look at error texts and the
 * pacer's counters. The video driver comes from SDL_VIDEODRIVER, which the whole process shares,
 * so a test that overrides it has to put it back.
 */
#include <epoxy/gl.h>

#include "case_folder.h"
#include "engine/window.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <stb_image.h>

#include "engine/frame_pacer.h"

namespace engine::platform {
namespace {

// The tests draw offscreen unless a display was chosen for them.
struct WindowTest : ::testing::TestWithParam<GraphicsApi> {
    // The last argument, 0, leaves a value that is already in the environment as it is.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

    std::unique_ptr<Window> OpenWindow(int width = 160, int height = 90) {
        WindowOptions options;
        options.width = width;
        options.height = height;
        options.api = GetParam();
        std::string error;
        auto window = Window::Open(options, error);
        // EXPECT lets the helper go on and return null, so callers assert on the window before
        // they use it.
        EXPECT_TRUE(window) << error;
        return window;
    }
};

// Clears the whole frame to one colour and the top quarter to another.
void PaintTopAndRest(glm::ivec2 size) {
    // glClear obeys the scissor box: left on from earlier drawing, it would clip the blue clear
    // that has to cover the whole frame.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.f, 0.f, 1.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // Both divisions round down. At height 90 the band is GL rows 67 to 88, which are rows 1 to 22
    // from the top; at height 48 it is exactly the top 12 rows.
    glScissor(0, size.y * 3 / 4, size.x, size.y / 4);  // GL counts rows from the bottom
    glClearColor(1.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

TEST_P(WindowTest, OpensTheAskedContextAndReadsFramesTopRowFirst) {
    auto window = OpenWindow();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->DrawableSize(), glm::ivec2(160, 90));
    // epoxy answers for the current context, so this also needs Window::Open to have made its
    // context current.
    EXPECT_EQ(epoxy_is_desktop_gl(), GetParam() == GraphicsApi::OpenGL33);
    EXPECT_FALSE(window->Description().empty());

    PaintTopAndRest(window->DrawableSize());
    // Read before Present, because a buffer swap may leave the back buffer's contents undefined.
    const Picture frame = window->ReadFrame();
    ASSERT_EQ(frame.width, 160);
    ASSERT_EQ(frame.height, 90);
    // Pixels are packed red, green, blue, alpha from the highest byte down, so opaque red is
    // 0xFF0000FF and opaque blue 0x0000FFFF.
    EXPECT_EQ(frame.Pixel(5, 2), 0xFF0000FFu) << "the top rows come first";
    EXPECT_EQ(frame.Pixel(150, 80), 0x0000FFFFu);
    // A position outside the picture reads as 0 instead of touching memory before the first pixel.
    EXPECT_EQ(frame.Pixel(-1, 0), 0u);
    window->Present();
}

TEST_P(WindowTest, SavesAScreenshotAsAnOpaquePngTheRightWayUp) {
    auto window = OpenWindow(64, 48);
    ASSERT_TRUE(window);
    PaintTopAndRest(window->DrawableSize());
    const std::string path = parkour::test::CasePath("shot.png");
    std::string error;
    ASSERT_TRUE(window->SaveScreenshot(path, error)) << error;

    int width = 0, height = 0, channels = 0;
    // The final 4 asks stb_image for four bytes a pixel whatever the file holds, which the offsets
    // below depend on.
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    // For example, (1, 46) in a picture 64 wide starts at byte (46 * 64 + 1) * 4 = 11780.
    const auto at = [&](int x, int y) { return pixels + (y * width + x) * 4; };
    EXPECT_EQ(at(1, 1)[0], 255);
    EXPECT_EQ(at(1, 1)[2], 0);
    EXPECT_EQ(at(1, 46)[2], 255);
    EXPECT_EQ(at(1, 46)[3], 255);
    stbi_image_free(pixels);

    EXPECT_FALSE(window->SaveScreenshot("/nonexistent-folder/shot.png", error));
    EXPECT_NE(error.find("/nonexistent-folder/shot.png"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(BothApis, WindowTest,
                         ::testing::Values(GraphicsApi::OpenGL33, GraphicsApi::OpenGLES30),
                         [](const auto& info) {
                             // GoogleTest puts this in the test's name, where letters, digits and
                             // underscores are allowed but no spaces or dashes.
                             return info.param == GraphicsApi::OpenGL33 ? "Core33" : "Es30";
                         });

TEST(Window, RefusesSizesItCannotOpenAndSaysWhy) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    for (const glm::ivec2 size :
         {glm::ivec2(0, 720), glm::ivec2(1280, -1), glm::ivec2(100000, 720)}) {
        WindowOptions options;
        options.width = size.x;
        options.height = size.y;
        std::string error;
        EXPECT_FALSE(Window::Open(options, error));
        EXPECT_NE(error.find("out of range"), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(WritePng(Picture{}, parkour::test::CasePath("empty.png"), error));
    EXPECT_EQ(error, "there is no picture to save");
}

TEST(Window, WithoutAnyDisplayTheReasonIsGiven) {
    // A video driver that does not exist stands for a machine without a display.
    const char* before = std::getenv("SDL_VIDEODRIVER");
    // Copied at once, since the setenv calls below may invalidate the pointer that getenv
    // returned.
    const std::string saved = before ? before : "";
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    std::string why;
    EXPECT_FALSE(DisplayAvailable(why));
    EXPECT_FALSE(why.empty());
    std::string error;
    EXPECT_FALSE(Window::Open(WindowOptions{}, error));
    EXPECT_NE(error.find("no display"), std::string::npos) << error;

    // Asked for by name, the invisible driver is a display; found by SDL on its own, it is not.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_TRUE(DisplayAvailable(why)) << why;
    // With either variable set SDL could find a real display by itself, so the check runs where
    // neither is.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        unsetenv("SDL_VIDEODRIVER");
        EXPECT_FALSE(DisplayAvailable(why));
        EXPECT_NE(why.find("no X11 or Wayland display"), std::string::npos) << why;
    }
    // The pointer is just compared with null here; the copy alone could not tell an unset variable
    // from an empty one.
    if (before) {
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_VIDEODRIVER");
    }
}

TEST(FramePacer, FallsBackToSleepingWhenVsyncDoesNotHoldFramesBack) {
    // A thousand frames a second wanted; frames that take no time at all come far faster.
    FramePacer pacer(1000, true);
    EXPECT_TRUE(pacer.PacedByDisplay());
    // The bound is inclusive, so this runs one frame more than the probe's length, as the frame
    // count below confirms.
    for (int i = 0; i <= FramePacer::kVsyncProbeFrames; ++i) {
        pacer.BeginFrame();
        pacer.EndFrame();
    }
    EXPECT_FALSE(pacer.PacedByDisplay());
    EXPECT_EQ(pacer.Stats().frames, FramePacer::kVsyncProbeFrames + 1);
}

TEST(FramePacer, TheRunsWorstFrameIsKeptAfterItsPeriodIsRenewed) {
    FramePacer pacer(1000, false);
    constexpr auto kHitch = std::chrono::milliseconds(40);
    pacer.BeginFrame();
    // sleep_for lasts at least the time asked for, which makes 40 ms a firm lower bound for the
    // frame's work.
    std::this_thread::sleep_for(kHitch);
    pacer.EndFrame();
    // Quick frames until the readout has renewed its period at least twice, forgetting the hitch.
    while (pacer.Stats().renewals < 2) {
        pacer.BeginFrame();
        pacer.EndFrame();
    }
    const FrameStats& stats = pacer.Stats();
    EXPECT_GE(stats.runWorstWorkSeconds, std::chrono::duration<double>(kHitch).count());
    // The run's worst covers the current period too, so it can never be the smaller of the two.
    EXPECT_GE(stats.runWorstWorkSeconds, stats.worstWorkSeconds);
}

}  // namespace
}  // namespace engine::platform
