/*
 * Tests what an Image gives to be drawn: its fill outline, its sprite and drawn rectangle, and its
 * colour. The fill and fade tests use the plain UI fixture, while PictureTest first writes
 * pictures into a case folder and gives the engine a SpriteLibrary rooted there. A test builds a
 * canvas and elements, sets fields on the image, and compares the result with values worked out by
 * hand. Where layout matters, a frame runs before rectangles are read.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include <gtest/gtest.h>

#include "case_folder.h"
#include "engine/log.h"
#include "ui_fixture.h"

namespace engine::ui {
namespace {

// Twice the signed area of a closed polygon (counter-clockwise positive), halved.
float Area(const FillOutline& points) {
    float twice = 0;
    // The modulo joins the last point back to the first. An empty outline skips the loop and gives
    // 0.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const glm::vec2 a = points[i];
        const glm::vec2 b = points[(i + 1) % points.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice * 0.5f;
}

// A content folder with pictures written for the test.
class PictureTest : public UiTest {
protected:
    // The gui folder must exist before the files are written, since neither writer creates
    // directories.
    PictureTest() {
        root = parkour::test::CaseFolder();
        std::filesystem::create_directories(root / "gui");
        WritePng("gui/wide", 64, 16);
        std::ofstream(root / "gui" / "broken.png") << "not a picture";
        library = &engine.Provide(std::make_unique<SpriteLibrary>(root));
    }

    void WritePng(const std::string& name, int width, int height) {
        // Four bytes per pixel, which is also why the row stride passed below is width * 4.
        const std::vector<unsigned char> pixels(static_cast<std::size_t>(width * height * 4), 200);
        const std::string file = (root / (name + ".png")).string();
        ASSERT_TRUE(stbi_write_png(file.c_str(), width, height, 4, pixels.data(), width * 4));
    }

    Image& MakeImage(glm::vec2 size, const std::string& sprite = {}) {
        GameObject& canvas = MakeCanvas("Screen");
        GameObject& object = MakeElement("Picture", canvas, {0, 0}, size);
        auto* image = object.AddComponent<Image>();
        image->sprite = sprite;
        return *image;
    }

    std::filesystem::path root;
    // Not owned here: the constructor hands the library to the engine and keeps its address.
    SpriteLibrary* library = nullptr;
};

TEST_F(UiTest, FilledImagesShowTheirFillAmountFromTheirOrigin) {
    GameObject& canvas = MakeCanvas("Hud");
    auto* image = MakeElement("Gauge", canvas, {0, 0}, {200, 100}).AddComponent<Image>();
    EXPECT_FLOAT_EQ(Area(image->FillShape()), 200 * 100) << "not filled: all of it";
    image->filled = true;
    struct Case {
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        float area;
        glm::vec2 inside;  // a point that shows (local, from the centre)
    };
    // The whole image is 200 * 100 = 20000, so a quarter is 5000. Horizontal from origin 0 at 0.25
    // covers x from -100 to -50, which holds -80; origin 1 has the same area at the other end.
    const Case cases[] = {
        {FillMethod::Horizontal, 0, true, 0.25f, 5000, {-80, 0}},
        {FillMethod::Horizontal, 1, true, 0.25f, 5000, {80, 0}},
        {FillMethod::Vertical, 0, true, 0.5f, 10000, {0, -40}},
        {FillMethod::Vertical, 1, true, 0.5f, 10000, {0, 40}},
        {FillMethod::Radial360, 0, true, 0.25f, 5000, {-50, -25}},  // bottom, turning left
        {FillMethod::Radial360, 0, false, 0.25f, 5000, {50, -25}},
        {FillMethod::Radial360, 2, true, 0.5f, 10000, {50, 0}},  // top, turning right
        {FillMethod::Radial360, 1, true, 0.75f, 15000, {0, -25}},
        {FillMethod::Radial360, 3, true, 1.f, 20000, {0, 0}},
        {FillMethod::Horizontal, 0, true, 1.5f, 20000, {0, 0}},  // drawn clamped to 1
    };
    for (const Case& c : cases) {
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->fillClockwise = c.clockwise;
        image->SetFillAmount(c.amount);
        const FillOutline shape = image->FillShape();
        SCOPED_TRACE(::testing::Message() << "method " << int(c.method) << " origin " << c.origin
                                          << " amount " << c.amount);
        // The sign depends on which way round the outline runs, so the size alone is compared.
        // Area tells how much is filled; the box below tells on which side.
        EXPECT_NEAR(std::abs(Area(shape)), c.area, 0.5f);
        // The shape's bounding box holds the point that shows.
        glm::vec2 low(1e9f), high(-1e9f);
        for (const glm::vec2& p : shape) {
            low = glm::min(low, p);
            high = glm::max(high, p);
        }
        const Rect box{low, high - low};
        EXPECT_TRUE(box.Contains(c.inside));
    }
    // Zero and negative amounts both give an empty outline, as the clamp applies to the shape and
    // not to the stored value.
    image->SetFillAmount(0);
    EXPECT_TRUE(image->FillShape().empty());
    image->SetFillAmount(-3);
    EXPECT_TRUE(image->FillShape().empty());
    EXPECT_FLOAT_EQ(image->FillAmount(), -3) << "the stored value is kept as set";
}

TEST_F(PictureTest, NativeSizeAndPreservedAspectFollowThePicture) {
    Image& image = MakeImage({300, 300}, "gui/wide");
    RectTransform& rect = image.GetRectTransform();
    rect.SetAnchorMin({0.2f, 0.2f});
    rect.SetAnchorMax({0.8f, 0.8f});
    ASSERT_NE(image.GetSprite(), nullptr);
    EXPECT_EQ(image.GetSprite()->Size(), glm::ivec2(64, 16));

    image.preserveAspect = true;
    engine.RunFrame();
    const Rect area = rect.GetRect();  // stretched: 0.6 of 1920×1080 plus 300
    // The area is 1452 by 948 (0.6 * 1920 + 300 and 0.6 * 1080 + 300). At 64:16 the full width
    // needs a height of 363, which fits, so width is the limit.
    const Rect drawn = image.DrawRect();
    EXPECT_FLOAT_EQ(drawn.size.x, area.size.x);
    EXPECT_FLOAT_EQ(drawn.size.y, area.size.x / 4.f);
    EXPECT_FLOAT_EQ(drawn.Center().y, area.Center().y) << "placed by the centre pivot";

    // The anchors must meet for the size to be the picture's own; left apart, they would add a
    // share of the parent. The aspect then matches, so nothing is trimmed from the drawn
    // rectangle.
    image.SetNativeSize();
    engine.RunFrame();
    EXPECT_EQ(rect.AnchorMax(), rect.AnchorMin());
    EXPECT_EQ(rect.GetRect().size, glm::vec2(64, 16));
    EXPECT_EQ(image.DrawRect(), rect.GetRect());
}

TEST_F(PictureTest, AMissingOrBrokenPictureIsReportedOnceAndDrawsAPlainRectangle) {
    LogCapture log;
    Image& image = MakeImage({100, 50}, "gui/nothing");
    EXPECT_EQ(image.GetSprite(), nullptr);
    // Asked for a second time so that the count below shows the failure is not logged again.
    EXPECT_EQ(image.GetSprite(), nullptr);
    EXPECT_EQ(log.Count("Sprite \"gui/nothing\" has no picture at"), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "draws as a plain rectangle"));
    image.preserveAspect = true;
    image.SetNativeSize();  // nothing to size by
    EXPECT_EQ(image.GetRectTransform().SizeDelta(), glm::vec2(100, 50));
    EXPECT_EQ(image.DrawRect(), image.GetRectTransform().GetRect());
    EXPECT_FLOAT_EQ(Area(image.FillShape()), 100 * 50);

    // A new name on the same image is looked up afresh. This file exists but does not decode,
    // hence an error where the missing one gave a warning.
    image.sprite = "gui/broken";
    EXPECT_EQ(image.GetSprite(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Sprite \"gui/broken\": "));
    // A step out of the root, an absolute path, an empty path segment and a backslash.
    for (const char* refused : {"../secret", "/etc/passwd", "gui//wide", "gui\\wide"}) {
        EXPECT_EQ(library->Load(refused), nullptr) << refused;
        EXPECT_TRUE(log.Contains(LogLevel::Error, "is refused")) << refused;
    }
    EXPECT_NE(library->Load("gui/wide.png"), nullptr) << "the extension may be given";
}

TEST_F(UiTest, CanvasGroupsFadeWhatIsDrawnUnderThem) {
    GameObject& canvas = MakeCanvas("Hud");
    auto* outer = canvas.AddComponent<CanvasGroup>();
    outer->alpha = 0.5f;
    GameObject& panel = MakeElement("Panel", canvas, {0, 0}, {10, 10});
    auto* inner = panel.AddComponent<CanvasGroup>();
    inner->alpha = 0.5f;
    auto* image = panel.AddComponent<Image>();
    image->color = {1, 0.5f, 0.25f, 0.8f};
    // Both groups multiply in: 0.5 * 0.5 = 0.25, so alpha is 0.8 * 0.25 = 0.2.
    EXPECT_FLOAT_EQ(image->DrawColor().a, 0.8f * 0.25f);
    inner->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(image->DrawColor().a, 0.8f * 0.5f);
    // The tint multiplies the colour per channel: red becomes 1 * 0.5, and a tint alpha of 1
    // leaves the fade alone.
    image->SetTint({0.5f, 1, 1, 1});
    EXPECT_FLOAT_EQ(image->DrawColor().r, 0.5f);
    // Disabling the inner group also drops its ignoreParentGroups, so the 0.5 now comes from the
    // outer group.
    inner->SetEnabled(false);
    EXPECT_FLOAT_EQ(image->DrawColor().a, 0.8f * 0.5f) << "a disabled group does nothing";
}

}  // namespace
}  // namespace engine::ui
