/*
 * Pins down what one engine frame promises: the order of phases, how fixed time follows game time,
 * which object changes subsystems hear of, how services are looked up and torn down, and when
 * posted results arrive. Most tests attach recorders that write into a local journal, run one or
 * more frames and compare the journal with the exact expected sequence. The recorders hold that
 * journal by reference, so it is declared before the engine and outlives it. Tests that depend on
 * frame length pass in a SteppedClock with a fixed step.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assert.h"
#include "engine/completion_queue.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace engine {
namespace {

using Journal = std::vector<std::string>;

// A subsystem that writes each phase it runs in, with the delta it was given.
class PhaseRecorder : public Subsystem {
public:
    // `journal` is kept by reference and must outlive the recorder. A mask of 0 makes a recorder
    // that runs in no phase and can still watch objects.
    PhaseRecorder(Journal& journal, std::string label, PhaseMask phases, int priority)
        : journal_(journal), label_(std::move(label)), phases_(phases), priority_(priority) {}
    PhaseMask Phases() const override { return phases_; }
    int Priority() const override { return priority_; }
    // Writes the label and not the phase, so a subsystem registered for two phases leaves the same
    // entry twice. `lastDelta` keeps just the latest delta.
    void Run(FramePhase, float deltaSeconds) override {
        journal_.push_back(label_);
        lastDelta = deltaSeconds;
    }
    bool WatchesObjects() const override { return true; }
    void OnObjectChanged(GameObject& object, ObjectChange change) override {
        // The change is written as its enum number, so a new parent for "child" reads "child:0".
        changes.push_back(object.Name() + ":" + std::to_string(static_cast<int>(change)));
    }
    float lastDelta = 0;
    std::vector<std::string> changes;

private:
    Journal& journal_;
    std::string label_;
    PhaseMask phases_;
    int priority_;
};

class HookRecorder : public Component {
public:
    explicit HookRecorder(Journal& journal) : journal_(journal) {
        UseFrameHooks(FrameHooks::FixedUpdate | FrameHooks::Update | FrameHooks::LateUpdate);
    }
    void FixedUpdate() override { journal_.push_back("FixedUpdate"); }
    void Update() override { journal_.push_back("Update"); }
    void LateUpdate() override { journal_.push_back("LateUpdate"); }

private:
    Journal& journal_;
};

// Distinct types so each can be provided as its own service.
template <int N>
class Marked : public PhaseRecorder {
public:
    using PhaseRecorder::PhaseRecorder;
};

// "physics" appears on both sides of FixedUpdate because it asked for the phases before and after
// the fixed step. Events and input share a phase, as do animation and camera, so there priority
// decides. The component's own LateUpdate comes before the subsystems of that phase.
TEST(FrameContract, PhasesRunInTheDeclaredOrderWhateverTheAddOrder) {
    Journal journal;
    Engine engine;
    // The expected journal holds exactly one fixed step, so the step length has to match one
    // default frame.
    engine.SetFixedDeltaTime(1.f / 60.f);
    // Added in reverse of the order they must run in.
    engine.AddSubsystem<Marked<0>>(journal, "draw", PhaseBit(FramePhase::Draw), 0);
    engine.AddSubsystem<Marked<1>>(journal, "camera", PhaseBit(FramePhase::LateUpdate),
                                   priority::kCamera);
    engine.AddSubsystem<Marked<2>>(journal, "animation", PhaseBit(FramePhase::LateUpdate),
                                   priority::kAnimation);
    engine.AddSubsystem<Marked<3>>(
        journal, "physics",
        PhaseBit(FramePhase::BeforeFixedStep) | PhaseBit(FramePhase::AfterFixedStep),
        priority::kPhysics);
    engine.AddSubsystem<Marked<4>>(journal, "input", PhaseBit(FramePhase::Input), priority::kInput);
    engine.AddSubsystem<Marked<5>>(journal, "events", PhaseBit(FramePhase::Input),
                                   priority::kPlatformEvents);
    engine.CreateObject("o").AddComponent<HookRecorder>(journal);

    engine.RunFrame();
    EXPECT_EQ(journal, (Journal{"events", "input", "physics", "FixedUpdate", "physics", "Update",
                                "LateUpdate", "animation", "camera", "draw"}));
}

// A 0.1 s frame holds five 0.02 s steps, hence five "after" entries. Each of those runs gets the
// step length, while Update gets the whole frame's delta.
TEST(FrameContract, FixedStepPhasesSeeTheFixedDelta) {
    Journal journal;
    Engine engine(std::make_unique<SteppedClock>(0.1));
    engine.SetFixedDeltaTime(0.02f);
    auto& after =
        engine.AddSubsystem<Marked<0>>(journal, "after", PhaseBit(FramePhase::AfterFixedStep), 0);
    auto& update =
        engine.AddSubsystem<Marked<1>>(journal, "update", PhaseBit(FramePhase::Update), 0);
    engine.RunFrame();
    EXPECT_FLOAT_EQ(after.lastDelta, 0.02f);
    EXPECT_NEAR(update.lastDelta, 0.1f, 1e-6f);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "after"), 5);
}

TEST(FrameContract, FixedTimeKeepsUpWithGameTimeAfterAHitch) {
    struct Case {
        double frameSeconds;
        float timeScale;
    };
    // The cases mix long frames with scaled time. A 0.25 s frame is 12.5 steps of 0.02 s, so some
    // remainder is normal.
    for (const Case c : {Case{1.0, 1.f}, Case{0.25, 1.f}, Case{1.0 / 60.0, 2.f}, Case{0.5, 3.f}}) {
        Engine engine(std::make_unique<SteppedClock>(c.frameSeconds));
        engine.SetFixedDeltaTime(0.02f);
        engine.SetTimeScale(c.timeScale);
        engine.RunFrames(30);
        const Time& time = engine.GetTime();
        // Fixed time may trail game time by one step at most and may not run ahead of it; 1e-6
        // absorbs rounding.
        EXPECT_LE(time.time - time.fixedTime, 0.02 + 1e-6) << c.frameSeconds << " s frames";
        EXPECT_GE(time.time - time.fixedTime, -1e-6) << c.frameSeconds << " s frames";
    }
}

// A 0.3 s frame would need 300 steps of 0.001 s, enough to reach the cap and log the warning.
// Fixed time must still end within one step of game time, so no backlog is left for later frames.
TEST(FrameContract, ATinyFixedStepIsCappedAndSaysSo) {
    LogCapture log;
    Engine engine(std::make_unique<SteppedClock>(0.3));
    engine.SetFixedDeltaTime(0.001f);
    engine.RunFrame();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "fixed steps"));
    EXPECT_NEAR(engine.GetTime().time - engine.GetTime().fixedTime, 0.0, 0.001 + 1e-6);
}

TEST(FrameContract, SubsystemsHearOfParentLayerAndActivationChanges) {
    Journal journal;
    Engine engine;
    auto& watcher = engine.AddSubsystem<PhaseRecorder>(journal, "w", PhaseMask{0}, 0);
    auto& parent = engine.CreateObject("parent");
    auto& child = engine.CreateObject("child");
    child.GetTransform().SetParent(&parent.GetTransform());
    child.SetLayer(5);
    child.SetLayer(5);  // no change, no report
    // Switching off the parent changes the child's effective state too, so both are reported, the
    // child first.
    parent.SetActive(false);
    EXPECT_EQ(watcher.changes,
              (std::vector<std::string>{"child:0", "child:1", "child:2", "parent:2"}));
}

// Both Counters belong to the engine and write to the journal as they are destroyed, which is why
// the engine sits in an inner block: the journal can be read once it is gone. `borrowed` is passed
// as a plain pointer and stays with the test, so it is declared outside that block.
TEST(FrameContract, ServicesAreTypedOwnedOrBorrowedAndGoNewestFirst) {
    Journal journal;
    struct Counter {
        Counter(Journal& j, std::string n) : journal(j), name(std::move(n)) {}
        ~Counter() { journal.push_back("~" + name); }
        Journal& journal;
        std::string name;
    };
    struct Other {
        int value = 7;
    };
    Other borrowed;
    {
        Engine engine;
        EXPECT_EQ(engine.Get<Counter>(), nullptr);
        engine.Provide(&borrowed);
        EXPECT_EQ(engine.Get<Other>()->value, 7);
        // Providing null withdraws the borrowed service, and lookups give null again.
        engine.Provide<Other>(nullptr);
        EXPECT_EQ(engine.Get<Other>(), nullptr);

        engine.Provide(std::make_unique<Counter>(journal, "first"));
        auto& second = engine.Provide(std::make_unique<Counter>(journal, "second"));
        EXPECT_EQ(engine.Get<Counter>(), &second);  // the later one answers
        // Adding a subsystem also makes it a service under its own type.
        auto& subsystem = engine.AddSubsystem<PhaseRecorder>(journal, "s", PhaseMask{0}, 0);
        EXPECT_EQ(engine.Get<PhaseRecorder>(), &subsystem);
    }
    EXPECT_EQ(journal, (Journal{"~second", "~first"}));
}

TEST(FrameContract, FailedAssertsReachTheHandlerAndYieldFalse) {
    AssertCapture capture;
    // The counter shows that the macro evaluates its condition once per call: 1 == 1 passes, then
    // 2 == 1 fails, and the total is 2.
    int evaluated = 0;
    EXPECT_TRUE(ENGINE_ASSERT(++evaluated == 1, "first"));
    EXPECT_FALSE(ENGINE_ASSERT(++evaluated == 1, "second"));
    EXPECT_EQ(evaluated, 2);
    EXPECT_EQ(capture.Count(), 1);
    EXPECT_STREQ(capture.LastMessage(), "second");
}

TEST(FrameContract, WorkerResultsAreDeliveredAtFrameStartBeforeDownloads) {
    Journal journal;
    Engine engine;
    engine.SetFixedDeltaTime(1.f);  // no fixed step falls in the one frame run
    engine.AddSubsystem<Marked<0>>(journal, "input", PhaseBit(FramePhase::Input), priority::kInput);
    engine.AddSubsystem<Marked<1>>(journal, "http", PhaseBit(FramePhase::FrameStart),
                                   priority::kHttp);
    engine.CreateObject("o").AddComponent<HookRecorder>(journal);
    CompletionQueue* queue = engine.Get<CompletionQueue>();
    ASSERT_NE(queue, nullptr);

    // Post only queues the callback. Had it run on the worker, "result" would stand before "input"
    // in the journal.
    std::thread worker([post = queue->MakePoster(), &journal] {
        post.Post([&journal] { journal.push_back("result"); });
    });
    // Joining before the frame makes sure the result is already queued, and keeps two threads from
    // touching the journal at once.
    worker.join();
    engine.RunFrame();
    EXPECT_EQ(journal, (Journal{"input", "result", "http", "Update", "LateUpdate"}));
}

// The follow-up is posted from inside a delivery. If the same pass picked it up, both entries
// would be there after the first frame, and a callback that keeps posting itself could hold up the
// frame for good.
TEST(FrameContract, AResultPostedWhileResultsAreDeliveredArrivesNextFrame) {
    Journal journal;
    Engine engine;
    CompletionQueue& queue = *engine.Get<CompletionQueue>();
    queue.Post([&] {
        journal.push_back("first");
        queue.Post([&] { journal.push_back("follow-up"); });
    });
    engine.RunFrame();
    EXPECT_EQ(journal, Journal{"first"});
    engine.RunFrame();
    EXPECT_EQ(journal, (Journal{"first", "follow-up"}));
}

}  // namespace
}  // namespace engine
