/*
 * Pushes made-up SDL events through the queue and checks what the engine's input, screen and quit
 * flag hold afterwards. The fixture opens a small window, adds the platform subsystem beside the
 * input and empties the queue, so a test meets only the events it pushed itself. The tests push,
 * run a frame and then look, as a frame is what carries events from the queue to the input.
 * Positions are turned over on the way: SDL counts rows from the top, the engine from the bottom.
 */
#include "engine/platform_events.h"

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/screen.h"
#include "engine/window.h"

namespace engine::platform {
namespace {

using input::Input;
using input::Key;
using input::PointerEventType;
using input::TouchPhase;

// A window of 200×100 drawable pixels whose events feed the engine's input, with events
// pushed into SDL's queue as a platform would deliver them.
struct PlatformEventsTest : ::testing::Test {
    // The final 0 keeps a driver already set in the environment. Suite set-up runs before the
    // first fixture is built, so the choice is in place when the window opens.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

    // A window that fails to open is only recorded here and leaves events null. The test body
    // still runs after such a failure, which is why the tests begin by asserting events.
    PlatformEventsTest() {
        WindowOptions options;
        options.width = 200;
        options.height = 100;
        std::string error;
        window = Window::Open(options, error);
        EXPECT_TRUE(window) << error;
        if (window) events = &engine.AddSubsystem<PlatformEvents>(engine, *window);
        // Flushing removes only what is already queued, so the pump first brings in what the
        // platform still holds.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // the window's own opening events
    }

    // SDL copies the event into its queue, so passing the address of a parameter is enough.
    void Push(SDL_Event event) { SDL_PushEvent(&event); }
    // x and y are fractions of the window, as SDL reports touches, not pixels.
    void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.touchId = 7;
        event.tfinger.fingerId = finger;
        event.tfinger.x = x;
        event.tfinger.y = y;
        Push(event);
    }
    // Motion and button events are different members of one union, so the position has to go into
    // the member that belongs to the type.
    void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT,
               SDL_JoystickID which = 0) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
            event.motion.which = which;
        } else {
            event.button.x = x;
            event.button.y = y;
            event.button.button = button;
            event.button.which = which;
        }
        Push(event);
    }
    // Only the scancode, the key's place on the keyboard, is filled in. The layout's symbol stays
    // zero, so a handler that read the symbol would fail these tests.
    void KeyEvent(Uint32 type, SDL_Scancode code, Uint8 repeat = 0) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.scancode = code;
        event.key.repeat = repeat;
        Push(event);
    }
    void WindowEvent(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        Push(event);
    }

    Engine engine;
    // Must be declared after engine, which its initialiser uses.
    Input& input = engine.AddSubsystem<Input>();
    std::unique_ptr<Window> window;
    PlatformEvents* events = nullptr;
};

// SDL's finger ids can be any number; the engine's start at 1 here, since 0 is the mouse's
// pointer.
TEST_F(PlatformEventsTest, FingersBecomeTouchesWithSmallIdsInPixelsFromTheBottomLeft) {
    ASSERT_TRUE(events);
    Finger(SDL_FINGERDOWN, 9001, 0.25f, 0.25f);
    Finger(SDL_FINGERDOWN, 42, 0.75f, 0.5f);
    engine.RunFrame();
    ASSERT_EQ(input.Touches().size(), 2u);
    EXPECT_EQ(input.Touches()[0].fingerId, 1);
    // 0.25 of 200 is 50 across; 0.25 down from the top of 100 is 75 up from the bottom.
    EXPECT_EQ(input.Touches()[0].position, glm::vec2(50.f, 75.f));
    EXPECT_EQ(input.Touches()[1].fingerId, 2);
    EXPECT_EQ(input.Touches()[1].position, glm::vec2(150.f, 50.f));

    // The first finger lifts; a new finger takes the freed id; the second one moves.
    Finger(SDL_FINGERUP, 9001, 0.25f, 0.25f);
    Finger(SDL_FINGERMOTION, 42, 0.8f, 0.5f);
    engine.RunFrame();
    // A lifted finger stays listed for the frame in which it ended, and is gone in the next one.
    EXPECT_EQ(input.Touches()[0].phase, TouchPhase::Ended);
    Finger(SDL_FINGERDOWN, 5, 0.1f, 0.9f);
    engine.RunFrame();
    ASSERT_EQ(input.Touches().size(), 2u);
    // The list keeps the order in which fingers went down, not the order of ids: the finger still
    // held comes first with id 2, then the new one with the freed id 1.
    EXPECT_EQ(input.Touches()[0].fingerId, 2);
    EXPECT_EQ(input.Touches()[0].position, glm::vec2(160.f, 50.f));
    EXPECT_EQ(input.Touches()[1].fingerId, 1);
    EXPECT_EQ(events->FingersDown(), 2u);

    // Motion or lifting of a finger never seen going down is ignored.
    Finger(SDL_FINGERMOTION, 1234, 0.5f, 0.5f);
    Finger(SDL_FINGERUP, 1234, 0.5f, 0.5f);
    engine.RunFrame();
    EXPECT_EQ(input.Touches().size(), 2u);
}

