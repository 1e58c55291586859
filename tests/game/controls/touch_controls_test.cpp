// The look panel and the joystick's area, fed real touches (and the event system's pointers).

#include <vector>

#include <gtest/gtest.h>

#include "controls_fixture.h"

namespace parkour::testing {
namespace {

using engine::input::TouchPhase;

const glm::vec2 kLook{1400.f, 500.f};  // on the look panel
const glm::vec2 kLeft{300.f, 400.f};   // in the joystick's area

// ---- Look panel --------------------------------------------------------------------------

TEST_F(ControlsTest, TheLookPanelFollowsOneFingerAndASecondOneNeitherReportsNorEndsIt) {
    UITouchPanelPZ& panel = MakePanel();
    engine::GameObject& panelHint = panel.GetTransform().GetChild(0)->GetGameObject();

    // Touch queues the event and runs one frame, so a call is also one chance for the panel to
    // report. The list checked below counts on that.
    Touch(0, TouchPhase::Began, kLook);
    EXPECT_TRUE(panel.isTouched);
    EXPECT_EQ(panel.touchedFingerID, 0);
    EXPECT_EQ(UITouchPanelPZ::lastTouchPosition, glm::vec3(kLook, 0.f));
    EXPECT_FALSE(panelHint.ActiveSelf()) << "the hint goes with the first touch";
    EXPECT_TRUE(looks.empty()) << "the press itself reports nothing";

    engine.RunFrame();                                     // still: a zero movement
    Touch(0, TouchPhase::Moved, kLook + glm::vec2(5, 3));  // moved
    Touch(1, TouchPhase::Began, kLook + glm::vec2(100, 0));
    EXPECT_EQ(panel.touchedFingerID, 0) << "the second finger is ignored";
    // Queued without running a frame, so both fingers move in the same frame. If the panel mixed
    // them up, the report would carry the second finger's 50 pixels and not the first one's 2.
    input.QueueTouch(1, TouchPhase::Moved, kLook + glm::vec2(150, 0));
    Touch(0, TouchPhase::Moved, kLook + glm::vec2(7, 3));
    Touch(1, TouchPhase::Ended, kLook + glm::vec2(150, 0));
    EXPECT_TRUE(panel.isTouched) << "lifting the second finger does not end the first";
    // One entry for a frame after the press: still (0, 0); moved by (5, 3); the second finger
    // lands (0, 0); from 5 to 7 gives (2, 0); the second finger lifts (0, 0).
    EXPECT_EQ(looks, (std::vector<glm::vec2>{{0, 0}, {5, 3}, {0, 0}, {2, 0}, {0, 0}}));

    looks.clear();
    Touch(0, TouchPhase::Ended, kLook + glm::vec2(7, 3));
    EXPECT_FALSE(panel.isTouched);
    // -1 stands for no finger, as 0 is a valid finger id.
    EXPECT_EQ(panel.touchedFingerID, -1);
    EXPECT_EQ(looks, (std::vector<glm::vec2>{{0, 0}})) << "one zero report ends the touch";

    // A new finger is taken again.
    Touch(1, TouchPhase::Began, kLook);
    EXPECT_EQ(panel.touchedFingerID, 1);
}

TEST_F(ControlsTest, AStillFingerReportsZeroEveryFrame) {
    MakePanel();
    Touch(4, TouchPhase::Began, kLook);
    engine.RunFrames(5);
    // Five entries for five frames: the frame of the press adds none.
    EXPECT_EQ(looks, std::vector<glm::vec2>(5, glm::vec2(0.f)));
}

TEST_F(ControlsTest, FocusLossPauseAndSwitchingOffEndTheLookInput) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture and get the fixture and
        // the panel passed in.
        void (*end)(ControlsTest&, UITouchPanelPZ&);
    };
    const Case cases[] = {
        {"focus lost", [](ControlsTest& t, UITouchPanelPZ&) { t.input.QueueFocus(false); }},
        {"paused", [](ControlsTest& t, UITouchPanelPZ&) { t.input.QueuePause(true); }},
        {"switched off",
         [](ControlsTest&, UITouchPanelPZ& p) { p.GetGameObject().SetActive(false); }},
    };
    UITouchPanelPZ& panel = MakePanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what the previous case did: the panel may be off, the focus lost or the game
        // paused, and the new touch has to be taken in a normal state.
        panel.GetGameObject().SetActive(true);
        input.QueueFocus(true);
        input.QueuePause(false);
        Touch(2, TouchPhase::Began, kLook);
        ASSERT_TRUE(panel.isTouched);
        // Emptied just before the interruption, so the first entry afterwards is the report the
        // interruption caused.
        looks.clear();
        c.end(*this, panel);
        // Focus and pause are only queued by the case, and this frame delivers them.
        engine.RunFrame();
        EXPECT_FALSE(panel.isTouched);
        ASSERT_FALSE(looks.empty());
        EXPECT_EQ(looks.front(), glm::vec2(0.f));
        // Lifts the finger in the input as well, so the next case can put the same finger down
        // afresh.
        Touch(2, TouchPhase::Ended, kLook);
    }
}

