#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "case_folder.h"
#include "engine/game_object.h"
#include "engine/screen.h"
#include "engine/ui.h"
#include "render_fixture.h"

namespace engine::render::testing {
namespace {

// A 320×180 window: the default canvas scale is 180/1080, so six canvas units make a pixel.
// Points below are in window pixels from the top-left, as pictures count them.
class InterfaceRender : public RenderTest {
public:
    static constexpr int kW = 320, kH = 180;

    void SetUp() override {
        platform::WindowOptions options;
        options.width = kW;
        options.height = kH;
        options.api = GetParam();
        std::string error;
        window = platform::Window::Open(options, error);
        ASSERT_TRUE(window) << error;
        engine = std::make_unique<Engine>();
        engine->Provide(std::make_unique<Screen>(glm::vec2(kW, kH)));
        content = parkour::test::CaseFolder();
        std::filesystem::create_directories(content / "gui");
        engine->Provide(std::make_unique<ui::SpriteLibrary>(content));
        engine->AddSubsystem<ui::LayoutSystem>(*engine);
        engine->AddSubsystem<ui::EventSystem>(*engine);
        renderer = &engine->AddSubsystem<Renderer>(*engine, *window);
        interface = &engine->AddSubsystem<InterfaceRenderer>(*engine, *window);
        ASSERT_TRUE(interface->Ready());
    }

    GameObject& Canvas(const std::string& name, int sortOrder = 0) {
        GameObject& object = engine->CreateObject(name);
        object.AddComponent<ui::Canvas>()->sortOrder = sortOrder;
        return object;
    }
    // An element `pixels` wide and high, its centre `offset` pixels from the screen's centre.
    GameObject& Element(const std::string& name, GameObject& parent, glm::vec2 offset,
                        glm::vec2 pixels) {
        // The parent is given at creation, so elements become siblings in the order in which a
        // test makes them, and a later one is drawn on top.
        GameObject& object = engine->CreateObject(name, &parent.GetTransform());
        auto* rect = object.AddComponent<ui::RectTransform>();
        // Pixels become canvas units: 200 by 100 pixels are 1200 by 600 units.
        rect->SetSizeDelta(pixels * 6.f);
        rect->SetAnchoredPosition(offset * 6.f);
        return object;
    }
    // Returns the image so that a test can go on to set its sprite or fill, or reach its object.
    ui::Image& Panel(const std::string& name, GameObject& parent, glm::vec2 offset,
                     glm::vec2 pixels, glm::vec4 color) {
        auto* image = Element(name, parent, offset, pixels).AddComponent<ui::Image>();
        image->color = color;
        return *image;
    }
    // Runs exactly one frame, so Stats read after it describe the frame in the returned picture.
    platform::Picture Frame() {
        engine->RunFrame();
        return window->ReadFrame();
    }

