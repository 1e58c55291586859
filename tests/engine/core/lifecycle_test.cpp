/*
 * Follows components from creation to destruction and checks which hooks run, when, and which must
 * stay silent. Recorder writes each hook into a journal; the tests add it to objects, change
 * activation, enabling or time scale, run frames and compare. Awake and OnEnable come as soon as a
 * component is on an active object, Start waits for the next frame, and destruction waits for the
 * end of a frame. Many tests clear the journal midway so that only the hooks after that point
 * count.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/engine_access.h"

namespace engine {
namespace {

using Journal = std::vector<std::string>;

// Writes every hook it receives into a shared journal, tagged with its label.
class Recorder : public Component {
public:
    Recorder(Journal& journal, std::string label) : journal_(journal), label_(std::move(label)) {
        // The mask covers just the per-frame hooks. Awake, Start, OnDestroy and the enable pair
        // arrive without being asked for.
        UseFrameHooks(FrameHooks::Update | FrameHooks::FixedUpdate | FrameHooks::LateUpdate);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* hook) { journal_.push_back(label_ + "." + hook); }
    Journal& journal_;
    std::string label_;
};

class Plain : public Component {};

TEST(Lifecycle, HooksRunInFrameOrder) {
    Journal journal;  // outlives the engine, whose shutdown still writes to it
    Engine engine;
    engine.SetFixedDeltaTime(1.f / 60.f);
    auto& object = engine.CreateObject("a");
    object.AddComponent<Recorder>(journal, "a");
    // Both hooks have already run when AddComponent returns, before any frame.
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable"}));

    journal.clear();
    engine.RunFrame();
    EXPECT_EQ(journal, (Journal{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

// The child itself stays active, yet its inactive parent holds back every hook. Awake runs once,
// at the first activation; switching the parent off and on again brings only OnDisable and
// OnEnable.
TEST(Lifecycle, ComponentOfInactiveObjectAwakensWhenActivated) {
    Journal journal;
    Engine engine;
    auto& parent = engine.CreateObject("parent");
    parent.SetActive(false);
    auto& child = engine.CreateObject("child", &parent.GetTransform());
    child.AddComponent<Recorder>(journal, "c");
    engine.RunFrame();
    EXPECT_TRUE(journal.empty());

    parent.SetActive(true);
    EXPECT_EQ(journal, (Journal{"c.Awake", "c.OnEnable"}));
    parent.SetActive(false);
    parent.SetActive(true);
    EXPECT_EQ(journal, (Journal{"c.Awake", "c.OnEnable", "c.OnDisable", "c.OnEnable"}));
}

TEST(Lifecycle, UpdatesFollowCreationOrderAndNewcomersWaitForNextFrame) {
    Journal journal;
    Engine engine;
    engine.CreateObject("x").AddComponent<Recorder>(journal, "x");
    engine.CreateObject("y").AddComponent<Recorder>(journal, "y");
    engine.RunFrame();
    journal.clear();

    engine.RunFrame();
    Journal updates;
    for (const auto& line : journal) {
        // The dot matters: "x.FixedUpdate" and "x.LateUpdate" also end in "Update" but not in
        // ".Update".
        if (line.ends_with(".Update")) updates.push_back(line);
    }
    EXPECT_EQ(updates, (Journal{"x.Update", "y.Update"}));
}

// The recorder sits on the child, so this also shows that destroying an object takes its children
// with it. After the second frame `recorder` and `child` dangle; only the Refs may be asked.
TEST(Lifecycle, DestroyTakesEffectAtFrameEndAndEmptiesReferences) {
    Journal journal;
    Engine engine;
    auto& object = engine.CreateObject("doomed");
    auto& child = engine.CreateObject("child", &object.GetTransform());
    auto* recorder = child.AddComponent<Recorder>(journal, "c");
    Ref<GameObject> objectRef(&object);
    Ref<Recorder> componentRef(recorder);
    engine.RunFrame();

    engine.Destroy(&object);
    EXPECT_TRUE(objectRef) << "still there until the end of the frame";
    journal.clear();
    engine.RunFrame();
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(componentRef);
    EXPECT_EQ(journal.back(), "c.OnDestroy");
    EXPECT_EQ(engine.FindObjectOfType<Recorder>(), nullptr);
}

// OnDestroy pairs with Awake: the object was inactive before the component was added, so neither
// hook runs.
TEST(Lifecycle, DestroyingAnObjectNeverAwakenedRunsNoDestroyHook) {
    Journal journal;
    Engine engine;
    auto& object = engine.CreateObject("sleeper");
    object.SetActive(false);
    object.AddComponent<Recorder>(journal, "s");
    engine.Destroy(&object);
    engine.RunFrame();
    EXPECT_TRUE(journal.empty());
}

TEST(Lifecycle, DisabledComponentGetsNoUpdateButKeepsItsObject) {
    Journal journal;
    Engine engine;
    auto& object = engine.CreateObject("a");
    auto* recorder = object.AddComponent<Recorder>(journal, "a");
    engine.RunFrame();
    recorder->SetEnabled(false);
    // Cleared after SetEnabled, so an OnDisable written by that call does not count against the
    // empty journal.
    journal.clear();
    engine.RunFrame();
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(object.ActiveInHierarchy());
}

TEST(Lifecycle, FindByTypeSkipsInactiveObjects) {
    Engine engine;
    auto& hidden = engine.CreateObject("hidden");
    auto* first = hidden.AddComponent<Plain>();
    auto& shown = engine.CreateObject("shown");
    auto* second = shown.AddComponent<Plain>();
    EXPECT_EQ(engine.FindObjectOfType<Plain>(), first);
    hidden.SetActive(false);
    EXPECT_EQ(engine.FindObjectOfType<Plain>(), second);
    // Passing true includes inactive objects, so the hidden one is counted as well.
    EXPECT_EQ(engine.FindObjectsOfType<Plain>(true).size(), 2u);
}

TEST(Lifecycle, TimeScaleZeroStopsScaledTimeAndFixedSteps) {
    Journal journal;
    Engine engine;
    engine.CreateObject("a").AddComponent<Recorder>(journal, "a");
    engine.RunFrame();
    engine.SetTimeScale(0);
    const double before = engine.GetTime().time;
    journal.clear();
    engine.RunFrames(5);
    // Exact equality is right here, since a time scale of zero adds nothing to game time. Unscaled
    // time moves on regardless.
    EXPECT_EQ(engine.GetTime().time, before);
    EXPECT_GT(engine.GetTime().unscaledTime, before);
    // Only fixed steps have to stop; Update and LateUpdate entries are allowed.
    for (const auto& line : journal) EXPECT_NE(line, "a.FixedUpdate");
}

class Caller : public Component {
public:
    int calls = 0;
    Caller() {
        ExposeMethod("Ring", [this] { ++calls; });
    }
};

TEST(Lifecycle, DelayedCallsByNameFireOnceAndCanBeCancelled) {
    Engine engine;
    auto* caller = engine.CreateObject("c").AddComponent<Caller>();
    caller->Invoke("Ring", 0.1f);
    EXPECT_TRUE(caller->IsInvoking("Ring"));
    // The frame counts bracket the 0.1 s delay. With frames of 1/60 s, five reach about 0.083 s,
    // too early, and eight reach about 0.133 s, just past it.
    engine.RunFrames(5);
    EXPECT_EQ(caller->calls, 0);
    engine.RunFrames(3);
    EXPECT_EQ(caller->calls, 1);
    EXPECT_FALSE(caller->IsInvoking("Ring"));

    caller->Invoke("Ring", 0.1f);
    caller->CancelInvoke("Ring");
    // Twenty frames go far beyond the delay, so a call that survived the cancel would have raised
    // the count to 2.
    engine.RunFrames(20);
    EXPECT_EQ(caller->calls, 1);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Removes its own object when it wakes, as a duplicate manager does.
class SelfRemover : public Component {
public:
    // Destroy is safe to call from the object's own hook because the removal itself waits for the
    // end of the frame.
    void Awake() override { GetEngine().Destroy(&GetGameObject()); }
};

// The object still exists when its first component asks for removal, so the engine has to skip the
// sibling's Awake on purpose. As the sibling never woke, it gets no OnDestroy either.
TEST(Lifecycle, ObjectDestroyedInASiblingsAwakeNeverWakesTheRest) {
    Journal journal;
    Engine engine;
    // Between BeginBuild and EndBuild no component wakes. Without this, SelfRemover would wake
    // inside its own AddComponent, before the recorder was even attached, and the case would not
    // be tested.
    engine::EngineAccess::BeginBuild(engine);
    auto& object = engine.CreateObject("duplicate");
    object.AddComponent<SelfRemover>();
    object.AddComponent<Recorder>(journal, "later");
    engine::EngineAccess::EndBuild(engine);
    engine.RunFrame();
    EXPECT_TRUE(journal.empty())
        << "no Awake, no Start, no OnDestroy for a component that never woke";
}

}  // namespace
}  // namespace engine
