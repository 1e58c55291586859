/*
 * Pins down how a joystick turns a finger's place into the shared static input, limits and shapes
 * it, moves its handle and fires its callbacks. The tests build a joystick and run one frame so
 * that it has a place on the screen. They then either call its pointer handlers directly or send
 * fingers through the event system, which also decides who receives them. The input belongs to the
 * class and not to an instance, so the fixture clears it around each test.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace engine::ui {
namespace {

// A joystick on a canvas: a 200-unit background at the screen's centre (radius 100 pixels on
// the default screen) with a handle inside it. The graphics take no pointers, as on the play
// screen; the joystick's own object covers `area`.
class JoystickTest : public UiTest {
protected:
    // J picks the joystick class, so a floating one gets the same ring, knob and callbacks. The
    // callbacks write into `calls` in the order they fire. The frame at the end has to come before
    // the pointer maths, which depends on where the ring was laid out.
    template <class J = Joystick>
    J& MakeJoystick(glm::vec2 area = {600, 600}) {
        GameObject& canvas = MakeCanvas("Screen");
        GameObject& object = MakePanel("Joystick", canvas, {0, 0}, area);
        auto* joystick = object.AddComponent<J>();
        GameObject& ring = MakeElement("Background", object, {0, 0}, {200, 200});
        GameObject& knob = MakeElement("Handle", ring, {0, 0}, {80, 80});
        joystick->background = &RectTransform::Of(ring);
        joystick->handle = &RectTransform::Of(knob);
        joystick->OnPointerDownCallBack.Add([this] { calls.push_back("down"); });
        joystick->OnDragCallBack.Add([this] { calls.push_back("drag"); });
        joystick->OnPointerUpCallBack.Add([this] { calls.push_back("up"); });
        engine.RunFrame();  // lays the screen out
        return *joystick;
    }

    static PointerEventData At(glm::vec2 position, int pointer = 0) {
        PointerEventData data;
        data.pointerId = pointer;
        data.position = position;
        return data;
    }

    // The input is static and outlives the joystick, so a value left by one test would be the next
    // one's starting point.
    void SetUp() override { Joystick::input = glm::vec2(0.f); }
    void TearDown() override { Joystick::input = glm::vec2(0.f); }

    const glm::vec2 centre{960.f, 540.f};
    std::vector<std::string> calls;
};

void ExpectNear(glm::vec2 actual, glm::vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

TEST_F(JoystickTest, TheFingersPlaceInTheBackgroundIsTheInputAtMostOneLongAndTheHandleFollows) {
    Joystick& joystick = MakeJoystick();
    joystick.handleRange = 0.5f;

    joystick.OnPointerDown(At(centre));
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "drag"})) << "a down is handled as a drag";
    ExpectNear(Joystick::input, {0, 0});

    // Offset over radius gives the input: 50 / 100 = 0.5 and -25 / 100 = -0.25. The handle moves
    // by input times radius times handleRange, so x is 0.5 * 100 * 0.5 = 25.
    joystick.OnDrag(At(centre + glm::vec2(50, -25)));
    ExpectNear(Joystick::input, {0.5f, -0.25f});
    ExpectNear(joystick.Direction(), Joystick::input);
    ExpectNear(joystick.handle->AnchoredPosition(), {25.f, -12.5f});

    // Three radii off on both axes gives (3, 3), cut to length 1 with its direction kept: 1 /
    // sqrt(2) = 0.70711 on each axis.
    joystick.OnDrag(At(centre + glm::vec2(300, 300)));  // beyond the ring
    ExpectNear(Joystick::input, {0.70711f, 0.70711f});

    // The finger lifts outside the ring, yet input and handle return to zero: letting go does not
    // read the finger's place.
    joystick.OnPointerUp(At(centre + glm::vec2(300, 300)));
    ExpectNear(Joystick::input, {0, 0});
    ExpectNear(joystick.handle->AnchoredPosition(), {0, 0});
    EXPECT_EQ(calls.back(), "up");
}

// The dead zone, then the axis option, then snapping, on the input already at most 1 long.
TEST_F(JoystickTest, DeadZoneAxisOptionAndSnappingShapeTheInputInThatOrder) {
    struct Case {
        const char* what;
        glm::vec2 finger;  // pixels from the centre
        float deadZone;
        AxisOptions axes;
        bool snapX, snapY;
        glm::vec2 expected;
    };
    // In the first two rows the input is 0.112 and 0.206 long against a dead zone of 0.2. What
    // passes is kept as it is, not rescaled from the zone's edge. Snapping turns a non-zero axis
    // into its sign, so an axis already dropped to 0 stays 0.
    const Case cases[] = {
        {"inside the dead zone", {10, 5}, 0.2f, AxisOptions::Both, false, false, {0, 0}},
        {"just beyond it", {20, 5}, 0.2f, AxisOptions::Both, false, false, {0.2f, 0.05f}},
        // The dead zone measures the whole input, before an axis is dropped.
        {"horizontal only", {5, 60}, 0.2f, AxisOptions::Horizontal, false, false, {0.05f, 0}},
        {"vertical only", {60, -30}, 0.f, AxisOptions::Vertical, false, false, {0, -0.3f}},
        {"snapped x", {30, 10}, 0.f, AxisOptions::Both, true, false, {1, 0.1f}},
        {"snapped both", {-30, 10}, 0.f, AxisOptions::Both, true, true, {-1, 1}},
        {"snapped zero stays zero", {0, 40}, 0.f, AxisOptions::Both, true, false, {0, 0.4f}},
        {"snapped after the axis", {30, 40}, 0.f, AxisOptions::Vertical, true, true, {0, 1}},
    };
    Joystick& joystick = MakeJoystick();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One joystick serves all rows, so the four settings are written each time and none
        // carries over from the row before.
        joystick.deadZone = c.deadZone;
        joystick.axisOptions = c.axes;
        joystick.snapX = c.snapX;
        joystick.snapY = c.snapY;
        joystick.OnDrag(At(centre + c.finger));
        ExpectNear(Joystick::input, c.expected);
    }
}

TEST_F(JoystickTest, ScreenPointForGivesTheFingerPlaceOfAnInput) {
    Joystick& joystick = MakeJoystick();
    screen->SetSize({3840, 2160});  // twice the reference: a radius of 200 pixels
    engine.RunFrame();
    const glm::vec2 point = joystick.ScreenPointFor({0.5f, -1.f});
    ExpectNear(point, glm::vec2(1920, 1080) + glm::vec2(100, -200));
    // (0.5, -1) is 1.118 long, so reading its point back gives it divided by that length. Only
    // inputs at most 1 long survive the round trip.
    joystick.OnDrag(At(point));
    ExpectNear(Joystick::input, {0.4472f, -0.8944f});
}

TEST_F(JoystickTest, WithoutABackgroundTheJoystickReadsNothingAndStillLetsGo) {
    Joystick& joystick = MakeJoystick();
    joystick.background = nullptr;
    // A value other than zero tells a drag that changes nothing from one that resets the input.
    Joystick::input = {0.3f, 0.3f};
    joystick.OnDrag(At(centre + glm::vec2(50, 0)));
    ExpectNear(Joystick::input, {0.3f, 0.3f});
    joystick.OnPointerUp(At(centre));
    ExpectNear(Joystick::input, {0, 0});
}

TEST_F(JoystickTest, FingersThroughTheEventSystemSteerIt) {
    MakeJoystick();
    // 200 is within the area's half width of 300 but two radii from the centre, so -2 is cut to
    // -1.
    events->PointerDown(3, centre + glm::vec2(-200, 0));  // in the area, off the ring
    ExpectNear(Joystick::input, {-1, 0});
    events->PointerMove(3, centre + glm::vec2(0, 80));
    ExpectNear(Joystick::input, {0, 0.8f});
    events->PointerUp(3, centre + glm::vec2(0, 80));
    ExpectNear(Joystick::input, {0, 0});
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "drag", "drag", "up"}));
}

TEST_F(JoystickTest, AFloatingJoystickShowsItsBackgroundUnderEachNewFingerUntilItLifts) {
    auto& joystick = MakeJoystick<FloatingJoystick>();
    GameObject& ring = joystick.background->GetGameObject();
    EXPECT_FALSE(ring.ActiveSelf()) << "hidden until touched";

    const glm::vec2 finger = centre + glm::vec2(-150, 120);
    events->PointerDown(1, finger);
    EXPECT_TRUE(ring.ActiveSelf());
    ExpectNear(events->ScreenCenter(*joystick.background), finger);
    ExpectNear(Joystick::input, {0, 0});  // the finger is at the centre of the moved ring
    // The input is measured from where the ring was put at the down: 50 / 100 = 0.5. From the
    // screen's centre the same finger would read (-1.5, 1.7) before the limit.
    events->PointerMove(1, finger + glm::vec2(0, 50));
    ExpectNear(Joystick::input, {0, 0.5f});

    events->PointerUp(1, finger + glm::vec2(0, 50));
    EXPECT_FALSE(ring.ActiveSelf());
    ExpectNear(Joystick::input, {0, 0});
}

}  // namespace
}  // namespace engine::ui
