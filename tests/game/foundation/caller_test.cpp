/*
 * Checks the polled timers: when a caller first comes due, how its delay is drawn, and what paused
 * game time does to it. The fixture seeds the random numbers and moves the engine off game time 0,
 * so times counted from zero and times counted from now cannot be confused. A test typically arms
 * a caller, through its constructor or ResetNextTime, moves the engine on, then polls with Call or
 * reads GetTimeLeft. One caller test leaves the fixture because it needs a moment without an
 * engine. A short test at the end covers EventVariablePZ.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/random.h"
#include "foundation/caller.h"
#include "foundation/event_variable.h"

namespace WLExtension {
namespace {

struct CallerTest : ::testing::Test {
    engine::Engine engine;  // 60 frames per second of game time

    void SetUp() override {
        // The fixed seed gives the same draws in each run, so the range checks below cannot fail
        // by chance.
        engine::Random::Seed(7);
        engine.RunFrames(60);  // start away from game time 0
    }
    /// Advances game time by about `seconds` at 60 frames per second.
    void Advance(float seconds) { engine.RunFrames(static_cast<int>(seconds * 60.f + 0.5f)); }
};

struct FirstPollCase {
    std::string name;
    // Builds the caller when its case runs and returns it as the base type, so one loop can poll
    // all three classes.
    std::function<std::unique_ptr<Caller>()> make;
    bool dueAtOnce;
};

TEST_F(CallerTest, WhetherANewCallerFiresOnTheFirstPoll) {
    const std::vector<FirstPollCase> cases = {
        {"base caller", [] { return std::make_unique<Caller>(); }, true},
        {"authored delay caller", [] { return std::make_unique<DelayCaller>(); }, true},
        {"delay caller made with a delay", [] { return std::make_unique<DelayCaller>(2.f); },
         false},
        {"delay caller made with 0", [] { return std::make_unique<DelayCaller>(0.f); }, true},
        {"random caller made with bounds",
         [] { return std::make_unique<RandomDelayCaller>(5.f, 10.f); }, true},
        {"random caller reset by its owner",
         [this] {
             auto caller = std::make_unique<RandomDelayCaller>(5.f, 10.f);
             // Bounds alone leave a random caller due at once, as the row above shows. Only this
             // reset draws a time 5 to 10 s ahead.
             caller->ResetNextTime(engine);
             return caller;
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto caller = c.make();
        // CanCall only asks: it must not use up the due moment, or Call on the next line would
        // give a different answer.
        EXPECT_EQ(caller->CanCall(engine), c.dueAtOnce);
        EXPECT_EQ(caller->Call(engine), c.dueAtOnce);
    }
}

TEST_F(CallerTest, FiresOncePerDueMomentWhenPolledEveryFrame) {
    DelayCaller caller(1.f);
    caller.fixedTime = true;
    // The constructor has already armed a varied delay, so the reset must come after fixedTime is
    // set to get exactly 1 s.
    caller.ResetNextTime(engine);
    int calls = 0;
    // Calls fall due near 1, 2 and 3 s. The spare half second keeps the count at 3 even if each
    // call comes a frame late.
    for (int frame = 0; frame < 210; ++frame) {  // 3.5 s
        engine.RunFrame();
        if (caller.Call(engine)) ++calls;
        EXPECT_FALSE(caller.Call(engine)) << "a second poll in the same frame is not due";
    }
    EXPECT_EQ(calls, 3);
}

TEST_F(CallerTest, ADelayCallerWithZeroDelayFiresOnEveryPoll) {
    DelayCaller caller(0.f);
    for (int frame = 0; frame < 5; ++frame) {
        EXPECT_TRUE(caller.Call(engine));
        // The first call re-arms for now plus 0, which is already due, so a second poll in the
        // same frame fires too.
        EXPECT_TRUE(caller.Call(engine));
        engine.RunFrame();
    }
}

TEST_F(CallerTest, DelaysAreDrawnFromTheirRanges) {
    DelayCaller varied(2.f);
    RandomDelayCaller drawn(3.f, 5.f);
    // The start values lie outside both ranges, so the first draw replaces them.
    float variedMin = 100, variedMax = 0, drawnMin = 100, drawnMax = 0;
    for (int i = 0; i < 400; ++i) {
        varied.ResetNextTime(engine);
        drawn.ResetNextTime(engine);
        // No frame runs between reset and reading, so the time left is the drawn delay itself.
        variedMin = std::min(variedMin, varied.GetTimeLeft(engine));
        variedMax = std::max(variedMax, varied.GetTimeLeft(engine));
        drawnMin = std::min(drawnMin, drawn.GetTimeLeft(engine));
        drawnMax = std::max(drawnMax, drawn.GetTimeLeft(engine));
    }
    const float eps = 1e-4f;
    // 2 s ±20 % spans 1.6 to 2.4 s; eps absorbs the rounding of adding and subtracting game time.
    EXPECT_GE(variedMin, 1.6f - eps);
    EXPECT_LE(variedMax, 2.4f + eps);
    EXPECT_LT(variedMin, 1.7f) << "the ±20 % range is used, not a fixed delay";
    EXPECT_GT(variedMax, 2.3f);
    EXPECT_GE(drawnMin, 3.f - eps);
    EXPECT_LE(drawnMax, 5.f + eps);
    // Some of the 400 draws must land in the outer tenth at each end of 3 to 5 s, so a draw that
    // clusters in the middle fails.
    EXPECT_LT(drawnMin, 3.2f);
    EXPECT_GT(drawnMax, 4.8f);
}

TEST_F(CallerTest, FixedTimeUsesTheNominalDelay) {
    DelayCaller delay(2.f);
    delay.fixedTime = true;
    RandomDelayCaller random(50.f, 2.5f);  // a fixed random caller ignores its minimum
    random.fixedTime = true;
    for (int i = 0; i < 20; ++i) {
        delay.ResetNextTime(engine);
        random.ResetNextTime(engine);
        EXPECT_FLOAT_EQ(delay.GetTimeLeft(engine), 2.f);
        EXPECT_FLOAT_EQ(random.GetTimeLeft(engine), 2.5f);
    }
}

TEST_F(CallerTest, GetTimeLeftCountsDownAndNeverGoesNegative) {
    DelayCaller caller(1.f);
    caller.fixedTime = true;
    caller.ResetNextTime(engine);
    Advance(0.5f);
    // The tolerance is slightly more than one frame of 1/60 s.
    EXPECT_NEAR(caller.GetTimeLeft(engine), 0.5f, 0.02f);
    Advance(2.f);
    // 2.5 s have passed on a 1 s delay; the plain difference would be -1.5, so this needs the
    // clamp to 0.
    EXPECT_EQ(caller.GetTimeLeft(engine), 0.f);

    // SetNextTime takes a moment in game time, not a delay, hence the offset from the current
    // time.
    caller.SetNextTime(engine.GetTime().time - 10.0);
    EXPECT_EQ(caller.GetTimeLeft(engine), 0.f);
    EXPECT_TRUE(caller.CanCall(engine));
    caller.SetNextTime(engine.GetTime().time + 3.0);
    EXPECT_FLOAT_EQ(caller.GetTimeLeft(engine), 3.f);
    EXPECT_FALSE(caller.CanCall(engine));
}

TEST_F(CallerTest, OnlySetDelayTimeMovesThePendingCall) {
    DelayCaller delay(1.f);
    delay.fixedTime = true;
    delay.ResetNextTime(engine);
    // Changes only the delay for later arming; the call armed above stays 1 s away, while
    // SetDelayTime re-arms from now.
    delay.SetTimeDelay(5.f);
    EXPECT_FLOAT_EQ(delay.timeDelay, 5.f);
    EXPECT_FLOAT_EQ(delay.GetTimeLeft(engine), 1.f);
    delay.SetDelayTime(4.f, engine);
    EXPECT_FLOAT_EQ(delay.GetTimeLeft(engine), 4.f);

    // Equal bounds leave the draw no room, so the time left is exactly 1 s without fixedTime.
    RandomDelayCaller random(1.f, 1.f);
    random.ResetNextTime(engine);
    random.SetTime(6.f, 8.f);
    EXPECT_FLOAT_EQ(random.GetTimeLeft(engine), 1.f);
    EXPECT_FLOAT_EQ(random.TimeDelayMin(), 6.f);
    EXPECT_FLOAT_EQ(random.TimeDelayMax(), 8.f);
}

TEST_F(CallerTest, NoCallerBecomesDueWhileTheTimeScaleIsZero) {
    Caller base;
    DelayCaller delay(0.5f);
    RandomDelayCaller random(0.2f, 0.4f);
    std::vector<Caller*> callers = {&base, &delay, &random};
    // The base caller is due on its first poll when new, so without this reset it would fire
    // during the pause.
    for (Caller* caller : callers) caller->ResetNextTime(engine);

    engine.SetTimeScale(0.f);
    for (int frame = 0; frame < 300; ++frame) {  // 5 s of real time
        engine.RunFrame();
        for (Caller* caller : callers) EXPECT_FALSE(caller->Call(engine));
    }
    engine.SetTimeScale(1.f);
    // Covers the longest delays: 0.5 s plus 20 % is 0.6 s, and the random caller draws at most 0.4
    // s.
    Advance(1.1f);
    for (Caller* caller : callers) EXPECT_TRUE(caller->Call(engine));
}

TEST(CallerWithoutEngineTest, ADelayCallerMadeWithNoEngineArmsFromGameTimeZero) {
    // A plain TEST, since the fixture would already hold an engine.
    ASSERT_EQ(engine::Engine::Current(), nullptr);
    DelayCaller caller(2.f);  // armed from game time 0
    engine::Engine engine;    // its owner's engine, made afterwards
    engine.RunFrames(60);     // 1 s of game time
    EXPECT_NEAR(caller.GetTimeLeft(engine), 1.f, 0.4f + 1e-3f);  // 2 s ±20 %, 1 s gone
    EXPECT_FALSE(caller.Call(engine));
    EXPECT_TRUE(Caller().Call(engine));
}

}  // namespace
}  // namespace WLExtension

namespace parkour {
namespace {

TEST(EventVariableTest, WritingTheValueRaisesNothing) {
    EventVariablePZ<int> jumpCount;
    int raised = 0;
    jumpCount.OnChangeValue.Add([&](int) { ++raised; });
    // A direct write to Value is a plain store, so the counting handler above must stay at 0.
    jumpCount.Value = 2;
    EXPECT_EQ(jumpCount.Value, 2);
    EXPECT_EQ(raised, 0);
}

}  // namespace
}  // namespace parkour
