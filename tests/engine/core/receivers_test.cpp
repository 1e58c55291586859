/*
 * Checks how a GameObject passes a callback to those of its components that implement a given
 * receiver interface. Gate and Stick write each call they get to a shared journal, and the tests
 * compare that journal, or the count ForEachReceiver returns, with what they expect. Receivers are
 * called in the order they were added; disabled, destroyed and inactive ones are skipped and not
 * counted. The fixture supplies the engine, one object named "gate" and Enter(), which sends a
 * trigger entry and returns how many receivers got it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"

namespace engine {

// The physics module defines colliders; these tests only pass one along.
class Collider {};

namespace {

using Journal = std::vector<std::string>;

class Gate : public Component, public TriggerReceiver {
public:
    explicit Gate(Journal& journal) : journal_(journal) {}
    void OnTriggerEnter(Collider&) override { journal_.push_back(Name() + " enter"); }
    void OnTriggerExit(Collider&) override { journal_.push_back(Name() + " exit"); }

private:
    Journal& journal_;
};

class Stick : public Component,
              public PointerDownReceiver,
              public DragReceiver,
              public PointerUpReceiver {
public:
    explicit Stick(Journal& journal) : journal_(journal) {}
    void OnPointerDown(const PointerEventData& e) override { Note("down", e); }
    void OnDrag(const PointerEventData& e) override { Note("drag", e); }
    void OnPointerUp(const PointerEventData& e) override { Note("up", e); }

private:
    void Note(const char* what, const PointerEventData& e) {
        journal_.push_back(std::string(what) + " " + std::to_string(e.pointerId));
    }
    Journal& journal_;
};

// Implements no receiver interface, so a dispatch must pass over it without calling or counting
// it.
class Plain : public Component {};

struct ReceiverTest : ::testing::Test {
    // Declared before the engine and so destroyed after it: components in the engine hold a
    // reference to it.
    Journal journal;
    Engine engine;
    Collider other;
    // Must stay below engine, since members are initialised in the order they are declared.
    GameObject& object = engine.CreateObject("gate");

    int Enter() {
        return object.ForEachReceiver<TriggerReceiver>(
            [&](TriggerReceiver& r) { r.OnTriggerEnter(other); });
    }
};

TEST_F(ReceiverTest, TriggerReachesEveryReceiverOfTheObjectInComponentOrder) {
    object.AddComponent<Plain>();
    object.AddComponent<Gate>(journal);
    object.AddComponent<Plain>();
    object.AddComponent<Gate>(journal);
    // If a dispatch reached beyond its own object, this Gate would add "elsewhere enter" to the
    // journal.
    engine.CreateObject("elsewhere").AddComponent<Gate>(journal);
    EXPECT_EQ(Enter(), 2);
    object.ForEachReceiver<TriggerReceiver>([&](TriggerReceiver& r) { r.OnTriggerExit(other); });
    EXPECT_EQ(journal, (Journal{"gate enter", "gate enter", "gate exit", "gate exit"}));
    EXPECT_EQ(object.ForEachReceiver<PointerDownReceiver>([](PointerDownReceiver&) {}), 0);
}

TEST_F(ReceiverTest, DisabledInactiveAndDestroyedReceiversAreSkipped) {
    Gate* disabled = object.AddComponent<Gate>(journal);
    Gate* destroyed = object.AddComponent<Gate>(journal);
    Gate* kept = object.AddComponent<Gate>(journal);
    disabled->SetEnabled(false);
    engine.Destroy(destroyed);
    // The destroyed Gate is skipped before any frame has run; the frame below then removes it, and
    // the count must stay 1.
    EXPECT_EQ(Enter(), 1);
    engine.RunFrame();
    EXPECT_EQ(Enter(), 1) << "the removed component's link went with it";
    object.SetActive(false);
    EXPECT_EQ(Enter(), 0);
    object.SetActive(true);
    engine.Destroy(kept);
    engine.RunFrame();
    EXPECT_EQ(Enter(), 0);
}

TEST_F(ReceiverTest, OneComponentServesEachPointerInterfaceItImplements) {
    object.AddComponent<Stick>(journal);
    PointerEventData event;
    event.pointerId = 3;
    object.ForEachReceiver<PointerDownReceiver>(
        [&](PointerDownReceiver& r) { r.OnPointerDown(event); });
    object.ForEachReceiver<DragReceiver>([&](DragReceiver& r) { r.OnDrag(event); });
    object.ForEachReceiver<PointerUpReceiver>([&](PointerUpReceiver& r) { r.OnPointerUp(event); });
    EXPECT_EQ(object.ForEachReceiver<PointerClickReceiver>([](PointerClickReceiver&) {}), 0);
    EXPECT_EQ(journal, (Journal{"down 3", "drag 3", "up 3"}));
}

TEST_F(ReceiverTest, ReceiverAddedDuringADispatchIsCalledFromTheNextOne) {
    object.AddComponent<Gate>(journal);
    object.ForEachReceiver<TriggerReceiver>([&](TriggerReceiver&) {
        object.AddComponent<Gate>(journal);  // may move the object's receiver list
    });
    // The lambda above ran once, for the first Gate. Had it also visited the Gate it added, that
    // visit would have added another and the count here would exceed 2.
    EXPECT_EQ(Enter(), 2);
}

}  // namespace
}  // namespace engine
