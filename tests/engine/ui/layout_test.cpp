/*
 * Checks where the layout puts elements on a canvas, when it runs again, how canvases scale to the
 * screen, and how screen points map to points in an element. Most tests build a small tree with
 * the fixture, run a frame so that the layout takes the changes in, and compare rectangles in
 * canvas units, whose origin is the canvas's bottom-left corner. Position changes show at once,
 * without a frame, while changes of size, screen or tree are read after one. The last test also
 * goes through cameras and the event system's raycast.
 */
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/log.h"
#include "ui_fixture.h"

namespace engine::ui {
namespace {

constexpr float kEpsilon = 1e-3f;

void ExpectNear(glm::vec2 actual, glm::vec2 expected, const std::string& what,
                float epsilon = kEpsilon) {
    EXPECT_NEAR(actual.x, expected.x, epsilon) << what;
    EXPECT_NEAR(actual.y, expected.y, epsilon) << what;
}

// Compares the lower-left corner and the size, so a wrong pivot or anchor shows in the corner even
// when the size is right.
void ExpectRect(const Rect& actual, glm::vec2 min, glm::vec2 size, const std::string& what) {
    ExpectNear(actual.min, min, what + " min");
    ExpectNear(actual.size, size, what + " size");
}

RectTransform& RectOf(GameObject& object) {
    return RectTransform::Of(object);
}

TEST_F(UiTest, AnchorsStretchAndPinElementsOnEveryScreenSize) {
    GameObject& canvas = MakeCanvas("Hud");
    // On a stretched axis the size delta is added to the span between the anchors: -40 makes the
    // element 40 units smaller than the canvas, which leaves 20 on each side as it is centred.
    RectTransform& full = RectOf(MakePanel("Full", canvas, {0, 0}, {-40, -40}));
    full.SetAnchorMin({0, 0});
    full.SetAnchorMax({1, 1});
    // With anchor and pivot both at the top-right, -10 puts the element's own top-right corner 10
    // units inside the canvas's. Its lower-left is then (w - 10 - 100, 1080 - 10 - 50) = (w - 110,
    // 1020). Setting anchors or pivot after the position leaves the anchored position as it was.
    RectTransform& corner = RectOf(MakePanel("Corner", canvas, {-10, -10}, {100, 50}));
    corner.SetAnchor({1, 1});
    corner.SetPivot({1, 1});
    // A width of 0 between stretched anchors is the full width. The pivot on the lower edge makes
    // the bar stand on the bottom of the canvas and not straddle it.
    RectTransform& bar = RectOf(MakePanel("Bar", canvas, {0, 0}, {0, 80}));
    bar.SetAnchorMin({0, 0});
    bar.SetAnchorMax({1, 0});
    bar.SetPivot({0.5f, 0});
    RectTransform& inner = RectOf(MakePanel("Inner", corner.GetGameObject(), {0, 0}, {0, 0}));
    inner.SetAnchorMin({0, 0});
    inner.SetAnchorMax({1, 1});

    struct Case {
        glm::vec2 screen;
        float scale;
        float canvasWidth;  // canvases are 1080 units high by default
    };
    // The scale follows the height alone. On 1280x800 it is 800 / 1080 = 0.741, so the canvas is
    // 1280 / 0.741 = 1728 units wide.
    for (const Case& c : {Case{{1920, 1080}, 1.f, 1920.f}, Case{{2400, 1080}, 1.f, 2400.f},
                          Case{{1280, 800}, 800.f / 1080.f, 1280.f * 1080.f / 800.f}}) {
        const std::string at =
            std::to_string(int(c.screen.x)) + "x" + std::to_string(int(c.screen.y));
        screen->SetSize(c.screen);
        engine.RunFrame();
        const float w = c.canvasWidth;
        ExpectRect(full.CanvasRect(), {20, 20}, {w - 40, 1040}, at + " stretched");
        ExpectRect(corner.CanvasRect(), {w - 110, 1020}, {100, 50}, at + " pinned top-right");
        ExpectRect(bar.CanvasRect(), {0, 0}, {w, 80}, at + " bottom bar");
        ExpectRect(inner.CanvasRect(), {w - 110, 1020}, {100, 50}, at + " filling its parent");
        ExpectNear(corner.AnchoredPosition(), {-10, -10}, at + " kept anchored position");
        // An overlay canvas's world space is screen pixels.
        ExpectNear(glm::vec2(corner.WorldCorners()[2]), c.screen - glm::vec2(10 * c.scale),
                   at + " top-right corner on the screen");
        EXPECT_NEAR(canvas.GetComponent<Canvas>()->ScaleFactor(), c.scale, kEpsilon) << at;
    }
}

TEST_F(UiTest, MovingTheTransformMovesTheAnchoredPositionAndAResizeKeepsIt) {
    GameObject& canvas = MakeCanvas("Hud");
    RectTransform& corner = RectOf(MakePanel("Corner", canvas, {30, 40}, {100, 100}));
    corner.SetAnchor({0, 0});
    engine.RunFrame();
    // The pivot is still the centre, so the lower-left corner is (30 - 50, 40 - 50).
    ExpectRect(corner.CanvasRect(), {-20, -10}, {100, 100}, "pinned bottom-left by its centre");

    // No frame runs between this move and the checks below: the anchored position is up to date
    // right after the transform moves, and the rectangle right after the anchored position is set.
    corner.GetTransform().SetLocalPosition(corner.GetTransform().LocalPosition() +
                                           glm::vec3(5, 0, 0));
    ExpectNear(corner.AnchoredPosition(), {35, 40}, "moved by its transform");
    corner.SetAnchoredPosition({60, 70});
    ExpectRect(corner.CanvasRect(), {10, 20}, {100, 100}, "moved by its anchored position");
    // The height stays 1080, so the scale stays 1 and only the canvas's width grows. An element
    // pinned to the left must not shift with the centre.
    screen->SetSize({2400, 1080});
    engine.RunFrame();
    ExpectNear(corner.AnchoredPosition(), {60, 70}, "after a resize");
    ExpectRect(corner.CanvasRect(), {10, 20}, {100, 100}, "still pinned bottom-left");
}

TEST_F(UiTest, LayoutRunsOnlyWhenSomethingChanged) {
    GameObject& canvas = MakeCanvas("Hud");
    GameObject& panel = MakePanel("Panel", canvas, {0, 0}, {100, 100});
    engine.RunFrame();
    // Returns how many layouts a change and the frame after it cause. The frame run beforehand
    // takes in the new canvas and panel, so they are not counted against the first change. Each
    // change starts from the state the one before left behind.
    const auto after = [&](auto&& change) {
        const std::uint64_t before = layout->LayoutCount();
        change();
        engine.RunFrame();
        return layout->LayoutCount() - before;
    };
    EXPECT_EQ(after([] {}), 0u);
    // Moving an element, by its transform or its anchored position, needs no layout. A new size,
    // screen size or element needs exactly one.
    EXPECT_EQ(after([&] { panel.GetTransform().SetLocalPosition({5, 5, 0}); }), 0u);
    EXPECT_EQ(after([&] { RectOf(panel).SetAnchoredPosition({7, 7}); }), 0u);
    EXPECT_EQ(after([&] { RectOf(panel).SetSizeDelta({50, 50}); }), 1u);
    EXPECT_EQ(after([&] { screen->SetSize({1280, 720}); }), 1u);
    EXPECT_EQ(after([&] { MakePanel("New", canvas, {0, 0}, {10, 10}); }), 1u);
    // Hiding needs no layout either. The next line depends on this one, as only a hidden panel can
    // come back.
    EXPECT_EQ(after([&] { panel.SetActive(false); }), 0u);
    EXPECT_EQ(after([&] { panel.SetActive(true); }), 1u) << "it is laid out as it comes back";
}

TEST_F(UiTest, ContentPositionIsTheAnchoredPositionAndAMoveToAnotherParentKeepsThePlace) {
    GameObject& canvas = MakeCanvas("Hud");
    // As content builds it: a plain object (no rectangle yet) at a local position.
    GameObject& group = engine.CreateObject("Group", &canvas.GetTransform());
    GameObject& item = engine.CreateObject("Item", &group.GetTransform());
    item.GetTransform().SetLocalPosition({50, 60, 0});
    // The rectangle is added after the local position was set, and the first layout takes that
    // position as the anchored one.
    auto* rect = item.AddComponent<RectTransform>();
    rect->SetAnchor({0, 0});
    rect->SetPivot({0, 0});
    rect->SetSizeDelta({10, 10});
    engine.RunFrame();
    ASSERT_NE(group.GetComponent<RectTransform>(), nullptr) << "every element gets a rectangle";
    // The group has the default rectangle: 100×100 at the canvas's centre.
    ExpectNear(rect->AnchoredPosition(), {50, 60}, "first layout");
    ExpectRect(rect->CanvasRect(), {960 - 50 + 50, 540 - 50 + 60}, {10, 10}, "first layout");

    // Changing the parent keeps the world position, so the anchored position has to change: from
    // (50, 60) in the group, whose corner is at (910, 490), to (960, 550) from the canvas's
    // corner.
    const glm::vec3 before = item.GetTransform().Position();
    item.GetTransform().SetParent(&canvas.GetTransform());
    engine.RunFrame();
    EXPECT_NEAR(glm::distance(item.GetTransform().Position(), before), 0.f, kEpsilon);
    ExpectNear(rect->AnchoredPosition(), {960 - 50 + 50, 540 - 50 + 60}, "under the canvas");
}

TEST_F(UiTest, AnElementWithoutARectangleHasTheDefaultOneAndTakesNoSecond) {
    GameObject& canvas = MakeCanvas("Hud");
    GameObject& label = engine.CreateObject("Label", &canvas.GetTransform());
    label.GetTransform().SetLocalPosition({0, 200, 0});
    auto* text = label.AddComponent<Text>();
    engine.RunFrame();
    // The default rectangle is 100x100 about its position: the canvas's centre plus 200 up is
    // (960, 740), less 50 on each axis.
    ExpectRect(text->GetRectTransform().CanvasRect(), {910, 690}, {100, 100}, "default rectangle");

    // The capture has to exist before the second rectangle is added, which is when the error is
    // logged.
    LogCapture log;
    // The refused component still comes back as a pointer that can be called, but its size does
    // not reach the element's real rectangle.
    label.AddComponent<RectTransform>()->SetSizeDelta({500, 500});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Label\" has a rectangle transform already"));
    engine.RunFrame();
    EXPECT_EQ(text->GetRectTransform().GetRect().size, glm::vec2(100, 100));
}