TEST_F(PlatformEventsTest, TheLeftMouseButtonIsPointerZeroAndTouchMadeMiceAreIgnored) {
    ASSERT_TRUE(events);
    Mouse(SDL_MOUSEMOTION, 10, 10);  // hovering is no pointer
    Mouse(SDL_MOUSEBUTTONDOWN, 20, 30, SDL_BUTTON_RIGHT);
    // SDL can make mouse events out of touches; counting them too would report one finger twice.
    Mouse(SDL_MOUSEBUTTONDOWN, 20, 30, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    engine.RunFrame();
    EXPECT_TRUE(input.Touches().empty());

    Mouse(SDL_MOUSEBUTTONDOWN, 20, 30);
    engine.RunFrame();
    ASSERT_EQ(input.PointerEvents().size(), 1u);
    EXPECT_EQ(input.PointerEvents()[0].type, PointerEventType::Down);
    EXPECT_EQ(input.PointerEvents()[0].pointerId, 0);
    // The point is the centre of the pixel: 20 + 0.5 across, and 100 - 30 - 0.5 = 69.5 up.
    EXPECT_EQ(input.PointerEvents()[0].position, glm::vec2(20.5f, 69.5f));

    Mouse(SDL_MOUSEMOTION, 60, 30);
    Mouse(SDL_MOUSEBUTTONUP, 60, 30);
    engine.RunFrame();
    std::vector<PointerEventType> types;
    for (const auto& e : input.PointerEvents()) types.push_back(e.type);
    // Both events arrived in one frame, and both are kept in the order they were pushed.
    EXPECT_EQ(types, (std::vector{PointerEventType::Drag, PointerEventType::Up}));
}

TEST_F(PlatformEventsTest, KeysArePressedAndHeldByPositionAndRepeatsAddNothing) {
    ASSERT_TRUE(events);
    int readouts = 0;
    events->onToggleFrameStats = [&] { ++readouts; };
    KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W);
    // SDL numbers the scancode of 0 after that of 9, so the digits cannot all be mapped by one
    // offset from 0; hence both ends are tried.
    KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_0);
    KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_1);
    KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    KeyEvent(SDL_KEYUP, SDL_SCANCODE_SPACE);
    KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F3);
    engine.RunFrame();
    EXPECT_TRUE(input.GetKeyDown(Key::W));
    EXPECT_TRUE(input.GetKey(Key::W));
    EXPECT_TRUE(input.GetKeyDown(Key::Digit0));
    EXPECT_TRUE(input.GetKeyDown(Key::Digit1));
    // Space went down and up within the same frame, and the press is still reported.
    EXPECT_TRUE(input.GetKeyDown(Key::Space));
    EXPECT_EQ(readouts, 1);

    KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_W, 1);  // the keyboard repeating a held key
    KeyEvent(SDL_KEYDOWN, SDL_SCANCODE_F3, 1);
    engine.RunFrame();
    EXPECT_FALSE(input.GetKeyDown(Key::W));
    EXPECT_TRUE(input.GetKey(Key::W));
    EXPECT_FALSE(input.GetKey(Key::Space));
    EXPECT_EQ(readouts, 1);

    KeyEvent(SDL_KEYUP, SDL_SCANCODE_W);
    engine.RunFrame();
    EXPECT_FALSE(input.GetKey(Key::W));
}

TEST_F(PlatformEventsTest, TheScreenFollowsTheWindowsSize) {
    ASSERT_TRUE(events);
    // Provided after the platform subsystem was added, so the subsystem cannot have picked it up
    // when it was built.
    Screen& screen = engine.Provide(std::make_unique<Screen>());
    engine.RunFrame();
    EXPECT_EQ(screen.Size(), glm::vec2(200.f, 100.f));
    SDL_SetWindowSize(window->Native(), 300, 150);
    engine.RunFrame();
    EXPECT_EQ(window->DrawableSize(), glm::ivec2(300, 150));
    EXPECT_EQ(screen.Size(), glm::vec2(300.f, 150.f));
}

TEST_F(PlatformEventsTest, FocusMinimisingAndClosingReachTheGame) {
    ASSERT_TRUE(events);
    std::vector<std::string> heard;
    input.OnApplicationFocus.Add([&](bool on) { heard.push_back(on ? "focus" : "blur"); });
    input.OnApplicationPause.Add([&](bool on) { heard.push_back(on ? "pause" : "resume"); });

    Mouse(SDL_MOUSEBUTTONDOWN, 20, 30);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    engine.RunFrame();
    // Comparing the whole list checks the order and also that nothing was reported twice.
    EXPECT_EQ(heard, (std::vector<std::string>{"blur", "pause"}));
    // The button held when focus went is let go: the press ends without a click.
    ASSERT_FALSE(input.PointerEvents().empty());
    EXPECT_EQ(input.PointerEvents().back().type, PointerEventType::Up);

    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    WindowEvent(SDL_WINDOWEVENT_RESTORED);  // restoring a window that was not minimised
    engine.RunFrame();
    // Three events but two new entries: the second restore adds no "resume", because the pause had
    // already ended.
    EXPECT_EQ(heard, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));

    EXPECT_FALSE(engine.QuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    engine.RunFrame();
    EXPECT_TRUE(engine.QuitRequested());
}

}  // namespace
}  // namespace engine::platform
