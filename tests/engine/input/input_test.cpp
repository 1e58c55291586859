/*
 * Feeds keys, axes, touches and application state into the input subsystem and checks what the
 * following frames show of them. The usual pattern is to queue input, run a frame and read the
 * result, because queued input becomes visible when the engine runs a frame. A held axis differs
 * and applies at once. Touch tests read two views of the same fingers: a list of touches with one
 * phase per frame, and a list of pointer events that can hold several for one finger.
 */
#include "engine/input.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace engine::input {
namespace {

struct InputTest : ::testing::Test {
    // Declared before `input`, whose initializer uses it to create the subsystem.
    Engine engine;
    Input& input = engine.AddSubsystem<Input>();

    // This frame's pointer events as "Down 1 (100,100)", "Drag 1 (120,100) +(20,0)"...
    std::vector<std::string> Events() const {
        // Indexed by the numeric value of PointerEventType, so the names have to stay in the order
        // of that enum. A new or moved enumerator needs a change here too.
        static const char* const kNames[] = {"Down", "Drag", "Up", "Click"};
        std::vector<std::string> lines;
        for (const PointerEvent& e : input.PointerEvents()) {
            std::string line = std::string(kNames[static_cast<int>(e.type)]) + " " +
                               std::to_string(e.pointerId) + " " + Point(e.position);
            if (e.type == PointerEventType::Drag) line += " +" + Point(e.delta);
            lines.push_back(line);
        }
        return lines;
    }
    static std::string Point(glm::vec2 p) {
        // The cast drops fractions, so 2.7 would print as 2; the positions used in these tests are
        // whole numbers.
        return "(" + std::to_string(static_cast<int>(p.x)) + "," +
               std::to_string(static_cast<int>(p.y)) + ")";
    }
    using Lines = std::vector<std::string>;
};

// The round trip also proves the names distinct: if two keys shared a name, looking it up could
// return just one of them and the other would fail. The loop relies on key values running from 0
// to kKeyCount - 1 without gaps.
TEST(InputKeys, EveryKeyIsFoundByItsNameAndOnlyByIt) {
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        const Key key = static_cast<Key>(i);
        ASSERT_FALSE(KeyName(key).empty()) << i;
        EXPECT_EQ(KeyFromName(KeyName(key)), key) << KeyName(key);
    }
    EXPECT_EQ(KeyName(Key::A), "A");
    EXPECT_EQ(KeyName(Key::RightArrow), "RightArrow");
    EXPECT_EQ(KeyFromName("Space"), Key::Space);
    EXPECT_EQ(KeyFromName("LeftControl"), Key::LeftControl);
    // Lookup is exact: it does not fold case, trim spaces or accept short forms.
    for (const char* unknown : {"", "space", "SPACE", "Space ", "Ctrl", "Digit10"})
        EXPECT_EQ(KeyFromName(unknown), std::nullopt) << unknown;
}

TEST_F(InputTest, AKeyPressIsDownForTheNextFrameOnly) {
    input.QueueKeyPress(Key::Space);
    EXPECT_FALSE(input.GetKeyDown(Key::Space)) << "not before the frame publishes it";
    engine.RunFrame();
    EXPECT_TRUE(input.GetKeyDown(Key::Space));
    EXPECT_FALSE(input.GetKeyDown(Key::LeftControl));
    engine.RunFrame();
    EXPECT_FALSE(input.GetKeyDown(Key::Space));
}

// Held keys: down once, held until released; a press, or a down and up between two frames,
// holds for its one frame; a second down while held is no new press.
TEST_F(InputTest, AKeyHeldDownStaysHeldUntilItComesUp) {
    input.QueueKeyDown(Key::W);
    engine.RunFrame();
    EXPECT_TRUE(input.GetKeyDown(Key::W));
    EXPECT_TRUE(input.GetKey(Key::W));
    engine.RunFrame();
    EXPECT_FALSE(input.GetKeyDown(Key::W));
    EXPECT_TRUE(input.GetKey(Key::W)) << "still held";
    // Where a platform repeats the down event for a held key, counting it again would fire the
    // press over and over.
    input.QueueKeyDown(Key::W);
    engine.RunFrame();
    EXPECT_FALSE(input.GetKeyDown(Key::W)) << "already held: not pressed again";
    input.QueueKeyUp(Key::W);
    engine.RunFrame();
    EXPECT_FALSE(input.GetKey(Key::W));

    // Both events arrive before a frame has seen the key. If the release took effect in that same
    // frame, a quick press would never be visible as held, so it shows one frame later.
    input.QueueKeyDown(Key::A);
    input.QueueKeyUp(Key::A);
    input.QueueKeyPress(Key::Space);
    engine.RunFrame();
    EXPECT_TRUE(input.GetKeyDown(Key::A));
    EXPECT_TRUE(input.GetKey(Key::A));
    EXPECT_TRUE(input.GetKey(Key::Space));
    engine.RunFrame();
    EXPECT_FALSE(input.GetKey(Key::A));
    EXPECT_FALSE(input.GetKey(Key::Space));
    EXPECT_FALSE(input.GetKey(Key::D)) << "never touched";
}