TEST_F(UiTest, TheScalerKeepsTheReferenceResolution) {
    using Mode = CanvasScaler::ScaleMode;
    struct Case {
        Mode mode;
        glm::vec2 reference;
        float match;
        float constant;
        glm::vec2 screen;
        float scale;
    };
    // A match of 1 takes the height ratio and 0 the width ratio, 2400 / 1920 = 1.25. At 0.5 the
    // ratios 2 and 0.5 give 1, their geometric mean; a plain average would give 1.25.
    const Case cases[] = {
        {Mode::ScaleWithScreenSize, {1920, 1080}, 1, 1, {1280, 720}, 2.f / 3.f},
        {Mode::ScaleWithScreenSize, {1920, 1080}, 1, 1, {2400, 1080}, 1.f},
        {Mode::ScaleWithScreenSize, {1920, 1080}, 0, 1, {2400, 1080}, 1.25f},
        {Mode::ScaleWithScreenSize, {1920, 1080}, 0.5f, 1, {3840, 540}, 1.f},
        {Mode::ScaleWithScreenSize, {0, 0}, 1, 1, {960, 540}, 0.5f},  // bad reference: default
        {Mode::ConstantPixelSize, {1920, 1080}, 1, 2, {640, 480}, 2.f},
        {Mode::ConstantPixelSize, {1920, 1080}, 1, -1, {640, 480}, 1.f},  // bad factor: 1
    };
    GameObject& canvas = MakeCanvas("Hud");
    auto* scaler = canvas.AddComponent<CanvasScaler>();
    for (const Case& c : cases) {
        scaler->uiScaleMode = c.mode;
        scaler->referenceResolution = c.reference;
        scaler->matchWidthOrHeight = c.match;
        scaler->scaleFactor = c.constant;
        EXPECT_NEAR(scaler->ScaleFactorFor(c.screen), c.scale, kEpsilon);
        screen->SetSize(c.screen);
        engine.RunFrame();
        // The canvas measures the screen in its own units: 1280x720 at 2/3 is 1920x1080. Rows two
        // and three share a screen, so there the changed match alone must bring the new size.
        ExpectNear(RectOf(canvas).GetRect().size, c.screen / c.scale, "canvas size");
        EXPECT_NEAR(canvas.GetTransform().LocalScale().x, c.scale, kEpsilon);
    }
}

