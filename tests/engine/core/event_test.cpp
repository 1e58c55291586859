/*
 * Pins down the rules of Event: subscription order, adding and removing during a raise, raises
 * inside raises, and listeners tied to an owner's life. Listeners write to a journal or counter
 * captured by reference, and each test compares that record after its raises.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/event.h"

namespace engine {
namespace {

using Journal = std::vector<std::string>;

TEST(Event, ListenersRunInSubscriptionOrder) {
    Event<int> event;
    Journal journal;
    event.Add([&](int v) { journal.push_back("a" + std::to_string(v)); });
    const ListenerId b = event.Add([&](int v) { journal.push_back("b" + std::to_string(v)); });
    event.Add([&](int v) { journal.push_back("c" + std::to_string(v)); });
    event.Invoke(1);
    event.Remove(b);
    event.Invoke(2);
    EXPECT_EQ(journal, (Journal{"a1", "b1", "c1", "a2", "c2"}));
}

TEST(Event, ChangesDuringARaiseTakeEffectSafely) {
    Event<> event;
    Journal journal;
    // Both ids exist before the lambda so that it can capture them by reference; they get their
    // real values before the first raise.
    ListenerId self = 0;
    ListenerId later = 0;
    self = event.Add([&] {
        journal.push_back("self");
        event.Remove(self);   // removing the running listener must not destroy it mid-call
        event.Remove(later);  // a later one is skipped in this very raise
        event.Add([&] { journal.push_back("added"); });
    });
    later = event.Add([&] { journal.push_back("later"); });
    event.Invoke();
    EXPECT_EQ(journal, (Journal{"self"}));
    event.Invoke();
    EXPECT_EQ(journal, (Journal{"self", "added"})) << "added during a raise: from the next one";
    // Self and later were removed in the first raise, so the listener added there is the only one
    // left.
    EXPECT_EQ(event.ListenerCount(), 1u);
}

TEST(Event, NestedRaiseCallsEachListenerOncePerRaise) {
    Event<int> event;
    Journal journal;
    event.Add([&](int depth) {
        journal.push_back("outer" + std::to_string(depth));
        // Only depth 0 raises again, which ends the recursion. The inner raise runs through both
        // listeners before the outer one reaches its second, hence second1 before second0.
        if (depth == 0) event.Invoke(1);
    });
    event.Add([&](int depth) { journal.push_back("second" + std::to_string(depth)); });
    event.Invoke(0);
    EXPECT_EQ(journal, (Journal{"outer0", "outer1", "second1", "second0"}));
}

TEST(Event, ListenerOfADestroyedOwnerIsNeverCalledAgain) {
    Engine engine;
    GameObject& owner = engine.CreateObject("owner");
    Component* component = owner.AddComponent<Component>();
    Event<> event;
    int objectCalls = 0;
    int componentCalls = 0;
    event.Add(owner, [&] { ++objectCalls; });
    event.Add(*component, [&] { ++componentCalls; });
    event.Invoke();
    // Destroying the component alone shows that the owner is what counts: its listener stops at 1
    // call while the object's goes on to 2.
    engine.Destroy(component);
    engine.RunFrame();
    event.Invoke();
    EXPECT_EQ(componentCalls, 1);
    EXPECT_EQ(objectCalls, 2) << "the object outlives its destroyed component";
    engine.Destroy(&owner);
    engine.RunFrame();
    event.Invoke();
    EXPECT_EQ(objectCalls, 2);
    EXPECT_EQ(event.ListenerCount(), 0u);
}

}  // namespace
}  // namespace engine
