/*
 * Checks that a registry lists the components that are enabled on active objects, and nothing
 * else. The test component joins its engine's registry in its enable hook and leaves through its
 * own entry in its disable hook, so the tests steer membership by switching, destroying and
 * creating objects. They then walk the registry and compare address-sorted lists. Changes made
 * during a walk, separate engines and the lifetime of an entry are covered too.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/engine_access.h"

namespace engine {
namespace {

// A stand-in for a renderer: registered while enabled.
class Drawable : public Component {
public:
    void OnEnable() override {
        engine::EngineAccess::Registry<Drawable>(GetEngine()).Add(*this, entry_);
    }
    // Leaving names no registry: the entry alone knows where it was added.
    void OnDisable() override { entry_.Leave(); }

private:
    RegistryEntry<Drawable> entry_;
};

// Sorting by address makes the comparisons test membership and not the order of the walk.
std::vector<Drawable*> Registered(Engine& engine) {
    std::vector<Drawable*> items;
    engine::EngineAccess::Registry<Drawable>(engine).ForEach(
        [&](Drawable& d) { items.push_back(&d); });
    std::sort(items.begin(), items.end());
    return items;
}

std::vector<Drawable*> Sorted(std::vector<Drawable*> items) {
    std::sort(items.begin(), items.end());
    return items;
}

TEST(Registry, HoldsExactlyTheEnabledComponentsOfActiveObjects) {
    Engine engine;
    GameObject& parent = engine.CreateObject("parent");
    Drawable* a = parent.AddComponent<Drawable>();
    Drawable* b = engine.CreateObject("b", &parent.GetTransform()).AddComponent<Drawable>();
    Drawable* c = engine.CreateObject("c").AddComponent<Drawable>();
    EXPECT_EQ(Registered(engine), Sorted({a, b, c}));

    // Object b is reached through its parent; neither it nor its component is switched off
    // directly.
    parent.SetActive(false);
    EXPECT_EQ(Registered(engine), Sorted({c}));
    parent.SetActive(true);
    c->SetEnabled(false);
    EXPECT_EQ(Registered(engine), Sorted({a, b}));

    engine.Destroy(&b->GetGameObject());
    // The check waits for a frame, as the test does not count on Destroy taking effect at once.
    engine.RunFrame();
    EXPECT_EQ(Registered(engine), Sorted({a}));
    EXPECT_EQ(engine::EngineAccess::Registry<Drawable>(engine).Count(), 1u);
}

TEST(Registry, ItemsLeavingAndJoiningDuringAWalkAreSafe) {
    Engine engine;
    std::vector<Drawable*> items;
    for (int i = 0; i < 6; ++i) items.push_back(engine.CreateObject("d").AddComponent<Drawable>());
    Drawable* newcomer = nullptr;
    int visits = 0;
    engine::EngineAccess::Registry<Drawable>(engine).ForEach([&](Drawable& d) {
        ++visits;
        // The walk is expected to meet items[0] first, which turns off the other five and ends the
        // visits at 1. A visit to the newcomer would make it 2.
        if (&d != items[0] && &d != items[5]) return;
        // Disables every other item, and adds one, from inside the walk.
        for (Drawable* other : items) {
            if (other != &d) other->SetEnabled(false);
        }
        if (!newcomer) newcomer = engine.CreateObject("new").AddComponent<Drawable>();
    });
    EXPECT_EQ(visits, 1) << "those that left were not visited after leaving";
    EXPECT_EQ(Registered(engine), Sorted({items[0], newcomer}));
}

TEST(Registry, EachEngineHasItsOwnAndAnEntryLeavesWithItsOwner) {
    Engine first;
    Engine second;
    first.CreateObject("a").AddComponent<Drawable>();
    second.CreateObject("b").AddComponent<Drawable>();
    second.CreateObject("c").AddComponent<Drawable>();
    EXPECT_EQ(engine::EngineAccess::Registry<Drawable>(first).Count(), 1u);
    EXPECT_EQ(engine::EngineAccess::Registry<Drawable>(second).Count(), 2u);

    ComponentRegistry<Drawable> registry;
    {
        Drawable loose;  // never attached: its entry must still leave as it goes
        // Declared after the item, so it is destroyed first and leaves while the item still
        // exists.
        RegistryEntry<Drawable> entry;
        registry.Add(loose, entry);
        EXPECT_EQ(registry.Count(), 1u);
    }
    EXPECT_TRUE(registry.Empty());
}

}  // namespace
}  // namespace engine