    std::filesystem::path content;
    InterfaceRenderer* interface = nullptr;
};

// The small allowance takes up rounding, such as 127 against 128 for a half tint.
bool Is(Rgb c, Rgb want) {
    return Distance(c, want) <= 6;
}

TEST_P(InterfaceRender, ImagesFillTheirRectanglesInSiblingAndCanvasOrder) {
    GameObject& low = Canvas("Low", 0);
    GameObject& high = Canvas("High", 5);
    // Made first but sorted above: the high canvas's panel covers the right half.
    Panel("Cover", high, {40, 0}, {80, 100}, {0, 0, 1, 1});
    // Back spans columns 60 to 260, Front 100 to 140 and Cover 160 to 240. The samples at 70, 120
    // and 200 each fall where a different one is on top.
    Panel("Back", low, {0, 0}, {200, 100}, {1, 0, 0, 1});
    Panel("Front", low, {-40, 0}, {40, 40}, {0, 1, 0, 1});  // a later sibling: on top
    const platform::Picture frame = Frame();
    EXPECT_TRUE(Is(ColorAt(frame, 160 - 90, 90), {255, 0, 0})) << ColorAt(frame, 70, 90);
    EXPECT_TRUE(Is(ColorAt(frame, 160 - 40, 90), {0, 255, 0})) << ColorAt(frame, 120, 90);
    EXPECT_TRUE(Is(ColorAt(frame, 160 + 40, 90), {0, 0, 255})) << ColorAt(frame, 200, 90);
    EXPECT_TRUE(Is(ColorAt(frame, 160, 20), Sky())) << "outside every rectangle";
    EXPECT_EQ(interface->Stats().graphics, 3);
    // Three rectangles on two canvases: the two on the low canvas must go out together.
    EXPECT_LE(interface->Stats().drawCalls, 2) << "plain rectangles share a draw";
}

TEST_P(InterfaceRender, FillAmountTintsGroupsAndInactiveObjectsChangeWhatShows) {
    GameObject& canvas = Canvas("Canvas");
    ui::Image& bar = Panel("Bar", canvas, {0, 40}, {200, 20}, {1, 1, 0, 1});
    bar.filled = true;
    // The bar spans columns 60 to 260, so a quarter fills 60 to 110: the sample at 70 is inside,
    // the one at 210 is not.
    bar.SetFillAmount(0.25f);
    ui::Image& dial = Panel("Dial", canvas, {-100, -40}, {60, 60}, {0, 1, 0, 1});
    dial.filled = true;
    dial.fillMethod = ui::FillMethod::Radial360;
    dial.SetFillAmount(0.5f);  // from the bottom, clockwise: the left half
    ui::Image& faded = Panel("Faded", canvas, {0, -40}, {60, 60}, {1, 0, 0, 1});
    // The image's own colour stays opaque red, so only the group's alpha can hide it.
    faded.GetGameObject().AddComponent<ui::CanvasGroup>()->alpha = 0.f;
    ui::Image& hidden = Panel("Hidden", canvas, {100, -40}, {60, 60}, {1, 0, 0, 1});
    hidden.GetGameObject().SetActive(false);

    const platform::Picture frame = Frame();
    // The bar sits 40 pixels above the centre, which is row 50 in the picture; the row of panels
    // 40 below is at 130.
    const int barY = 90 - 40;
    EXPECT_TRUE(Is(ColorAt(frame, 160 - 90, barY), {255, 255, 0})) << "the filled quarter";
    EXPECT_TRUE(Is(ColorAt(frame, 160 + 50, barY), Sky())) << ColorAt(frame, 210, barY);
    EXPECT_TRUE(Is(ColorAt(frame, 60 - 15, 130), {0, 255, 0})) << ColorAt(frame, 45, 130);
    EXPECT_TRUE(Is(ColorAt(frame, 60 + 15, 130), Sky())) << ColorAt(frame, 75, 130);
    EXPECT_TRUE(Is(ColorAt(frame, 160, 130), Sky())) << "a group at alpha 0 hides its subtree";
    EXPECT_TRUE(Is(ColorAt(frame, 260, 130), Sky())) << "inactive objects are not drawn";

    bar.SetTint({0.5f, 0.5f, 0.5f, 1.f});  // a pressed button's tint, say
    // Filled completely, so the point that showed sky before now lies on the bar.
    bar.SetFillAmount(1.f);
    const Rgb tinted = ColorAt(Frame(), 160 + 50, barY);
    // The tint multiplies the colour: full red and green become half, about 128, and blue stays 0.
    EXPECT_TRUE(Is(tinted, {128, 128, 0})) << tinted;
}

TEST_P(InterfaceRender, ScaledButtonsAndPressedTintsShowOnTheirGraphic) {
    GameObject& canvas = Canvas("Canvas");
    ui::Image& image = Panel("Button", canvas, {0, 0}, {100, 40}, {1, 1, 1, 1});
    auto* button = image.GetGameObject().AddComponent<ui::Button>();
    // The image is white, so any darkening seen here comes from the button's tint.
    button->interactable = false;
    const Rgb disabled = ColorAt(Frame(), 160, 90);
    EXPECT_LT(disabled.r, 230) << "the disabled tint shows: " << disabled;

    button->interactable = true;
    // Half the scale shrinks the button from columns 110 to 210 down to 135 to 185, so column 200
    // turns to sky.
    image.GetTransform().SetLocalScale({0.5f, 0.5f, 1.f});  // the pressed scale of a button
    const platform::Picture frame = Frame();
    // Full white also shows that the disabled tint was taken off again.
    EXPECT_TRUE(Is(ColorAt(frame, 160, 90), {255, 255, 255})) << ColorAt(frame, 160, 90);
    EXPECT_TRUE(Is(ColorAt(frame, 160 + 40, 90), Sky())) << "the scaled button is narrower";
}

TEST_P(InterfaceRender, TextIsDrawnInItsRectangleAndEachStringIsMadeOnce) {
    GameObject& canvas = Canvas("Canvas");
    GameObject& labelObject = Element("Label", canvas, {0, 0}, {300, 60});
    auto* label = labelObject.AddComponent<ui::Text>();
    label->text = "PLAY";
    label->fontSize = 200;  // canvas units: about 33 pixels
    label->color = {1, 1, 1, 1};
    const platform::Picture frame = Frame();
    // Letters have smoothed edges and gaps, so nearly white pixels are counted over an area
    // instead of sampling one point.
    int white = 0;
    for (int x = 100; x < 220; ++x) {
        for (int y = 70; y < 110; ++y)
            white += Distance(ColorAt(frame, x, y), {255, 255, 255}) < 40;
    }
    EXPECT_GT(white, 100) << "the letters show";
    EXPECT_TRUE(Is(ColorAt(frame, 20, 90), Sky())) << "nothing outside the rectangle";
    // Counts the strings turned into textures during the last frame, not since the start.
    EXPECT_EQ(interface->Stats().textRenders, 1);
    Frame();
    EXPECT_EQ(interface->Stats().textRenders, 0) << "the same string is drawn from its texture";
    label->text = "";
    Frame();
    EXPECT_EQ(interface->Stats().graphics, 0);
}

// The share of the lit pixels of a box that are fully lit: glyphs made at their size on screen
// and placed on whole pixels keep solid stems; scaled or half-pixel-shifted ones smear.
double SolidShare(const platform::Picture& frame, Rgb background, int x0, int y0, int x1, int y1) {
    int lit = 0, solid = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb c = ColorAt(frame, x, y);
            const int low = std::min({c.r, c.g, c.b});
            if (Distance(c, background) < 60) continue;  // between the letters
            lit += low > 110;
            solid += low > 235;
        }
    }
    return lit ? static_cast<double>(solid) / lit : 0.0;
}