TEST_F(UiTest, ScreenAndLocalPointsRoundTripOnOverlayCameraAndWorldCanvases) {
    screen->SetSize({1280, 720});
    GameObject& overlay = MakeCanvas("Overlay");
    // Rotation and scale make sure that the conversion goes through the whole transform and not
    // just an offset.
    GameObject& turned = MakePanel("Turned", overlay, {300, 200}, {100, 60});
    turned.GetTransform().SetLocalEulerAngles({0, 0, 30});
    turned.GetTransform().SetLocalScale({2, 2, 1});

    GameObject& eye = engine.CreateObject("Eye");
    eye.GetTransform().SetPosition({0, 0, -10});
    auto* camera = eye.AddComponent<Camera>();
    GameObject& near = MakeCanvas("Near");
    auto* nearCanvas = near.GetComponent<Canvas>();
    nearCanvas->renderMode = RenderMode::ScreenSpaceCamera;
    nearCanvas->worldCamera = camera;
    nearCanvas->planeDistance = 5;
    GameObject& inFront = MakePanel("InFront", near, {400, -200}, {80, 80});

    GameObject& sign = MakeCanvas("Sign");
    auto* signCanvas = sign.GetComponent<Canvas>();
    signCanvas->renderMode = RenderMode::WorldSpace;
    signCanvas->worldCamera = camera;
    sign.GetTransform().SetPosition({1, 0.5f, 10});
    sign.GetTransform().SetEulerAngles({0, 20, 0});
    // Shrinks 400x200 canvas units to a sign of 4x2 world units.
    sign.GetTransform().SetLocalScale(glm::vec3(0.01f));
    RectOf(sign).SetSizeDelta({400, 200});
    GameObject& tag = MakePanel("Tag", sign, {50, 25}, {40, 20});
    engine.RunFrame();

    // The camera canvas fills the view, so its units are the overlay's.
    const glm::vec2 expected = glm::vec2(640, 360) + glm::vec2(400, -200) * (720.f / 1080.f);
    ExpectNear(Centre(inFront), expected, "camera canvas centre on the screen");

    for (GameObject* element : {&turned, &inFront, &tag}) {
        RectTransform& rect = RectOf(*element);
        const Camera* eventCamera = element->GetComponentInParent<Canvas>()->EventCamera();
        // The first three points lie inside all three elements and (60, 0) lies outside them. The
        // conversion must succeed there too, as it works on the element's plane, while the
        // containment test must say no.
        for (const glm::vec2 local :
             {glm::vec2(0, 0), glm::vec2(15, 8), glm::vec2(-18, 9), glm::vec2(60, 0)}) {
            const glm::vec3 world = rect.GetTransform().TransformPoint(glm::vec3(local, 0));
            const glm::vec2 point = WorldToScreenPoint(eventCamera, world);
            // A start value far from the points used makes an output that was never written fail
            // the comparison.
            glm::vec2 back{999};
            ASSERT_TRUE(ScreenPointToLocalPointInRectangle(rect, point, eventCamera, back))
                << element->Name();
            ExpectNear(back, local, element->Name(), 0.01f);
            EXPECT_EQ(RectangleContainsScreenPoint(rect, point, eventCamera),
                      rect.GetRect().Contains(local))
                << element->Name();
        }
        EXPECT_EQ(events->Raycast(Centre(*element)), element) << element->Name();
    }

    // A world-space canvas without a camera takes no pointers; one behind the camera is missed.
    const glm::vec2 tagPoint = Centre(tag);
    signCanvas->worldCamera = nullptr;
    EXPECT_EQ(events->Raycast(tagPoint), nullptr);
    signCanvas->worldCamera = camera;
    eye.GetTransform().SetEulerAngles({0, 180, 0});
    glm::vec2 local;
    EXPECT_FALSE(ScreenPointToLocalPointInRectangle(RectOf(tag), tagPoint, camera, local));
}

}  // namespace
}  // namespace engine::ui