TEST_F(ControlsTest, APressWithoutATouchStartsFromTheOrigin) {
    UITouchPanelPZ& panel = MakePanel();
    // A value that is neither zero nor the pointer's place, so the check below shows that the
    // press itself wrote the origin.
    UITouchPanelPZ::lastTouchPosition = glm::vec3(9.f);
    events->PointerDown(7, kLook);  // a pointer the input has no touch for
    EXPECT_EQ(panel.touchedFingerID, 7);
    EXPECT_EQ(UITouchPanelPZ::lastTouchPosition, glm::vec3(0.f));
    // A lift is matched by pointer id: 8 did not start this touch, so only the lift of 7 ends it.
    events->PointerUp(8, kLook);
    EXPECT_TRUE(panel.isTouched) << "another pointer's lift";
    events->PointerUp(7, kLook);
    EXPECT_FALSE(panel.isTouched);
}

// ---- Joystick's area ---------------------------------------------------------------------

TEST_F(ControlsTest, AFingerInTheAreaBringsTheJoystickShowsItAndSteersItUntilItLifts) {
    ControlPositionJoyStick& host = MakeHost();
    int starts = 0;
    std::vector<glm::vec2> moves;
    ControlPositionJoyStick::OnStartTouch.Add([&] { ++starts; });
    ControlPositionJoyStick::OnChangeMoveInput.Add([&](glm::vec2 v) { moves.push_back(v); });
    EXPECT_FALSE(JoystickShown());
    EXPECT_TRUE(hint->ActiveSelf());
    // The test did not set this field. The area derives it from the joystick it was given.
    EXPECT_EQ(host.JoyStickRect.Get(), &engine::ui::RectTransform::Of(joystick->GetGameObject()));

    Touch(3, TouchPhase::Began, kLeft);
    EXPECT_TRUE(JoystickShown());
    // The joystick is moved so that its centre lies under the finger, and the press therefore
    // starts with no deflection, wherever in the area it lands.
    ExpectNear(JoystickCentre(), kLeft);
    EXPECT_FALSE(hint->ActiveSelf());
    EXPECT_EQ(starts, 1);
    ExpectNear(engine::ui::Joystick::input, {0, 0});

    Touch(3, TouchPhase::Moved, kLeft + glm::vec2(0, 60));
    // 60 pixels over the radius of 100 gives 0.6.
    ExpectNear(engine::ui::Joystick::input, {0, 0.6f});
    engine.RunFrames(2);
    // The two reports match the two frames just run; the frame that brought the move adds none to
    // the count.
    EXPECT_EQ(moves.size(), 2u) << "every frame while deflected";

    Touch(3, TouchPhase::Ended, kLeft + glm::vec2(0, 60));
    ExpectNear(engine::ui::Joystick::input, {0, 0});
    EXPECT_FALSE(JoystickShown());
    // Emptied after the lift, so what is checked is that a released joystick stays silent in the
    // frames that follow.
    moves.clear();
    engine.RunFrames(2);
    EXPECT_TRUE(moves.empty());
}

TEST_F(ControlsTest, AVisibleJoystickStillJumpsToEachNewTouch) {
    // With disableWhenNotUse off the joystick is shown before the first touch and after each lift,
    // yet it must still be moved to where the finger lands.
    MakeHost(false);
    EXPECT_TRUE(JoystickShown());
    for (glm::vec2 at : {kLeft, glm::vec2(500, 800), glm::vec2(120, 150)}) {
        Touch(1, TouchPhase::Began, at);
        ExpectNear(JoystickCentre(), at);
        Touch(1, TouchPhase::Ended, at);
        EXPECT_TRUE(JoystickShown());
    }
}

