/*
 * Checks when delayed calls fire, in what order, and what cancelling does to calls already due.
 * Caller exposes methods by name; Invoke schedules one after a delay, and each frame makes a pass
 * over the calls that have fallen due, ordered by due time and then by scheduling order. Each call
 * writes to the journal before it runs the test's `onCall`, so a test can cancel or reschedule in
 * the middle of a pass. Several tests end by checking that no entry is left in the engine's list.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/engine_access.h"

namespace engine {
namespace {

using Journal = std::vector<std::string>;

// Exposes methods that write "<label>.<method>" to a shared journal; `onCall` lets a test
// act from inside a call.
class Caller : public Component {
public:
    Caller(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {
        for (const char* method : {"A", "B", "C", "D", "E", "F"}) {
            // The lambda keeps the bare `method` pointer, which stays valid because it points at a
            // string literal.
            ExposeMethod(method, [this, method] {
                // Written before `onCall`, so a call that cancels others still shows up itself,
                // ahead of whatever follows.
                journal_.push_back(label_ + "." + method);
                if (onCall) onCall(method);
            });
        }
    }
    std::function<void(const std::string&)> onCall;

private:
    Journal& journal_;
    std::string label_;
};

TEST(DelayedCalls, FallDueInDueOrderAndEqualDueTimesKeepTheirSchedulingOrder) {
    Journal journal;
    Engine engine(std::make_unique<SteppedClock>(0.25));  // every call below falls in frame 0
    auto* c = engine.CreateObject("c").AddComponent<Caller>(journal, "c");
    // D and E both count as due at 0 and keep their scheduling order; sorting by the raw -1 would
    // put E first. A, B and F tie at 0.1, and C comes last at 0.2.
    const std::pair<const char*, float> calls[] = {{"C", 0.2f}, {"A", 0.1f}, {"B", 0.1f},
                                                   {"D", 0.f},  {"E", -1.f}, {"F", 0.1f}};
    for (const auto& [method, delay] : calls) c->Invoke(method, delay);
    engine.RunFrame();
    EXPECT_EQ(journal, (Journal{"c.D", "c.E", "c.A", "c.B", "c.F", "c.C"}))
        << "a negative delay counts as none";
}

TEST(DelayedCalls, ALaterCallDueEarlierGoesFirstAndNoneGoesEarly) {
    Journal journal;
    Engine engine(std::make_unique<SteppedClock>(0.25));
    auto* c = engine.CreateObject("c").AddComponent<Caller>(journal, "c");
    c->Invoke("A", 0.4f);  // due at 0.4
    c->Invoke("C", 0.7f);  // due at 0.7
    engine.RunFrame();     // time 0.25
    EXPECT_TRUE(journal.empty());
    c->Invoke("B", 0.f);  // due at 0.25, scheduled after the others
    engine.RunFrame();    // time 0.5
    EXPECT_EQ(journal, (Journal{"c.B", "c.A"}));
    engine.RunFrame();  // time 0.75
    EXPECT_EQ(journal, (Journal{"c.B", "c.A", "c.C"}));
    // An empty name asks whether any method is still waiting.
    EXPECT_FALSE(c->IsInvoking(""));
}

TEST(DelayedCalls, CancellingFromACallReachesCallsDueInTheSamePass) {
    struct Case {
        const char* name;
        std::function<void(Caller& self, Caller& other)> cancel;
        Journal expected;
    };
    // With nothing cancelled the pass would run a.A, b.A, a.B, b.B, a.C. Each expected list is
    // that sequence without the calls its cancel removes.
    const Case cases[] = {
        {"one method of its own",
         [](Caller& self, Caller&) { self.CancelInvoke("B"); },
         {"a.A", "b.A", "b.B", "a.C"}},
        {"one method of another",
         [](Caller&, Caller& other) { other.CancelInvoke("A"); },
         {"a.A", "a.B", "b.B", "a.C"}},
        {"every method of another",
         [](Caller&, Caller& other) { other.CancelInvoke(); },
         {"a.A", "a.B", "a.C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal journal;
        Engine engine(std::make_unique<SteppedClock>(0.25));
        auto* a = engine.CreateObject("a").AddComponent<Caller>(journal, "a");
        auto* b = engine.CreateObject("b").AddComponent<Caller>(journal, "b");
        // Acts during a.A, the first call of the pass, when the other four are already due but
        // have not run.
        a->onCall = [&](const std::string& method) {
            if (method == "A") c.cancel(*a, *b);
        };
        a->Invoke("A", 0.1f);
        b->Invoke("A", 0.1f);
        a->Invoke("B", 0.1f);
        b->Invoke("B", 0.2f);
        a->Invoke("C", 0.2f);
        engine.RunFrame();  // all five fall due in this one pass
        EXPECT_EQ(journal, c.expected);
        EXPECT_EQ(engine::EngineAccess::Invokes(engine).Count(), 0u);
    }
}

TEST(DelayedCalls, ACallScheduledDuringThePassWaitsForTheNextFrame) {
    Journal journal;
    Engine engine;
    auto* c = engine.CreateObject("c").AddComponent<Caller>(journal, "c");
    // The new call is due at once, so running it in the same pass would never end. Three frames
    // must give three entries.
    c->onCall = [c](const std::string& method) { c->Invoke(method, 0.f); };  // again, at once
    c->Invoke("A", 0.f);
    engine.RunFrames(3);
    EXPECT_EQ(journal, (Journal{"c.A", "c.A", "c.A"})) << "once per frame, never in a loop";
}

TEST(DelayedCalls, ManyCallsDueOnOneComponentKeepOrderAndCancelMidPass) {
    Journal journal;
    Engine engine;
    auto* c = engine.CreateObject("c").AddComponent<Caller>(journal, "c");
    constexpr int kPairs = 500;
    // All 1000 calls share one due time, so just the scheduling order keeps A and B alternating.
    for (int i = 0; i < kPairs; ++i) {
        c->Invoke("A", 0.f);
        c->Invoke("B", 0.f);
    }
    int callsOfA = 0;
    // Starts as true so the test fails if the cancel is never reached.
    bool stillInvokingBAfterCancel = true;
    c->onCall = [&](const std::string& method) {
        // The count goes up only for A, because the first test short-circuits for B. The 250th A
        // does the cancelling.
        if (method != "A" || ++callsOfA != kPairs / 2) return;
        c->CancelInvoke("B");
        stillInvokingBAfterCancel = c->IsInvoking("B");
    };
    engine.RunFrame();

    Journal expected;
    for (int i = 0; i < kPairs; ++i) {
        expected.push_back("c.A");
        // By the 250th A, 249 Bs have run and the other 251 are cancelled, so pairs 0 to 248 keep
        // their B.
        if (i < kPairs / 2 - 1) expected.push_back("c.B");
    }
    EXPECT_EQ(journal, expected);
    EXPECT_FALSE(stillInvokingBAfterCancel);
    EXPECT_FALSE(c->IsInvoking(""));
    EXPECT_EQ(EngineAccess::Invokes(engine).Count(), 0u);
}

TEST(DelayedCalls, CancelByNameLeavesOtherMethodsAndDestroyLeavesOtherComponents) {
    Journal journal;
    Engine engine;
    auto* a = engine.CreateObject("a").AddComponent<Caller>(journal, "a");
    auto* b = engine.CreateObject("b").AddComponent<Caller>(journal, "b");
    auto* doomed = engine.CreateObject("doomed").AddComponent<Caller>(journal, "doomed");
    for (Caller* caller : {a, b, doomed}) {
        caller->Invoke("A", 0.1f);
        caller->Invoke("B", 0.1f);
    }
    a->CancelInvoke("A");
    EXPECT_FALSE(a->IsInvoking("A"));
    EXPECT_TRUE(a->IsInvoking("B"));
    EXPECT_TRUE(a->IsInvoking(""));
    // Destroying the component must drop both of its waiting calls; the ten frames run well past
    // their 0.1 s due time.
    engine.Destroy(doomed);
    engine.RunFrames(10);
    EXPECT_EQ(journal, (Journal{"a.B", "b.A", "b.B"}));
    EXPECT_EQ(engine::EngineAccess::Invokes(engine).Count(), 0u);
}

}  // namespace
}  // namespace engine