// A label under a zoomed parent, a quarter pixel off the pixel grid, is made at its size on
// screen: twice as tall as the same label unzoomed, and as solid.
TEST_P(InterfaceRender, TextIsMadeAtItsSizeOnScreenAndPlacedOnWholePixels) {
    GameObject& canvas = Canvas("Canvas");
    GameObject& zoom = Element("Zoom", canvas, {0.25f, 0.25f}, {300, 160});
    auto* label = Element("Label", zoom, {0, 0}, {150, 60}).AddComponent<ui::Text>();
    label->text = "HILL";
    label->fontSize = 90;  // 15 pixels at rest
    auto height = [](const platform::Picture& frame) {
        int top = kH, bottom = -1;
        for (int y = 0; y < kH; ++y) {
            for (int x = 60; x < 260; ++x) {
                if (Distance(ColorAt(frame, x, y), {255, 255, 255}) < 60) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return bottom - top + 1;
    };
    const platform::Picture rest = Frame();
    zoom.GetTransform().SetLocalScale(glm::vec3(2.f));
    const platform::Picture zoomed = Frame();
    EXPECT_NEAR(height(zoomed), 2 * height(rest), 3);
    EXPECT_GT(SolidShare(rest, Sky(), 60, 40, 260, 140), 0.4);
    EXPECT_GT(SolidShare(zoomed, Sky(), 60, 40, 260, 140), 0.5);
}

// A label swelling from 1 to 1.25 times over a few frames (a pressed button) makes a few
// textures, not one a frame.
TEST_P(InterfaceRender, TextUnderAGrowingScaleIsMadeAtAFewSizesOnly) {
    GameObject& canvas = Canvas("Canvas");
    GameObject& button = Element("Button", canvas, {0, 0}, {200, 60});
    auto* label = Element("Label", button, {0, 0}, {200, 60}).AddComponent<ui::Text>();
    label->text = "Jump";
    label->fontSize = 120;
    Frame();
    int made = 0;
    for (int frame = 1; frame <= 12; ++frame) {
        button.GetTransform().SetLocalScale(glm::vec3(1.f + 0.25f * frame / 12.f));
        Frame();
        made += interface->Stats().textRenders;
    }
    EXPECT_GE(made, 1);
    EXPECT_LE(made, 3);
}

TEST_P(InterfaceRender, WrappingBreaksBetweenWordsAndNeverInsideOne) {
    GameObject& canvas = Canvas("Canvas");
    // Narrower than the word: it stays on one line (running past the edges) rather than
    // breaking into "Crou" and "ch".
    auto* narrow = Element("Narrow", canvas, {0, 0}, {20, 170}).AddComponent<ui::Text>();
    narrow->text = "Crouch";
    narrow->fontSize = 120;  // about 20 pixels
    // Measures the height of the text as the distance from the first to the last row with a nearly
    // white pixel. With none found the result is -1 - 180 + 1 = -180, which fails the checks below
    // instead of passing for a short line.
    auto rows = [&](const platform::Picture& frame) {
        int top = kH, bottom = -1;
        for (int y = 0; y < kH; ++y) {
            for (int x = 100; x < 220; ++x) {
                if (Distance(ColorAt(frame, x, y), {255, 255, 255}) < 60) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return bottom - top + 1;
    };
    const int oneLine = rows(Frame());
    EXPECT_GT(oneLine, 8);
    EXPECT_LT(oneLine, 30) << "one line of about 20 pixels";
    narrow->text = "Crouch Crouch";  // two words: two lines
    // The second word must add most of another line; ten pixels is well under one line, so exact
    // spacing does not matter.
    EXPECT_GT(rows(Frame()), oneLine + 10);
}

TEST_P(InterfaceRender, PicturesAreDrawnTheRightWayUpAndMissingOnesAsPlainRectangles) {
    // A picture red on its top half, blue on its bottom half.
    const int w = 8, h = 8;
    // Starting at 255 makes the picture opaque, as the loop below writes only red, green and blue.
    std::vector<unsigned char> pixels(w * h * 4, 255);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &pixels[(y * w + x) * 4];
            p[0] = y < h / 2 ? 255 : 0;
            p[1] = 0;
            p[2] = y < h / 2 ? 0 : 255;
        }
    }
    // Written before the first frame that asks for it. The sprite is later named by its path under
    // the content folder, without the extension.
    ASSERT_TRUE(stbi_write_png((content / "gui/halves.png").string().c_str(), w, h, 4,
                               pixels.data(), w * 4));
    GameObject& canvas = Canvas("Canvas");
    // White leaves the picture's own colours unchanged. The panel covers rows 50 to 130, so rows
    // 70 and 110 lie in the middle of the red and blue halves, away from the blended edge at 90.
    Panel("Picture", canvas, {-60, 0}, {80, 80}, {1, 1, 1, 1}).sprite = "gui/halves";
    // No such file was written, so the panel has to fall back to its own green.
    Panel("Missing", canvas, {60, 0}, {80, 80}, {0, 1, 0, 1}).sprite = "gui/none";
    const platform::Picture frame = Frame();
    EXPECT_TRUE(Is(ColorAt(frame, 100, 70), {255, 0, 0})) << ColorAt(frame, 100, 70);
    EXPECT_TRUE(Is(ColorAt(frame, 100, 110), {0, 0, 255})) << ColorAt(frame, 100, 110);
    EXPECT_TRUE(Is(ColorAt(frame, 220, 90), {0, 255, 0})) << ColorAt(frame, 220, 90);
}

TEST_P(InterfaceRender, TheOverlayLineIsDrawnAtTheTopLeftOverEverything) {
    GameObject& canvas = Canvas("Canvas");
    Panel("Full", canvas, {0, 0}, {320, 180}, {1, 0, 0, 1});
    // Given straight to the renderer and belonging to no canvas, yet it has to cover a panel that
    // fills the window.
    interface->SetOverlayText("frame 16.7 ms");
    const platform::Picture frame = Frame();
    // Only a clear drop from full red is asked for, so the backdrop may let some of the panel
    // through.
    EXPECT_LT(ColorAt(frame, 6, 6).r, 150) << "the dark backdrop " << ColorAt(frame, 6, 6);
    EXPECT_TRUE(Is(ColorAt(frame, 300, 160), {255, 0, 0}));
    interface->SetOverlayText("");
    EXPECT_TRUE(Is(ColorAt(Frame(), 6, 6), {255, 0, 0}));
}

// Pixels of `frame` inside [x0, x1) × [y0, y1) that are mostly red.
int RedPixels(const platform::Picture& frame, int x0, int y0, int x1, int y1) {
    int red = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb c = ColorAt(frame, x, y);
            red += c.r > 90 && c.r > 2 * c.g && c.r > 2 * c.b;
        }
    }
    return red;
}

