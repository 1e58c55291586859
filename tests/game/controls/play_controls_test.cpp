// The jump button, the choice between the joystick and the keys, the desktop keys and the
// movement tutorial.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls/desktop_controls.h"
#include "controls/jump_button.h"
#include "controls/move_input.h"
#include "controls/moving_tutorial.h"
#include "controls_fixture.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "player/player.h"

namespace parkour::testing {
namespace {

using engine::input::TouchPhase;

// ---- Jump button -------------------------------------------------------------------------

struct JumpButtonTest : ControlsTest {
    JumpUIPZ* jump = nullptr;
    engine::ui::Text* label = nullptr;
    engine::ui::Image* gauge = nullptr;

    JumpButtonTest() {
        engine::GameObject& object = engine.CreateObject("JumpButton", &canvas->GetTransform());
        object.AddComponent<engine::ui::Image>();
        object.AddComponent<engine::ui::Button>();
        jump = object.AddComponent<JumpUIPZ>();
        label =
            engine.CreateObject("Count", &object.GetTransform()).AddComponent<engine::ui::Text>();
        gauge =
            engine.CreateObject("Gauge", &object.GetTransform()).AddComponent<engine::ui::Image>();
        // The fields are set after AddComponent but before the first frame, so the start step
        // finds the label and the gauge in place.
        jump->jumpText = label;
        jump->reloadImage = gauge;
        jump->reloadTime = 0.5f;
        engine.RunFrame();  // the start step
    }
    // These events are static too. The base destructor clears just the look panel's and the
    // joystick's, so this fixture clears the ones it brings into play.
    ~JumpButtonTest() override {
        PlayerPZ::OnJump.Clear();
        PlayerPZ::OnUpdateJumpCount.Clear();
    }
};

// Follows one refill from start to end. The label is not touched when the refill starts, only when
// it ends, while a count reported by the player is written at once.
TEST_F(JumpButtonTest, TheLabelShowsTheFirstCountUntilTheFirstRefillEndsAndTheMaximumAfter) {
    EXPECT_EQ(label->text, "0");
    EXPECT_FLOAT_EQ(gauge->FillAmount(), 1.f);

    PlayerPZ::OnJump.Invoke();
    EXPECT_TRUE(jump->isReloading);
    // The jump itself counts as the first step and 15 frames follow, which makes 16 of 30.
    engine.RunFrames(15);  // 16 frames of the 30 the half-second refill takes
    EXPECT_NEAR(gauge->FillAmount(), 16.f / 30.f, 1e-3f);
    EXPECT_EQ(label->text, "0");
    // 1 + 15 + 16 = 32 steps, two past the 30 needed, so rounding in the summed frame times cannot
    // leave the refill unfinished.
    engine.RunFrames(16);
    EXPECT_FALSE(jump->isReloading);
    EXPECT_FLOAT_EQ(gauge->FillAmount(), 1.f);
    EXPECT_EQ(label->text, "1") << "maxJumpCount, 1 by default";

    PlayerPZ::OnUpdateJumpCount.Invoke(4);
    EXPECT_EQ(label->text, "4");
    // The label is optional: without one the event must still update the count.
    jump->jumpText = nullptr;
    PlayerPZ::OnUpdateJumpCount.Invoke(2);  // no label: the count alone
    EXPECT_EQ(jump->currentJumpCount, 2);
}

TEST_F(JumpButtonTest, TwoJumpsInOneRefillStartOneRefill) {
    PlayerPZ::OnJump.Invoke();
    engine.RunFrames(20);
    PlayerPZ::OnJump.Invoke();  // a third of a second in
    // 1 + 20 + 11 = 32 steps since the first jump, but only about 12 since the second. Had the
    // second jump restarted the refill, it would still be running here.
    engine.RunFrames(11);
    EXPECT_FALSE(jump->isReloading) << "ended half a second after the first jump";
    EXPECT_FLOAT_EQ(gauge->FillAmount(), 1.f);
    PlayerPZ::OnJump.Invoke();
    EXPECT_TRUE(jump->isReloading) << "a later jump starts the next";
}

// The player's lastTime shows whether a click got through: it takes the engine's time when the
// player accepts the jump, so a later value after the second click means a second jump.
TEST_F(JumpButtonTest, EveryClickAsksTheFirstPlayerToJumpAlsoDuringARefill) {
    engine::MemorySettings settings;  // the player reads the stored skin at start
    engine.Provide<engine::SettingsStore>(&settings);
    PlayerPZ* player = engine.CreateObject("Player").AddComponent<PlayerPZ>();
    engine.RunFrame();
    // The player is activated before the first click, as the test needs one that accepts jumps.
    player->SetIsActivated(true);
    auto* button = jump->GetComponent<engine::ui::Button>();
    engine.RunFrames(3);
    ASSERT_TRUE(button->Click());
    const float first = player->lastTime;
    EXPECT_NEAR(first, engine.GetTime().time, 1e-4);
    // Starts the gauge's refill by hand, so the next click falls inside it: three frames are far
    // short of the 30 it takes.
    PlayerPZ::OnJump.Invoke();
    engine.RunFrames(3);
    ASSERT_TRUE(button->Click());
    EXPECT_GT(player->lastTime, first) << "the player's own rules decide, not the gauge";
}

TEST_F(JumpButtonTest, SwitchingTheButtonOffDuringARefillLetsTheNextJumpStartOne) {
    PlayerPZ::OnJump.Invoke();
    // Switching off has to reset the flag as well as end the refill. A jump during a refill starts
    // nothing, so a flag left set would keep the gauge from refilling again.
    jump->GetGameObject().SetActive(false);
    EXPECT_FALSE(jump->isReloading);
    jump->GetGameObject().SetActive(true);
    PlayerPZ::OnJump.Invoke();
    EXPECT_TRUE(jump->isReloading);
}

// ---- Joystick or keys --------------------------------------------------------------------

TEST(MoveInput, TheSourceThatChangedLastWinsAndAnIdleLeaderLeavesTheOtherToCount) {
    // One frame's two inputs and the direction that should come out. The rows are a sequence, not
    // separate cases: what a row expects can depend on the rows before it.
    struct Step {
        glm::vec2 keys, joystick, expected;
    };
    const glm::vec2 up{0, 1}, left{-1, 0}, none{0, 0}, half{0.5f, 0};
    // The rule traced: in the third row the joystick goes from none to half while the key stays,
    // so the joystick leads, and it keeps the lead in the fourth, where nothing changes. In the
    // fifth the key turns to left and takes over. A source that leads but reads zero gives way to
    // the other, as in the seventh row and the last.
    const Step steps[] = {
        {none, none, none},
        {up, none, up},                // keys alone
        {up, half, half},              // the finger moved last
        {up, half, half},              // nothing changed: still the finger
        {left, half, left},            // a new key
        {left, {0.4f, 0}, {0.4f, 0}},  // the finger again
        {none, {0.4f, 0}, {0.4f, 0}},  // keys let go
        {up, {0.4f, 0}, up},
        {up, none, up},  // the finger lifted: keys lead still
        {none, none, none},
        {up, half, half},  // both in one frame: the finger
        {up, none, up},    // the finger lifted: the held key counts
    };
    // One object serves the whole table, because it has to remember the previous inputs and which
    // source led.
    MoveInputPZ choice;
    int index = 0;
    for (const Step& step : steps) {
        EXPECT_EQ(choice.Choose(step.keys, step.joystick), step.expected) << "step " << index;
        ++index;
    }
}

// Up and right add up to (1, 1), which is scaled to length 1, or 0.70711 on each axis, so a
// diagonal is no stronger than a single direction.
TEST_F(ControlsTest, HeldMovementKeysReadAsAFullDeflection) {
    using engine::input::Key;
    input.QueueKeyDown(Key::W);
    input.QueueKeyDown(Key::RightArrow);
    engine.RunFrame();
    ExpectNear(MoveInputPZ::KeyDirection(input), {0.70711f, 0.70711f});
    // W and the right arrow are still held from the frame before, so three keys count now: A
    // cancels the arrow on x and W alone remains.
    input.QueueKeyDown(Key::A);
    engine.RunFrame();
    ExpectNear(MoveInputPZ::KeyDirection(input), {0, 1});  // left and right cancel
    MoveInputPZ choice;
    // Without an input there are no keys to read, and the joystick's value comes back unchanged.
    ExpectNear(choice.Read(nullptr, {0.2f, 0.f}), {0.2f, 0.f});
}

// ---- Desktop keys ------------------------------------------------------------------------

struct DesktopTest : ControlsTest {
    engine::ui::Button* pause = nullptr;
    DesktopControlsPZ* desktop = nullptr;
    int presses = 0;

