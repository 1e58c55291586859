#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

using Journal = std::vector<std::string>;

/// Writes "<object> enter|exit <other>" for each report it receives.
class Recorder : public Component, public TriggerReceiver {
public:
    explicit Recorder(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
    void OnTriggerEnter(Collider& other) override {
        journal_->push_back(Name() + " enter " + other.Name());
        lastEnterPosition = other.GetTransform().Position();
        // Runs after the line is written, so whatever the hook causes is journalled after this
        // enter.
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(Collider& other) override {
        journal_->push_back(Name() + " exit " + other.Name());
        lastExitPosition = other.GetTransform().Position();
    }
    std::function<void(Collider&)> onEnter;
    glm::vec3 lastEnterPosition{0.f};
    glm::vec3 lastExitPosition{0.f};

private:
    std::shared_ptr<Journal> journal_;
};

struct TriggersTest : PhysicsTest {
    // Shared with the recorders, which may still report while the engine tears down.
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();

    // The recorder sits on the collider's object, so it also hears for other colliders there, and
    // journal lines carry object names rather than collider names.
    Recorder& Listen(Collider& collider) {
        return *collider.GetGameObject().AddComponent<Recorder>(journal);
    }
    /// Runs frames until a fixed step has run.
    void Step() {
        // A frame can pass without a fixed step, since frames last 1/60 s and steps have their own
        // length. Time must be running: at a time scale of 0 no step comes and the loop does not
        // end.
        const double fixedTime = engine.GetTime().fixedTime;
        while (engine.GetTime().fixedTime == fixedTime) engine.RunFrame();
    }
    Journal Take() {
        Journal taken = *journal;
        journal->clear();
        return taken;
    }
};

TEST_F(TriggersTest, ABulletThroughAVolumeEntersAndExitsOnceEachOnBothSides) {
    BoxCollider& volume = AddBox("volume", {0, 0, 0}, {2, 2, 2}, 0, true);
    SphereCollider& bullet = AddSphere("bullet", {-3, 0, 0}, 0.25f);
    bullet.GetGameObject().AddComponent<Rigidbody>()->velocity = {5, 0, 0};
    Recorder& volumeEars = Listen(volume);
    Listen(bullet);

    engine.RunFrames(120);  // two seconds: from x = -3 to x = 7
    EXPECT_EQ(Take(), (Journal{"volume enter bullet", "bullet enter volume", "volume exit bullet",
                               "bullet exit volume"}));
    // Reported at the first step of overlap (a step moves it 0.1 m), not later.
    const float enteredBy = volumeEars.lastEnterPosition.x + 0.25f - (-1.f);
    EXPECT_GT(enteredBy, 0.f);
    EXPECT_LE(enteredBy, 0.1f + 1e-4f);
    const float leftBy = volumeEars.lastExitPosition.x - 0.25f - 1.f;
    // Zero is allowed here but not on entry, because mere touching does not count as overlap.
    EXPECT_GE(leftBy, 0.f);
    EXPECT_LE(leftBy, 0.1f + 1e-4f);
    EXPECT_EQ(world.OverlappingTriggerPairCount(), 0);
}

TEST_F(TriggersTest, ExitIsReportedOnceToEachSideWhenEitherLeavesTheWorld) {
    struct Case {
        const char* how;
        std::function<void(Collider& trigger, Collider& other, Engine&)> leave;
    };
    const Case cases[] = {
        {"trigger disabled", [](Collider& t, Collider&, Engine&) { t.SetEnabled(false); }},
        {"other disabled", [](Collider&, Collider& o, Engine&) { o.SetEnabled(false); }},
        {"other deactivated",
         [](Collider&, Collider& o, Engine&) { o.GetGameObject().SetActive(false); }},
        {"trigger destroyed",
         [](Collider& t, Collider&, Engine& e) { e.Destroy(&t.GetGameObject()); }},
        {"other's collider destroyed", [](Collider&, Collider& o, Engine& e) { e.Destroy(&o); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        SphereCollider& trigger = AddSphere("trigger", {0, 0, 0}, 1.f, 0, true);
        BoxCollider& other = AddBox("other", {0, 0.5f, 0}, {1, 1, 1});
        Listen(trigger);
        Listen(other);
        Step();
        EXPECT_EQ(Take(), (Journal{"trigger enter other", "other enter trigger"}));
        Step();
        EXPECT_TRUE(journal->empty()) << "staying inside reports nothing";

        // A case may destroy either side, leaving the plain references dangling; these can be
        // tested for that. The objects are tracked apart from the colliders because one case
        // destroys a collider and leaves its object.
        const Ref<Collider> triggerRef(&trigger);
        const Ref<GameObject> triggerObject(&trigger.GetGameObject());
        const Ref<Collider> otherRef(&other);
        const Ref<GameObject> otherObject(&other.GetGameObject());
        c.leave(trigger, other, engine);
        engine.RunFrame();  // destruction takes effect at the end of the frame
        EXPECT_EQ(Take(), (Journal{"trigger exit other", "other exit trigger"}));
        Step();
        Step();
        EXPECT_TRUE(journal->empty());
        EXPECT_EQ(world.OverlappingTriggerPairCount(), 0);

        // Back in the world, they meet again.
        if (triggerRef && otherRef) {
            // Both are switched back on, whichever one this case turned off; cases that destroyed
            // a collider do not get here.
            triggerRef->SetEnabled(true);
            otherRef->SetEnabled(true);
            otherObject->SetActive(true);
            Step();
            EXPECT_EQ(Take(), (Journal{"trigger enter other", "other enter trigger"}));
        }
        engine.Destroy(triggerObject.Get());
        engine.Destroy(otherObject.Get());
        engine.RunFrame();
        // Destroying a pair that still overlaps reports exits too, which must not leak into the
        // next case.
        journal->clear();
    }
}

// The first sphere's centre is 0.3 off the corner on each axis, about 0.52 away, so a radius of
// 0.5 falls short even though the bounds overlap from 0.8 to 1.
TEST_F(TriggersTest, OnlyPenetrationCountsAndLayersThatDoNotCollideNeverMeet) {
    BoxCollider& volume = AddBox("volume", {0, 0, 0}, {2, 2, 2}, 1, true);
    Listen(volume);
    // Boxes overlap, shapes do not: a sphere just off the volume's corner.
    Listen(AddSphere("off the corner", {1.3f, 1.3f, 1.3f}, 0.5f));
    SphereCollider& ghost = AddSphere("ghost", {0, 0, 0}, 0.5f, 4);
    Listen(ghost);
    world.SetLayerCollision(1, 4, false);
    Step();
    EXPECT_TRUE(journal->empty());

    world.SetLayerCollision(1, 4, true);
    Step();
    EXPECT_EQ(Take(), (Journal{"volume enter ghost", "ghost enter volume"}));
    // The layers are given in the other order, and the pair still parts: the setting holds both
    // ways.
    world.SetLayerCollision(4, 1, false);
    Step();
    EXPECT_EQ(Take(), (Journal{"volume exit ghost", "ghost exit volume"}));
    // Its object moving to a layer the volume meets brings it back.
    ghost.GetGameObject().SetLayer(2);
    Step();
    EXPECT_EQ(Take(), (Journal{"volume enter ghost", "ghost enter volume"}));
}

TEST_F(TriggersTest, AReceiverThatRemovesTheOtherGetsTheExitAfterBothEnters) {
    const std::function<void(Collider&)> removals[] = {
        [](Collider& other) { other.SetEnabled(false); },
        [](Collider& other) { other.GetEngine().Destroy(&other.GetGameObject()); },
    };
    for (const auto& remove : removals) {
        BoxCollider& volume = AddBox("volume", {0, 0, 0}, {2, 2, 2}, 0, true);
        SphereCollider& visitor = AddSphere("visitor", {0, 0, 0}, 0.5f);
        // The volume is the trigger and hears first, so the removal happens before the visitor has
        // had its enter; that enter must still come, and both exits after it.
        Listen(volume).onEnter = remove;
        Listen(visitor);
        Step();
        engine.RunFrame();  // a destruction lands at the end of a frame
        EXPECT_EQ(Take(), (Journal{"volume enter visitor", "visitor enter volume",
                                   "volume exit visitor", "visitor exit volume"}));
        Step();
        EXPECT_TRUE(journal->empty());
        engine.ForEachRoot([&](GameObject& root) { engine.Destroy(&root); });
        engine.RunFrame();
        journal->clear();
    }
}

// The spheres are 1 apart with radii of 1, so they overlap; b also reaches x = 0 and so cuts into
// a's box, which extends to 0.25.
TEST_F(TriggersTest, PairsReportOnceAndAnObjectsOwnCollidersIgnoreEachOther) {
    SphereCollider& a = AddSphere("a", {0, 0, 0}, 1.f, 0, true);
    SphereCollider& b = AddSphere("b", {1, 0, 0}, 1.f, 0, true);
    Listen(a);
    Listen(b);
    // A solid box on a's own object, inside a's volume.
    a.GetGameObject().AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    Step();
    // b meets a's sphere (the older trigger hears first) and a's box (b, the trigger, first);
    // a's own two colliders never meet.
    EXPECT_EQ(Take(), (Journal{"a enter b", "b enter a", "b enter a", "a enter b"}));
    EXPECT_EQ(world.OverlappingTriggerPairCount(), 2);
}

TEST_F(TriggersTest, TriggerFlagCanChangeInTheWorld) {
    BoxCollider& block = AddBox("block", {0, 0, 0}, {2, 2, 2});
    Listen(block);
    Listen(AddSphere("ball", {0, 0, 0}, 0.5f));
    Step();
    EXPECT_TRUE(journal->empty()) << "two solid colliders report no trigger";
    block.SetIsTrigger(true);
    Step();
    EXPECT_EQ(Take(), (Journal{"block enter ball", "ball enter block"}));
    block.SetIsTrigger(false);
    // No step is taken here: clearing the flag sends the exits from within the call.
    EXPECT_EQ(Take(), (Journal{"block exit ball", "ball exit block"}));
}

// A collider switched off keeps its object for when it is switched on again: what changed
// while it was off (its size, its trigger flag, its layer, its place) counts when it is back.
TEST_F(TriggersTest, AColliderSwitchedOffComesBackAsItIsNow) {
    constexpr int kApart = 3;
    world.SetLayerCollision(0, kApart, false);
    struct Case {
        const char* change;
        std::function<void(BoxCollider& box)> whileOff;
        Journal expected;
    };
    const Journal meets{"volume enter box", "box enter volume"};
    const Case cases[] = {
        {"grown into the volume",
         [](BoxCollider& box) {
             box.SetSize({4, 1, 1});
         },
         meets},
        {"moved into the volume",
         [](BoxCollider& box) {
             box.GetTransform().SetPosition({0, 0, 0});
         },
         meets},
        {"on a layer the volume's does not meet",
         [](BoxCollider& box) {
             box.GetTransform().SetPosition({0, 0, 0});
             box.GetGameObject().SetLayer(kApart);
         },
         {}},
        {"made a trigger itself",
         [](BoxCollider& box) {
             box.GetTransform().SetPosition({0, 0, 0});
             box.SetIsTrigger(true);
         },
         meets},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        SphereCollider& volume = AddSphere("volume", {0, 0, 0}, 1.f, 0, true);
        BoxCollider& box = AddBox("box", {2.5f, 0, 0}, {1, 1, 1});
        Listen(volume);
        Listen(box);
        Step();
        EXPECT_TRUE(journal->empty()) << "apart at first";
        box.SetEnabled(false);
        Step();
        c.whileOff(box);
        Step();
        EXPECT_TRUE(journal->empty()) << "nothing meets a collider that is off";
        EXPECT_FALSE(world.CheckSphere({0, 0, 0}, 0.9f, kAllLayers, TriggerQuery::Ignore));
        box.SetEnabled(true);
        Step();
        EXPECT_EQ(Take(), c.expected);
        EXPECT_EQ(world.ColliderCount(), 2);
        engine.Destroy(&volume.GetGameObject());
        engine.Destroy(&box.GetGameObject());
        engine.RunFrame();
        journal->clear();
    }
    // Left switched off when the engine goes: the world and the collider part cleanly.
    AddBox("left off", {0, 0, 0}, {1, 1, 1}).SetEnabled(false);
}

TEST_F(TriggersTest, CharacterControllersMovedIntoAVolumeAreReported) {
    BoxCollider& volume = AddBox("volume", {0, 1, 5}, {2, 2, 2}, 0, true);
    Listen(volume);
    GameObject& player = Place("player", {0, 0, 0});
    auto* controller = player.AddComponent<CharacterController>();
    controller->SetCenter({0, 1, 0});
    Listen(*controller);
    Step();
    EXPECT_TRUE(journal->empty());
    // The controller's centre sits 1 above its object, so the move brings it to (0, 1, 5), the
    // middle of the volume.
    controller->Move({0, 0, 5});
    ExpectNear(player.GetTransform().Position(), {0, 0, 5});  // triggers do not block moves
    Step();
    EXPECT_EQ(Take(), (Journal{"volume enter player", "player enter volume"}));
    controller->SetEnabled(false);
    EXPECT_EQ(Take(), (Journal{"volume exit player", "player exit volume"}));
}

TEST_F(TriggersTest, RigidbodiesMoveByTheirVelocityEachFixedStep) {
    engine.SetFixedDeltaTime(0.05f);
    GameObject& shot = Place("shot", {1, 2, 3});
    auto* body = shot.AddComponent<Rigidbody>();
    body->velocity = {2, 0, -4};
    engine.RunFrame();  // 1/60 s: no fixed step yet
    ExpectNear(shot.GetTransform().Position(), {1, 2, 3});
    engine.RunFrames(59);  // one second in all: 20 steps of 0.05 s
    EXPECT_NEAR(engine.GetTime().fixedTime, 1.0, 1e-6);
    // One second at (2, 0, -4) from (1, 2, 3) gives (3, 2, -1).
    ExpectNear(shot.GetTransform().Position(), {3, 2, -1});

    body->SetEnabled(false);
    engine.RunFrames(30);
    ExpectNear(shot.GetTransform().Position(), {3, 2, -1});
    // Enabled again so that the stopped time alone can be what holds the body still.
    body->SetEnabled(true);
    engine.SetTimeScale(0);
    engine.RunFrames(30);
    ExpectNear(shot.GetTransform().Position(), {3, 2, -1});  // paused time, no steps
}

// A heap of solid boxes in one place, a trigger round it and a bullet flying through: only
// the pairs with the trigger are kept, however many boxes overlap each other, while reports
// and queries still see every box.
TEST(OverlappingColliders, OnlyPairsWithATriggerAreCachedWhateverTheHeap) {
    for (const int heap : {1, 40, 150}) {
        SCOPED_TRACE(std::to_string(heap) + " boxes");
        Engine engine;
        PhysicsWorld& world = engine.AddSubsystem<PhysicsWorld>();
        for (int i = 0; i < heap; ++i) {
            GameObject& box = engine.CreateObject("box");
            box.GetTransform().SetPosition({0.002f * static_cast<float>(i), 0, 0});
            box.AddComponent<BoxCollider>();
        }
        GameObject& volume = engine.CreateObject("volume");
        auto* trigger = volume.AddComponent<BoxCollider>();
        trigger->SetSize({3, 3, 3});
        trigger->SetIsTrigger(true);
        GameObject& bullet = engine.CreateObject("bullet");
        bullet.GetTransform().SetPosition({-0.2f, 0, 0});
        bullet.AddComponent<SphereCollider>()->SetRadius(0.25f);
        bullet.AddComponent<Rigidbody>()->velocity = {0.1f, 0, 0};
        engine.RunFrames(3);

        EXPECT_EQ(world.CachedPairCount(), heap + 1) << "the trigger with each box and the bullet";
        EXPECT_EQ(world.OverlappingTriggerPairCount(), heap + 1);
        EXPECT_EQ(world.OverlapSphere({0, 0, 0}, 0.1f, kAllLayers, TriggerQuery::Ignore).size(),
                  static_cast<std::size_t>(heap + 1));
        const auto hit =
            world.Raycast({0, 5, 0}, {0, -1, 0}, 10.f, kAllLayers, TriggerQuery::Ignore);
        ASSERT_TRUE(hit.has_value());
        EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    }
}

}  // namespace
}  // namespace engine::physics_test