TEST_P(InterfaceRender, AFigurePreviewShowsItsFiguresInItsImageAndNotInTheWorld) {
    GameObject& canvas = Canvas("Canvas");
    // The image covers x 40..120, y 30..150 of the window.
    ui::Image& image = Panel("Preview", canvas, {-80, 0}, {80, 120}, {1, 1, 1, 1});
    GameObject& stage = engine->CreateObject("Stage", &image.GetTransform());
    stage.GetTransform().SetLocalPosition({0, -300, 0});
    GameObject& runner = engine->CreateObject("Runner", &stage.GetTransform());
    auto* figure = runner.AddComponent<FigureRenderer>();
    figure->bodyColor = figure->legColor = {1, 0, 0, 1};
    figure->fadeDistance = 0.f;  // seen close from the world below: no fading near the eye
    auto* preview = image.GetGameObject().AddComponent<FigurePreview>();
    preview->subject = &stage.GetTransform();
    preview->background = {0, 0, 1, 1};
    preview->turnDegreesPerSecond = 0.f;

    const platform::Picture frame = Frame();
    ASSERT_NE(preview->Texture(), 0u);
    EXPECT_LE(renderer->Stats().drawCalls, 4) << "one instanced draw per mesh of one figure";
    EXPECT_GT(RedPixels(frame, 40, 30, 120, 150), 600) << "the runner fills its image";
    EXPECT_TRUE(Is(ColorAt(frame, 44, 34), {0, 0, 255})) << "the preview's background";
    EXPECT_EQ(RedPixels(frame, 120, 0, kW, kH) + RedPixels(frame, 0, 0, 40, kH), 0);
    // Feet at the bottom, head at the top: the picture is the right way up.
    EXPECT_GT(RedPixels(frame, 40, 130, 120, 145), RedPixels(frame, 40, 35, 120, 50));
    // Seen from the world, where the stage stands, the figure is not there as well.
    const glm::vec3 at = runner.GetTransform().Position();
    const ViewSetup nearTheStage =
        LookingForwardFrom(at + glm::vec3(0.f, 0.15f, -0.8f), static_cast<float>(kW) / kH);
    EXPECT_EQ(RedPixels(Draw(nearTheStage), 0, 0, kW, kH), 0);

    preview->SetEnabled(false);
    const platform::Picture plain = Frame();
    EXPECT_EQ(preview->Texture(), 0u);
    EXPECT_TRUE(Is(ColorAt(plain, 44, 34), {255, 255, 255})) << "the image shows itself again";
    EXPECT_GT(RedPixels(Draw(nearTheStage), 0, 0, kW, kH), 20) << "a plain figure again";
}

INSTANTIATE_TEST_SUITE_P(BothApis, InterfaceRender,
                         ::testing::Values(platform::GraphicsApi::OpenGL33,
                                           platform::GraphicsApi::OpenGLES30),
                         ApiName);

}  // namespace
}  // namespace engine::render::testing