    DesktopTest() {
        engine::GameObject& button = engine.CreateObject("PauseButton", &canvas->GetTransform());
        engine::ui::RectTransform::Of(button).SetAnchoredPosition({-800.f, 400.f});
        button.AddComponent<engine::ui::Image>();
        pause = button.AddComponent<engine::ui::Button>();
        // Counts through onClick, so what is measured is the button really being clicked and not
        // merely Escape being noticed.
        pause->onClick.Add([this] { ++presses; });
        desktop = canvas->AddComponent<DesktopControlsPZ>();
        desktop->pauseButton = pause;
        engine.RunFrame();
    }
    // Queues one press and runs the frame that handles it, so the result can be checked right
    // after the call.
    void PressEscape() {
        input.QueueKeyPress(engine::input::Key::Escape);
        engine.RunFrame();
    }
};

TEST_F(DesktopTest, EscapePressesThePauseButtonUnlessSomethingCoversIt) {
    PressEscape();
    EXPECT_EQ(presses, 1);
    engine.RunFrame();
    EXPECT_EQ(presses, 1) << "once per press";

    // A popup over the screen takes the press, as it would take a finger.
    engine::GameObject& popup = engine.CreateObject("SettingGUIPZ");
    // The play screen's canvas keeps its default order, so 50 puts the popup above it.
    popup.AddComponent<engine::ui::Canvas>()->sortOrder = 50;
    Stretched("Dim", popup, {0.f, 0.f}, {1.f, 1.f}, true);
    // The popup gets a frame for its layout before the press, so that the dim layer covers the
    // screen by then.
    engine.RunFrame();
    PressEscape();
    EXPECT_EQ(presses, 1);
    // The popup is removed, and a frame run, before the next case. Otherwise it could still be
    // what holds the press back, and the check on interactable would prove nothing.
    engine.Destroy(&popup);
    engine.RunFrame();

    pause->interactable = false;
    PressEscape();
    EXPECT_EQ(presses, 1);
}

TEST_F(DesktopTest, WithoutAPauseButtonEscapeSaysSoOnce) {
    std::vector<std::string> warnings;
    // The sink holds a reference to the local list, so it has to be replaced before the test
    // returns. Other log levels are dropped, and the comparison below sees warnings alone.
    engine::Log::SetSink([&](engine::LogLevel level, std::string_view text) {
        if (level == engine::LogLevel::Warning) warnings.emplace_back(text);
    });
    desktop->pauseButton = nullptr;
    PressEscape();
    PressEscape();
    engine::Log::SetSink({});
    // Comparing the whole list checks the text and the number together: the second press must add
    // nothing. The quoted name is that of the canvas object carrying the component.
    EXPECT_EQ(warnings,
              (std::vector<std::string>{"Escape: \"PlayGUIPZ\" has no pause button to press"}));
}

// ---- Movement tutorial -------------------------------------------------------------------

// The hand and its points share a parent on the canvas; positions are read in it.
struct TutorialTest : ControlsTest {
    MovingTutorialPZ* tutorial = nullptr;
    engine::Transform* hand = nullptr;