// An axis keeps the value it was last set to. Deltas add up until a frame publishes their sum,
// here (3, 0) + (1, -2) = (4, -2), and the next frame starts again from zero.
TEST_F(InputTest, AxesAreInternedByNameAndHeldAxesDifferFromPerFrameDeltas) {
    const AxisId joystick("Joystick");
    const AxisId look("Look");
    EXPECT_EQ(AxisId("Joystick"), joystick);
    EXPECT_FALSE(joystick == look);
    EXPECT_EQ(joystick.Name(), "Joystick");
    EXPECT_EQ(input.GetAxis(AxisId("Never set, made after the others")), glm::vec2(0.f));

    input.SetAxis(joystick, {0.f, 1.f});
    input.AddDelta(look, {3.f, 0.f});
    input.AddDelta(look, {1.f, -2.f});
    EXPECT_EQ(input.GetAxis(joystick), glm::vec2(0.f, 1.f)) << "a held axis is set at once";
    EXPECT_EQ(input.GetDelta(look), glm::vec2(0.f)) << "deltas wait for the frame";
    engine.RunFrame();
    EXPECT_EQ(input.GetDelta(look), glm::vec2(4.f, -2.f));
    engine.RunFrame();
    EXPECT_EQ(input.GetDelta(look), glm::vec2(0.f));
    EXPECT_EQ(input.GetAxis(joystick), glm::vec2(0.f, 1.f));
}

// A tap that begins and ends between two frames: every pointer event comes in that frame,
// and the touch shows it began, then that it ended, then is gone.
TEST_F(InputTest, ATapWithinOneFrameClicksAndLeavesNoFingerBehind) {
    input.QueueTouch(3, TouchPhase::Began, {100, 200});
    input.QueueTouch(3, TouchPhase::Ended, {102, 201});
    engine.RunFrame();
    EXPECT_EQ(Events(), (Lines{"Down 3 (100,200)", "Up 3 (102,201)", "Click 3 (102,201)"}));
    ASSERT_EQ(input.Touches().size(), 1u);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Began);
    engine.RunFrame();
    EXPECT_TRUE(Events().empty()) << "events last one frame";
    ASSERT_EQ(input.Touches().size(), 1u);
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Ended);
    engine.RunFrame();
    EXPECT_TRUE(input.Touches().empty());
}

// The first drag is measured from the press and not from the last move: after 100 and 105, the
// move to 120 gives +20, not +15, so the deltas add up to the whole distance. Later drags count
// from the one before, and two moves in one frame stay two events.
TEST_F(InputTest, APointerDragsOncePastTheThresholdAndThenNeverClicks) {
    input.QueueTouch(1, TouchPhase::Began, {100, 100});
    engine.RunFrame();
    input.QueueTouch(1, TouchPhase::Moved, {105, 100});  // within the threshold
    engine.RunFrame();
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Moved);
    EXPECT_EQ(input.Touches()[0].deltaPosition, glm::vec2(5.f, 0.f));
    input.QueueTouch(1, TouchPhase::Moved, {120, 100});
    input.QueueTouch(1, TouchPhase::Moved, {130, 90});
    engine.RunFrame();
    EXPECT_EQ(Events(), (Lines{"Drag 1 (120,100) +(20,0)", "Drag 1 (130,90) +(10,-10)"}));
    // This is one unit from the press, near enough for a click had the finger stayed there. Having
    // dragged once rules the click out.
    input.QueueTouch(1, TouchPhase::Moved, {101, 100});  // back where it started
    input.QueueTouch(1, TouchPhase::Ended, {101, 100});
    engine.RunFrame();
    EXPECT_EQ(Events(), (Lines{"Drag 1 (101,100) +(-29,10)", "Up 1 (101,100)"}));
}

