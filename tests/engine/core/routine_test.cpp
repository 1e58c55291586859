/*
 * Checks how coroutine routines start, wait, nest and stop as an engine runs frames. A test hands
 * a Routine to StartRoutine on a component or on the engine, advances time with RunFrame or
 * RunFrames, then looks at a journal, recorded frame numbers or the count of live routines.
 * Farewell, a local whose destructor writes to the journal, makes the end of a routine frame and
 * the order of such ends visible. The later tests fix the exact frame on which a wait ends, for
 * nested routines, routines waiting on others, and waits begun from different hooks.
 */
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {
namespace {

class Host : public Component {};

using Journal = std::vector<std::string>;

struct RoutineTest : ::testing::Test {
    Journal journal;  // outlives the engine: routines still running write to it as they go
    Engine engine;    // 60 frames per second
    GameObject& object = engine.CreateObject("host");
    Host* host = object.AddComponent<Host>();
    // Declared after the engine and so destroyed before it: routines may write here while they
    // run, but not from destructors that run as the engine goes. Those use journal.
    std::vector<std::string> steps;
};

TEST_F(RoutineTest, RunsAtOnceUntilFirstWaitThenOncePerFrame) {
    // The lambda object is a temporary that dies with this statement, while the coroutine lives
    // on. State therefore comes in as parameters, which are kept in the coroutine frame, and not
    // as captures, which would dangle after the first wait.
    host->StartRoutine([](std::vector<std::string>& log) -> Routine {
        log.push_back("begin");
        co_await NextFrame{};
        log.push_back("second");
        co_await NextFrame{};
        log.push_back("third");
    }(steps));
    // StartRoutine itself ran the body up to its first wait, before any frame.
    EXPECT_EQ(steps, (std::vector<std::string>{"begin"}));
    engine.RunFrame();
    EXPECT_EQ(steps.size(), 2u);
    engine.RunFrame();
    EXPECT_EQ(steps.size(), 3u);
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(RoutineTest, StopsWhenItsObjectIsDeactivated) {
    auto local = std::make_shared<int>(0);
    // The shared_ptr moves into the routine's parameters, leaving no other owner, so this weak
    // pointer expires exactly when the coroutine frame is destroyed.
    std::weak_ptr<int> watch = local;
    host->StartRoutine([](std::shared_ptr<int> held) -> Routine {
        for (;;) {
            ++*held;
            co_await NextFrame{};
        }
    }(std::move(local)));
    engine.RunFrames(3);
    object.SetActive(false);
    // Checked with no frame run in between: SetActive(false) must destroy the routine before it
    // returns.
    EXPECT_TRUE(watch.expired()) << "stopping destroys the routine and its locals";
    EXPECT_EQ(engine.Routines().Count(), 0u);
    object.SetActive(true);
    engine.RunFrames(3);
    EXPECT_EQ(engine.Routines().Count(), 0u) << "reactivation does not restart routines";
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
    object.SetActive(false);
    LogCapture capture;
    const auto handle = host->StartRoutine([](std::vector<std::string>& log) -> Routine {
        log.push_back("ran");
        co_return;
    }(steps));
    // A refused start gives a handle that tests false, leaves the body unrun and logs an error
    // that names the object.
    EXPECT_FALSE(handle);
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "host"));
}

TEST_F(RoutineTest, ScaledWaitPausesAtTimeScaleZeroWhileRealWaitRuns) {
    host->StartRoutine([](std::vector<std::string>& log) -> Routine {
        co_await WaitForSeconds{0.5f};
        log.push_back("scaled");
    }(steps));
    host->StartRoutine([](std::vector<std::string>& log) -> Routine {
        co_await WaitForSecondsRealtime{0.5f};
        log.push_back("real");
    }(steps));
    engine.SetTimeScale(0);
    // 60 frames are 1 s of real time, twice what the real wait needs, while scaled time stands
    // still.
    engine.RunFrames(60);
    EXPECT_EQ(steps, (std::vector<std::string>{"real"}));
    engine.SetTimeScale(1);
    // 0.5 s is 30 frames of 1/60 s; the extra one leaves room for rounding.
    engine.RunFrames(31);
    EXPECT_EQ(steps, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(RoutineTest, ScaledWaitEndsOnTheFrameTimeIsReached) {
    int frameDone = -1;
    host->StartRoutine([](const Engine& e, int& done) -> Routine {
        co_await WaitForSeconds{1.f};
        done = static_cast<int>(e.GetTime().frameCount);
    }(engine, frameDone));
    // Time in frame n is (n + 1) / 60 s, counting from frame 0, so frame 59 has 60 / 60 = 1 s. The
    // 61 frames run are 0 to 60, so an end one frame late would show as 60.
    engine.RunFrames(61);
    EXPECT_EQ(frameDone, 59) << "frame 59 is the one whose time reaches 1 s";
}

TEST_F(RoutineTest, WaitUntilAndNestedRoutines) {
    bool open = false;
    host->StartRoutine([](bool& gate, std::vector<std::string>& log) -> Routine {
        co_await WaitUntil([&gate] { return gate; });
        log.push_back("gate");
        co_await [](std::vector<std::string>& inner) -> Routine {
            inner.push_back("inner start");
            co_await NextFrame{};
            inner.push_back("inner end");
        }(log);
        log.push_back("after inner");
    }(open, steps));
    engine.RunFrames(3);
    EXPECT_TRUE(steps.empty());
    open = true;
    // In the one frame that finds the condition true, the outer routine goes on and the inner one
    // it awaits runs at once up to its own wait.
    engine.RunFrame();
    EXPECT_EQ(steps, (std::vector<std::string>{"gate", "inner start"}));
    engine.RunFrames(2);
    EXPECT_EQ(steps, (std::vector<std::string>{"gate", "inner start", "inner end", "after inner"}));
}

TEST_F(RoutineTest, StopAllFromInsideStopsAtTheNextWait) {
    host->StartRoutine([](Host& self, std::vector<std::string>& log) -> Routine {
        co_await NextFrame{};
        // This includes the calling routine. A coroutine may be destroyed only while suspended, so
        // it has to run on to its next co_await before it can go.
        self.StopAllRoutines();
        log.push_back("runs on to its wait");
        co_await NextFrame{};
        log.push_back("never");
    }(*host, steps));
    engine.RunFrames(3);
    EXPECT_EQ(steps, (std::vector<std::string>{"runs on to its wait"}));
}

TEST_F(RoutineTest, UnownedRoutineOutlivesDestroyedObjects) {
    // Started on the engine and not on a component, so destroying the host object does not stop
    // it. Its 0.1 s is 6 frames, well within the 10 run below.
    engine.StartRoutine([](std::vector<std::string>& log) -> Routine {
        co_await WaitForSeconds{0.1f};
        log.push_back("still here");
    }(steps));
    engine.Destroy(&object);
    engine.RunFrames(10);
    EXPECT_EQ(steps, (std::vector<std::string>{"still here"}));
}

TEST_F(RoutineTest, WaitForAnotherRoutine) {
    const auto first = host->StartRoutine([]() -> Routine { co_await WaitForSeconds{0.2f}; }());
    host->StartRoutine([](RoutineHandle other, std::vector<std::string>& log) -> Routine {
        co_await WaitForRoutine{other};
        log.push_back("other ended");
    }(first, steps));
    // 0.2 s is 12 frames: after 5 the first routine is still waiting, and after 15 both must have
    // ended.
    engine.RunFrames(5);
    EXPECT_TRUE(steps.empty());
    engine.RunFrames(10);
    EXPECT_EQ(steps.size(), 1u);
}

// ---- Stopping what a routine started and awaits ------------------------------------------

// Writes "<name> gone" when the routine frame holding it is destroyed.
struct Farewell {
    Journal& journal;
    // A bare pointer, read only in the destructor, so the text must outlive the routine. The
    // callers pass string literals.
    const char* name;
    ~Farewell() { journal.push_back(std::string(name) + " gone"); }
};

Routine Forever(Journal& journal, const char* name) {
    Farewell farewell{journal, name};
    // Has no end of its own: the frame goes only when the routine is destroyed, and that runs
    // farewell's destructor.
    for (;;) co_await NextFrame{};
}

// `depth` levels of nesting above a leaf that never ends.
Routine NestedForever(Journal& journal, int depth) {
    // Indexed by depth, which must therefore be 0 to 3.
    static const char* const kNames[] = {"leaf", "level 1", "level 2", "level 3"};
    Farewell farewell{journal, kNames[depth]};
    if (depth == 0) {
        for (;;) co_await NextFrame{};
    } else {
        // Each level suspends here for good. A depth of 3 awaits 2, which awaits 1, which awaits
        // the leaf at 0.
        co_await NestedForever(journal, depth - 1);
    }
}

TEST(RoutineStop, EveryWayOfStoppingTakesTheNestedRoutinesInnermostFirst) {
    enum class Way { Handle, StopAll, Deactivate, DestroyComponent, DestroyObject };
    for (const Way way :
         {Way::Handle, Way::StopAll, Way::Deactivate, Way::DestroyComponent, Way::DestroyObject}) {
        SCOPED_TRACE(static_cast<int>(way));
        // Declared before the engine, so that it is still there if routines are destroyed along
        // with the engine. Both are new for each way of stopping.
        Journal journal;
        Engine engine;
        GameObject& object = engine.CreateObject("host");
        Host* host = object.AddComponent<Host>();
        const RoutineHandle top = host->StartRoutine(NestedForever(journal, 3));
        engine.RunFrames(2);
        // Nested routines are counted one by one: depths 3, 2, 1 and 0 make 4.
        EXPECT_EQ(engine.Routines().Count(), 4u);
        switch (way) {
            case Way::Handle:
                host->StopRoutine(top);
                break;
            case Way::StopAll:
                host->StopAllRoutines();
                break;
            case Way::Deactivate:
                object.SetActive(false);
                break;
            case Way::DestroyComponent:
                engine.Destroy(host);
                break;
            case Way::DestroyObject:
                engine.Destroy(&object);
                break;
        }
        // Run for every way, because destroying a component or an object is completed by a frame.
        engine.RunFrame();
        EXPECT_EQ(journal, (Journal{"leaf gone", "level 1 gone", "level 2 gone", "level 3 gone"}));
        EXPECT_EQ(engine.Routines().Count(), 0u);
    }
}

TEST_F(RoutineTest, StoppingARoutineStopsTheOneItStartedAndAwaitsButNoOther) {
    const RoutineHandle elsewhere = host->StartRoutine(Forever(journal, "elsewhere"));
    // Set by the starter through references. It runs to its first wait inside StartRoutine, so
    // both handles are valid once that call returns.
    RoutineHandle awaited, loose;
    const RoutineHandle starter = host->StartRoutine(
        [](Host& self, Journal& log, RoutineHandle& mine, RoutineHandle& unawaited) -> Routine {
            Farewell farewell{log, "starter"};
            // Started by this routine but not awaited by it, so stopping the starter must leave it
            // alone.
            unawaited = self.StartRoutine(Forever(log, "loose"));
            mine = self.StartRoutine(Forever(log, "awaited"));
            // Starting a routine and also awaiting it is what ties the two together: stopping the
            // starter now takes this one along, and first.
            co_await WaitForRoutine{mine};
        }(*host, journal, awaited, loose));
    const RoutineHandle bystander =
        host->StartRoutine([](Journal& log, RoutineHandle other) -> Routine {
            Farewell farewell{log, "bystander"};
            // Awaits a routine that the host started from outside, so stopping the bystander must
            // not stop that one.
            co_await WaitForRoutine{other};
        }(journal, elsewhere));
    engine.RunFrames(2);

    host->StopRoutine(starter);
    EXPECT_EQ(journal, (Journal{"awaited gone", "starter gone"}));
    host->StopRoutine(bystander);
    EXPECT_EQ(journal, (Journal{"awaited gone", "starter gone", "bystander gone"}))
        << "a routine merely waited on runs on";
    EXPECT_FALSE(engine.Routines().IsRunning(awaited));
    EXPECT_TRUE(engine.Routines().IsRunning(loose)) << "started but never awaited: it runs on";
    EXPECT_TRUE(engine.Routines().IsRunning(elsewhere));
}

TEST_F(RoutineTest, ARoutineStoppedByTheChildItAwaitsGoesWhenTheChildReachesItsWait) {
    RoutineHandle parent;
    // Takes the handle by reference, because parent is assigned only after StartRoutine has
    // returned. The NextFrame at the top puts off its use until then.
    parent = host->StartRoutine([](Host& self, Journal& log, RoutineHandle& me) -> Routine {
        Farewell farewell{log, "parent"};
        co_await NextFrame{};
        co_await [](Host& owner, Journal& inner, RoutineHandle& stop) -> Routine {
            Farewell childFarewell{inner, "child"};
            // Stops the parent while the child it awaits is running. The child cannot be destroyed
            // until it suspends, so both stay until its NextFrame; then the child goes first and
            // the parent after it.
            owner.StopRoutine(stop);
            inner.push_back("child runs on to its wait");
            co_await NextFrame{};
            inner.push_back("never");
        }(self, log, me);
        log.push_back("never");
    }(*host, journal, parent));
    engine.RunFrames(3);
    EXPECT_EQ(journal, (Journal{"child runs on to its wait", "child gone", "parent gone"}));
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(RoutineTest, WaitingForItselfGoesOnAtOnceWithAnError) {
    LogCapture capture;
    RoutineHandle self;
    self = host->StartRoutine([](RoutineHandle& me, Journal& log) -> Routine {
        co_await NextFrame{};
        // A routine that waited for its own end could never be resumed, so this wait is turned
        // down with a logged error and the body goes on.
        co_await WaitForRoutine{me};
        log.push_back("went on");
    }(self, journal));
    // One frame is enough for both: it ends the NextFrame wait, and the refused wait takes no
    // frame of its own.
    engine.RunFrame();
    EXPECT_EQ(journal, (Journal{"went on"}));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "itself"));
}

// ---- Resuming in the frame the awaited routine ends --------------------------------------

enum class LeafWait { Frames, ScaledTime, Condition };

// Records the frame on which each level goes on, leaf first.
Routine EndsTogether(const Time& time, std::vector<std::int64_t>& frames, int depth,
                     LeafWait wait) {
    if (depth > 0) {
        // Goes on to the push_back below only when the child has ended, which puts the leaf's
        // frame number first.
        co_await EndsTogether(time, frames, depth - 1, wait);
    } else {
        switch (wait) {
            case LeafWait::Frames:
                co_await NextFrame{};
                co_await NextFrame{};
                break;
            case LeafWait::ScaledTime:
                co_await WaitForSeconds{0.05f};
                break;
            case LeafWait::Condition:
                // Captures a reference to the engine's live clock, so each check sees the current
                // frame number. A copy would never reach 3.
                co_await WaitUntil([&time] { return time.frameCount >= 3; });
                break;
        }
    }
    frames.push_back(time.frameCount);
}

TEST(RoutineNesting, EveryLevelResumesInTheFrameItsChildEnds) {
    for (const LeafWait wait : {LeafWait::Frames, LeafWait::ScaledTime, LeafWait::Condition}) {
        for (const int depth : {1, 2, 3}) {
            SCOPED_TRACE("wait " + std::to_string(static_cast<int>(wait)) + ", depth " +
                         std::to_string(depth));
            Engine engine;
            Host* host = engine.CreateObject("host").AddComponent<Host>();
            std::vector<std::int64_t> frames;
            host->StartRoutine(EndsTogether(engine.GetTime(), frames, depth, wait));
            engine.RunFrames(8);
            // One entry for each level plus one for the leaf: depth 3 gives 4.
            ASSERT_EQ(frames.size(), static_cast<std::size_t>(depth + 1));
            // A level resumed one frame after its child would record a higher number than the leaf
            // did.
            for (const std::int64_t frame : frames) EXPECT_EQ(frame, frames.front());
            // Frames count from 0, so this shows that the leaf really waited past the first frame.
            EXPECT_GE(frames.front(), 1);
            EXPECT_EQ(engine.Routines().Count(), 0u);
        }
    }
}

TEST_F(RoutineTest, AWaiterResumesInTheFrameTheAwaitedEndsWhicheverStartedFirst) {
    const Time& time = engine.GetTime();
    std::vector<std::int64_t> frames;
    // `waiter` waits for a routine started after it; `late` for one started before it.
    RoutineHandle awaited;
    host->StartRoutine(
        [](const Time& t, std::vector<std::int64_t>& out, RoutineHandle& other) -> Routine {
            // Lets the test assign awaited before the handle is read through the reference on the
            // first frame.
            co_await NextFrame{};
            co_await WaitForRoutine{other};
            out.push_back(t.frameCount);
        }(time, frames, awaited));
    awaited = host->StartRoutine([](const Time& t, std::vector<std::int64_t>& out) -> Routine {
        co_await WaitForSeconds{0.1f};
        out.push_back(t.frameCount);
    }(time, frames));
    // Started after awaited was assigned, so this one can take the handle by value.
    host->StartRoutine(
        [](const Time& t, std::vector<std::int64_t>& out, RoutineHandle other) -> Routine {
            co_await WaitForRoutine{other};
            out.push_back(t.frameCount);
        }(time, frames, awaited));
    engine.RunFrames(10);
    ASSERT_EQ(frames.size(), 3u);
    // frames[0] was written by the awaited routine itself, since both waiters go on only after it
    // ends. Equal numbers mean that neither lost a frame, whichever was started first.
    EXPECT_EQ(frames[1], frames[0]);
    EXPECT_EQ(frames[2], frames[0]);
}

// ---- One-frame waits begun during a frame -------------------------------------------------

enum class ShortWait { NextFrame, ZeroSeconds, ZeroRealSeconds, ConditionAlreadyTrue };

// Begins `wait` on the first frame from `gateFrame` on and records when it began and ended.
Routine WaitOnce(const Time& time, ShortWait wait, std::int64_t gateFrame, std::int64_t& beganOn,
                 std::int64_t& endedOn) {
    // When the gate frame is already reached there must be no wait here, so that the wait under
    // test begins inside the very hook that started the routine.
    if (time.frameCount < gateFrame) {
        co_await WaitUntil([&time, gateFrame] { return time.frameCount >= gateFrame; });
    }
    beganOn = time.frameCount;
    switch (wait) {
        case ShortWait::NextFrame:
            co_await NextFrame{};
            break;
        case ShortWait::ZeroSeconds:
            co_await WaitForSeconds{0.f};
            break;
        case ShortWait::ZeroRealSeconds:
            co_await WaitForSecondsRealtime{0.f};
            break;
        case ShortWait::ConditionAlreadyTrue:
            co_await WaitUntil([] { return true; });
            break;
    }
    endedOn = time.frameCount;
}

// The place a wait is begun from. Routine starts WaitOnce in Awake and lets it wait for frame 2 by
// itself; RoutineStart starts it from inside another running routine.
enum class Hook { FixedUpdate, Update, LateUpdate, DelayedCall, Routine, RoutineStart };

// Begins the wait from the hook it is given, on frame 2 or the first later frame the hook runs.
class WaitStarter : public Component {
public:
    WaitStarter(Hook hook, ShortWait wait) : hook_(hook), wait_(wait) {
        // Invoke finds its method by name, so Begin is exposed under that name before Awake
        // schedules it.
        ExposeMethod("Begin", [this] { Begin(); });
    }
    void Awake() override {
        // Frame 1 has a time of 2/60 s and frame 2 has 3/60 s, so 2.5/60 falls halfway between
        // them and rounding cannot shift it to another frame.
        if (hook_ == Hook::DelayedCall) Invoke("Begin", 2.5f / 60.f);  // due in frame 2
        if (hook_ == Hook::Routine) StartRoutine(WaitOnce(GetTime(), wait_, 2, beganOn, endedOn));
        if (hook_ == Hook::RoutineStart) StartRoutine(StartFromRoutine(*this));
    }
    void FixedUpdate() override {
        if (hook_ == Hook::FixedUpdate) Begin();
    }
    void Update() override {
        if (hook_ == Hook::Update) Begin();
    }
    void LateUpdate() override {
        if (hook_ == Hook::LateUpdate) Begin();
    }

    // -1 means not yet, as real frame numbers start at 0. Begin relies on this.
    std::int64_t beganOn = -1;
    std::int64_t endedOn = -1;

private:
    static Routine StartFromRoutine(WaitStarter& self) {
        for (;;) {
            // Called every frame; Begin itself ignores the calls that come too early or after the
            // first that counts.
            self.Begin();
            co_await NextFrame{};
        }
    }
    void Begin() {
        // Lets one call through, the first from frame 2 on. WaitOnce sets beganOn before its first
        // wait, still inside StartRoutine, so later calls see it and return.
        if (beganOn >= 0 || GetTime().frameCount < 2) return;
        // A gate frame of 0 is always reached, so WaitOnce begins its wait at once.
        StartRoutine(WaitOnce(GetTime(), wait_, 0, beganOn, endedOn));
    }

    Hook hook_;
    ShortWait wait_;
};

TEST(RoutineFrames, AOneFrameWaitBegunDuringAFrameEndsOnTheNextFrame) {
    for (const Hook hook : {Hook::FixedUpdate, Hook::Update, Hook::LateUpdate, Hook::DelayedCall,
                            Hook::Routine, Hook::RoutineStart}) {
        for (const ShortWait wait : {ShortWait::NextFrame, ShortWait::ZeroSeconds,
                                     ShortWait::ZeroRealSeconds, ShortWait::ConditionAlreadyTrue}) {
            SCOPED_TRACE("hook " + std::to_string(static_cast<int>(hook)) + ", wait " +
                         std::to_string(static_cast<int>(wait)));
            Engine engine;
            // With a fixed step as long as a frame, FixedUpdate comes due in frame 2 just as the
            // other hooks do.
            engine.SetFixedDeltaTime(1.f / 60.f);
            auto* starter = engine.CreateObject("starter").AddComponent<WaitStarter>(hook, wait);
            engine.RunFrames(6);
            EXPECT_EQ(starter->beganOn, 2);
            // None of the four waits may end in the frame it began, not even zero seconds or a
            // condition that is already true; nor may it take two frames.
            EXPECT_EQ(starter->endedOn, 3);
        }
    }
}

// ---- Timer waits in due order ------------------------------------------------------------

TEST_F(RoutineTest, TimerWaitsEndOnTheFirstFrameTheirTimeIsReachedInStartOrder) {
    struct Ended {
        int index;
        double time;
        std::int64_t frame;
    };
    // Index 4, with 0 s, ends first. Indices 1, 3 and 6 all wait 0.1 s, so they end in one frame
    // and must do so in that order.
    const float waits[] = {0.5f, 0.1f, 0.3f, 0.1f, 0.f, 0.25f, 0.1f};
    std::vector<Ended> ended;
    const Time& time = engine.GetTime();
    for (int i = 0; i < static_cast<int>(std::size(waits)); ++i) {
        host->StartRoutine(
            [](const Time& t, float seconds, int index, std::vector<Ended>& out) -> Routine {
                co_await WaitForSeconds{seconds};
                out.push_back({index, t.time, t.frameCount});
            }(time, waits[i], i, ended));
    }
    // The longest wait, 0.5 s, takes 30 frames, so 40 are enough to end them all.
    engine.RunFrames(40);
    ASSERT_EQ(ended.size(), std::size(waits));
    for (std::size_t i = 0; i < ended.size(); ++i) {
        const float due = waits[ended[i].index];
        EXPECT_GE(ended[i].time, due) << "wait " << ended[i].index << " ended early";
        // One frame earlier the due time must not have been reached yet. For 0.1 s the wait ends
        // at 6/60 s or so, and 5/60 s is still short of it; the 1e-6 absorbs rounding.
        EXPECT_LT(ended[i].time - 1.0 / 60.0, due + 1e-6)
            << "wait " << ended[i].index << " ended late";
        if (i > 0 && ended[i].frame == ended[i - 1].frame) {
            EXPECT_LT(ended[i - 1].index, ended[i].index) << "same frame: start order";
        }
    }
}

// ---- Destroying one component among many ---------------------------------------------------

TEST(RoutineOwners, DestroyingAComponentStopsOnlyItsRoutines) {
    Journal journal;
    Engine engine;
    GameObject& shared = engine.CreateObject("shared");
    Host* victim = shared.AddComponent<Host>();
    // On the same object as the victim, which shows that routines belong to a component and not to
    // its object.
    Host* sibling = shared.AddComponent<Host>();
    Host* stranger = engine.CreateObject("stranger").AddComponent<Host>();
    // Each owner runs one routine of every kind of wait.
    auto startAll = [&](Host* host, const char* frames, const char* timer, const char* condition,
                        const char* nested) {
        host->StartRoutine(Forever(journal, frames));
        host->StartRoutine([](Journal& log, const char* name) -> Routine {
            Farewell farewell{log, name};
            for (;;) co_await WaitForSeconds{0.05f};
        }(journal, timer));
        host->StartRoutine([](Journal& log, const char* name) -> Routine {
            Farewell farewell{log, name};
            co_await WaitUntil([] { return false; });
        }(journal, condition));
        // Counts as two routines, this one and the Forever it awaits, so each owner has five.
        return host->StartRoutine([](Journal& log, const char* name) -> Routine {
            Farewell farewell{log, name};
            co_await Forever(log, "nested");
        }(journal, nested));
    };
    const RoutineHandle victimNested =
        startAll(victim, "v frames", "v timer", "v condition", "v nested");
    startAll(sibling, "s frames", "s timer", "s condition", "s nested");
    startAll(stranger, "t frames", "t timer", "t condition", "t nested");
    bool waiterWent = false;
    // Owned by the engine, so the victim's end must not stop it, only end its wait.
    engine.StartRoutine([](RoutineHandle other, bool& went) -> Routine {
        co_await WaitForRoutine{other};
        went = true;
    }(victimNested, waiterWent));
    engine.RunFrames(5);
    ASSERT_TRUE(journal.empty());
    // Three owners with five routines each, plus the waiter, make 16.
    const std::size_t before = engine.Routines().Count();

    engine.Destroy(victim);
    engine.RunFrame();
    // The order in which the five go is not checked here, so the names are sorted before the
    // comparison.
    std::sort(journal.begin(), journal.end());
    EXPECT_EQ(journal, (Journal{"nested gone", "v condition gone", "v frames gone", "v nested gone",
                                "v timer gone"}));
    // 16 - 5 = 11: the waiter is still counted after this frame. It ends during the frames below,
    // which leaves 10.
    EXPECT_EQ(engine.Routines().Count(), before - 5);
    engine.RunFrames(10);  // past the stopped timer's due time
    EXPECT_TRUE(waiterWent) << "a routine waiting on a stopped one goes on";
    // Still five: no routine of the sibling or the stranger has gone.
    EXPECT_EQ(journal.size(), 5u);
    EXPECT_EQ(engine.Routines().Count(), before - 6);
}

}  // namespace
}  // namespace engine