    // Builds the tutorial while its object is inactive, so the component starts with its points,
    // hand and time already set. The frame at the end is the first one of the animation, and the
    // tests count it.
    void MakeTutorial(std::vector<glm::vec3> points, float legSeconds) {
        engine::GameObject& object = engine.CreateObject("MoveTutorial", &canvas->GetTransform());
        object.SetActive(false);
        tutorial = object.AddComponent<MovingTutorialPZ>();
        hand = &engine.CreateObject("Hand", &object.GetTransform()).GetTransform();
        // A place that is none of the points the tests use, so a hand that was not moved can be
        // told from one put on a point.
        hand->SetLocalPosition({-1.f, -1.f, 0.f});
        for (std::size_t i = 0; i < points.size(); ++i) {
            engine::Transform& point =
                engine.CreateObject("Point " + std::to_string(i), &object.GetTransform())
                    .GetTransform();
            point.SetLocalPosition(points[i]);
            tutorial->paths.push_back(&point);
        }
        tutorial->hand = hand;
        tutorial->time = legSeconds;
        object.SetActive(true);
        engine.RunFrame();  // the start step
    }
    bool HandShown() const { return hand->GetGameObject().ActiveSelf(); }
};

TEST_F(TutorialTest, TheHandTravelsTheClosedLoopOneLegPerTime) {
    MakeTutorial({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}, 0.5f);
    // With the start frame this is 15 of the leg's 30 frames, hence x near 50. The tolerance of 4
    // allows one frame either way, as a frame covers 100 / 30, about 3.3.
    engine.RunFrames(14);  // half of the first leg
    EXPECT_NEAR(hand->LocalPosition().x, 50.f, 4.f);
    EXPECT_NEAR(hand->LocalPosition().y, 0.f, 1e-3f);
    // 46 frames in all: 30 for the first leg and 16 into the second, so x rests at 100 while y has
    // climbed to about 53.
    engine.RunFrames(31);  // into the second leg
    EXPECT_NEAR(hand->LocalPosition().x, 100.f, 1e-3f);
    EXPECT_GT(hand->LocalPosition().y, 20.f);
    engine.RunFrames(30);  // the last leg leads back to the first point
    // 76 frames in all, 16 of them on the last leg from (100, 100) to (0, 0). What remains is 14 /
    // 30 of the way, so x and y are both about 46.7.
    EXPECT_NEAR(hand->LocalPosition().x, 100.f * 14.f / 30.f, 1e-2f);
    EXPECT_NEAR(hand->LocalPosition().y, hand->LocalPosition().x, 1e-3f)
        << "on the diagonal back to 0";
}

TEST_F(TutorialTest, OnlyAReportLongerThanATenthOfAPixelDismissesTheHandForGood) {
    MakeTutorial({{0, 0, 0}, {100, 0, 0}}, 0.5f);
    UITouchPanelPZ::OnChangeInput.Invoke({0.f, 0.f});  // the end of a touch
    // Exactly 0.1 does not count, on either axis or in either direction; 0.11 below does.
    UITouchPanelPZ::OnChangeInput.Invoke({0.1f, 0.f});
    UITouchPanelPZ::OnChangeInput.Invoke({0.f, -0.1f});
    ControlPositionJoyStick::OnChangeMoveInput.Invoke({1.f, 0.f});  // the joystick never does
    EXPECT_FALSE(tutorial->hasMoved);
    EXPECT_TRUE(HandShown());
    EXPECT_TRUE(engine.Routines().IsRunning(tutorial->animRoutine));

    // Dismissing does three things at once, without a frame in between: it sets the flag, hides
    // the hand and stops the routine.
    UITouchPanelPZ::OnChangeInput.Invoke({0.11f, 0.f});
    EXPECT_TRUE(tutorial->hasMoved);
    EXPECT_FALSE(HandShown());
    EXPECT_FALSE(engine.Routines().IsRunning(tutorial->animRoutine));
    // The hand is shown again from outside, so that a second reaction to a long report would be
    // visible as a hidden hand.
    hand->GetGameObject().SetActive(true);
    UITouchPanelPZ::OnChangeInput.Invoke({50.f, 0.f});
    EXPECT_TRUE(HandShown()) << "dismissed once only";
}

TEST_F(TutorialTest, ARealDragOnTheLookPanelDismissesTheHand) {
    // The panel turns the touches into reports on OnChangeInput, the event the tutorial listens
    // to, so this test covers the whole path from finger to hand.
    MakePanel();
    MakeTutorial({{0, 0, 0}, {100, 0, 0}}, 0.5f);
    Touch(0, TouchPhase::Began, {1400.f, 500.f});
    engine.RunFrames(3);
    EXPECT_TRUE(HandShown()) << "a still finger reports only zeros";
    Touch(0, TouchPhase::Moved, {1403.f, 500.f});
    EXPECT_FALSE(HandShown());
}

TEST_F(TutorialTest, OnePointHoldsTheHandStillAndALegOfNoTimeTakesOneFrame) {
    // One point gives no leg to travel, so no routine runs and the hand is not even placed on the
    // point.
    MakeTutorial({{40, 40, 0}}, 0.5f);
    engine.RunFrames(30);
    EXPECT_EQ(hand->LocalPosition(), glm::vec3(-1.f, -1.f, 0.f)) << "stays where it was authored";
    EXPECT_FALSE(engine.Routines().IsRunning(tutorial->animRoutine));

    // The first tutorial is gone before the second is made, since MakeTutorial overwrites the
    // fixture's pointers to it.
    engine.Destroy(&tutorial->GetGameObject());
    engine.RunFrame();
    MakeTutorial({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}}, 0.f);
    // The list begins with the second point: the start frame has already finished the first leg.
    // From there one frame takes the hand to the next corner, and the loop closes through (0, 0,
    // 0).
    const glm::vec3 corners[] = {{100, 0, 0}, {100, 100, 0}, {0, 0, 0}, {100, 0, 0}};
    for (const glm::vec3& corner : corners) {
        EXPECT_EQ(hand->LocalPosition(), corner);
        engine.RunFrame();
    }
}

}  // namespace
}  // namespace parkour::testing