// A travel of 9 still clicks and one of 40 does not. The swipe queues no separate move, so its
// Drag has to be made from the lift itself and come before the Up. A canceled touch gives an Up
// without a Click, however little it moved.
TEST_F(InputTest, OnlyALiftWithoutTravelClicks) {
    struct Case {
        const char* name;
        TouchPhase end;
        glm::vec2 at;
        Lines events;
    };
    const Case cases[] = {
        {"wobble", TouchPhase::Ended, {9, 0}, {"Up 7 (9,0)", "Click 7 (9,0)"}},
        {"swipe", TouchPhase::Ended, {40, 0}, {"Drag 7 (40,0) +(40,0)", "Up 7 (40,0)"}},
        {"cancel", TouchPhase::Canceled, {1, 0}, {"Up 7 (1,0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        input.QueueTouch(7, TouchPhase::Began, {0, 0});
        engine.RunFrame();
        input.QueueTouch(7, c.end, c.at);
        engine.RunFrame();
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(input.Touches()[0].phase, c.end);
        // Lets the ended touch leave the list, so finger 7 starts anew in the next case.
        engine.RunFrame();
    }
}

TEST_F(InputTest, FingersAreTrackedApartAndStrayEventsAreSorted) {
    input.QueueTouch(1, TouchPhase::Began, {0, 0});
    input.QueueTouch(2, TouchPhase::Began, {500, 0});
    input.QueueTouch(9, TouchPhase::Ended, {1, 1});       // never went down: nothing to end
    input.QueueTouch(1, TouchPhase::Stationary, {5, 5});  // not an event
    engine.RunFrame();
    EXPECT_EQ(Events(), (Lines{"Down 1 (0,0)", "Down 2 (500,0)"}));
    ASSERT_EQ(input.Touches().size(), 2u);

    input.QueueTouch(2, TouchPhase::Ended, {500, 0});
    // The old press is closed at its last known place before the new one opens. It had not moved,
    // yet it gives no Click, because no lift was reported. That place being (0, 0) also shows that
    // the Stationary entry at (5, 5) changed nothing.
    input.QueueTouch(1, TouchPhase::Began, {50, 50});  // restarted without a lift
    input.QueueTouch(4, TouchPhase::Moved, {7, 7});    // moved without going down: starts
    engine.RunFrame();
    EXPECT_EQ(Events(), (Lines{"Up 2 (500,0)", "Click 2 (500,0)", "Up 1 (0,0)", "Down 1 (50,50)",
                               "Down 4 (7,7)"}));
    engine.RunFrame();
    ASSERT_EQ(input.Touches().size(), 2u);
    EXPECT_EQ(input.Touches()[0].fingerId, 1);
    EXPECT_EQ(input.Touches()[0].position, glm::vec2(50.f));
    EXPECT_EQ(input.Touches()[1].fingerId, 4);
}

// A component that records what it sees of the application's state in its per-frame hook.
class StateWatcher : public Component {
public:
    StateWatcher() { UseFrameHooks(FrameHooks::Update); }
    // Borrowed from the test. It has to be set before the first frame, because Update follows it
    // without a check.
    std::vector<std::string>* journal = nullptr;
    void Update() override {
        const Input* input = GetEngine().Get<Input>();
        journal->push_back(std::string("update focus=") + (input->HasFocus() ? "1" : "0") +
                           " paused=" + (input->IsPaused() ? "1" : "0"));
    }
};

// In the first frame both reports come before the update, which already sees the new state. The
// focus listener queues true while it is being told false, and that appears as "focus 1" in the
// second frame. It then queues true again, but by that time this is no change, so the listener
// does not keep triggering itself.
TEST_F(InputTest, FocusAndPauseAreRaisedOnChangeBeforeTheFrameIsUpdated) {
    std::vector<std::string> journal;
    engine.CreateObject("watcher").AddComponent<StateWatcher>()->journal = &journal;
    input.OnApplicationFocus.Add([&](bool on) {
        journal.push_back(std::string("focus ") + (on ? "1" : "0"));
        input.QueueFocus(true);  // a listener's own change waits for the next frame
    });
    input.OnApplicationPause.Add(
        [&](bool on) { journal.push_back(std::string("pause ") + (on ? "1" : "0")); });
    EXPECT_TRUE(input.HasFocus());
    EXPECT_FALSE(input.IsPaused());

    input.QueueFocus(true);  // no change: nothing raised
    input.QueueFocus(false);
    input.QueuePause(true);
    input.QueuePause(true);
    engine.RunFrame();
    engine.RunFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"focus 0", "pause 1", "update focus=0 paused=1",
                                                 "focus 1", "update focus=1 paused=1"}));
}

}  // namespace
}  // namespace engine::input