TEST_F(ControlsTest, PauseOrFocusLossWhileHeldZeroesTheInputAndHidesTheJoystickForGood) {
    struct Case {
        const char* what;
        bool focus;
    };
    ControlPositionJoyStick& host = MakeHost();
    for (const Case& c : {Case{"paused", false}, Case{"focus lost", true}}) {
        SCOPED_TRACE(c.what);
        Touch(5, TouchPhase::Began, kLeft);
        Touch(5, TouchPhase::Moved, kLeft + glm::vec2(80, 0));
        // 80 of 100 pixels is 0.8, so there is a real deflection for the interruption to clear.
        ASSERT_GT(engine::ui::Joystick::input.x, 0.5f);
        if (c.focus) {
            input.QueueFocus(false);
        } else {
            input.QueuePause(true);
        }
        engine.RunFrame();
        ExpectNear(engine::ui::Joystick::input, {0, 0});
        EXPECT_FALSE(JoystickShown());
        EXPECT_FALSE(host.SteeringFinger());

        // Back in the game, the finger still down steers nothing until it goes down again.
        input.QueueFocus(true);
        input.QueuePause(false);
        // If the finger still steered, this would read about -0.8.
        Touch(5, TouchPhase::Moved, kLeft + glm::vec2(-80, 0));
        ExpectNear(engine::ui::Joystick::input, {0, 0});
        // The finger has to lift before the next case, which puts it down again and expects to
        // steer.
        Touch(5, TouchPhase::Ended, kLeft);
    }
}

TEST_F(ControlsTest, TheLastFingerDownSteersAndAnotherFingersLiftDoesNotStopIt) {
    ControlPositionJoyStick& host = MakeHost();
    Touch(1, TouchPhase::Began, kLeft);
    Touch(1, TouchPhase::Moved, kLeft + glm::vec2(0, 50));
    // The first finger is still down. The newer one takes over, and the joystick jumps to it.
    Touch(2, TouchPhase::Began, glm::vec2(400, 700));
    EXPECT_EQ(host.SteeringFinger(), 2);
    ExpectNear(JoystickCentre(), {400, 700});
    // Neither the move nor the lift of the finger that lost the joystick may reach it. The second
    // finger's 50 pixels to the left then give -50 / 100 = -0.5.
    Touch(1, TouchPhase::Moved, kLeft + glm::vec2(0, -50));
    Touch(1, TouchPhase::Ended, kLeft);
    Touch(2, TouchPhase::Moved, glm::vec2(400, 700) + glm::vec2(-50, 0));
    ExpectNear(engine::ui::Joystick::input, {-0.5f, 0});
    EXPECT_TRUE(JoystickShown());
}

TEST_F(ControlsTest, SwitchingTheAreaOffUnderAFingerLetsGoAndReportsZero) {
    ControlPositionJoyStick& host = MakeHost();
    std::vector<glm::vec2> moves;
    ControlPositionJoyStick::OnChangeMoveInput.Add([&](glm::vec2 v) { moves.push_back(v); });
    Touch(1, TouchPhase::Began, kLeft);
    Touch(1, TouchPhase::Moved, kLeft + glm::vec2(0, 50));
    // No frame is run after this, so the release and the zero report must happen during the
    // switch-off itself.
    host.GetGameObject().SetActive(false);
    ExpectNear(engine::ui::Joystick::input, {0, 0});
    ASSERT_FALSE(moves.empty());
    // The last report must be zero, or a listener that keeps the latest value would go on moving
    // by 0.5.
    EXPECT_EQ(moves.back(), glm::vec2(0.f));
}

TEST_F(ControlsTest, AReplacedJoystickIsSteeredAndTheOldOneNoLongerCallsTheArea) {
    ControlPositionJoyStick& host = MakeHost(false);
    engine::ui::Joystick* old = joystick;
    int starts = 0;
    ControlPositionJoyStick::OnStartTouch.Add([&] { ++starts; });
    engine::GameObject& other = engine.CreateObject("Other", &host.GetTransform());
    // Half the size of the first joystick, so its radius is 50 and 25 pixels give 0.5 below. The
    // old one would give 0.25, which shows which of the two is steered.
    engine::ui::RectTransform::Of(other).SetSizeDelta({100.f, 100.f});
    auto* replacement = other.AddComponent<engine::ui::Joystick>();
    replacement->background = &engine::ui::RectTransform::Of(other);
    host.SetMainJoyStick(replacement);
    EXPECT_EQ(host.JoyStickRect.Get(), &engine::ui::RectTransform::Of(other));

    // Called on the old joystick directly, past the event system, to show that the area no longer
    // listens to it.
    old->OnPointerDown({});
    EXPECT_EQ(starts, 0);
    Touch(1, TouchPhase::Began, kLeft);
    EXPECT_EQ(starts, 1);
    Touch(1, TouchPhase::Moved, kLeft + glm::vec2(25, 0));
    ExpectNear(engine::ui::Joystick::input, {0.5f, 0});

    // Taken away while finger 1 is still down, so the lift that follows and the new press must
    // both cope with having no joystick.
    host.SetMainJoyStick(nullptr);  // without a joystick the area does nothing
    Touch(1, TouchPhase::Ended, kLeft);
    Touch(2, TouchPhase::Began, kLeft);
    EXPECT_EQ(starts, 1);
}

}  // namespace
}  // namespace parkour::testing
