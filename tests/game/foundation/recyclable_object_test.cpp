/*
 * Checks the life of an object that is recycled instead of destroyed. Spawning makes it live and
 * may start a lifetime timer; recycling stops its routines, calls the hook, marks it as in the
 * pool and then deactivates it. A probe component notes what it sees in the hook and when
 * disabled, so the order can be checked as well as the result. The timer is itself an engine
 * routine, so the routine count shows whether one is running. The last test covers pools that hand
 * out nothing.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "foundation/pooling.h"
#include "foundation/recyclable_object.h"

namespace WLExtension {
namespace {

// Records what the recycle hook sees.
class Probe : public RecyclableObject {
public:
    int recycledCount = 0;
    // Starts as true, so the false that a test expects can only have been written by the hook.
    bool inPoolDuringHook = true;
    std::size_t routinesDuringHook = 0;
    bool recycleAgainInHook = false;
    /// What a recycle does, in order, from the hook's and the object's point of view.
    std::vector<std::string> journal;

    /// A routine of the derived object, unrelated to the lifetime.
    void StartBlinking(std::shared_ptr<int> counter) {
        // The counter is a parameter and not a capture, because a coroutine keeps its parameters
        // in its own frame, while captures would be lost with the temporary lambda. Once the
        // caller has moved its pointer in, the routine holds the only reference, so a weak pointer
        // expires exactly when the routine is destroyed.
        StartRoutine([](std::shared_ptr<int> held) -> engine::Routine {
            for (;;) {
                ++*held;
                co_await engine::NextFrame{};
            }
        }(std::move(counter)));
    }

protected:
    void OnRecycled() override {
        ++recycledCount;
        inPoolDuringHook = IsInPool();
        journal.push_back(std::string("hook") + (GetGameObject().ActiveSelf() ? " active" : ""));
        routinesDuringHook = GetEngine().Routines().Count();
        // IsInPool() is still false here, so the pool mark alone cannot stop this inner call from
        // running the hook again without end.
        if (recycleAgainInHook) Recycle();
    }
    void OnDisable() override { journal.push_back(IsInPool() ? "disabled in pool" : "disabled"); }
};

struct RecyclableObjectTest : ::testing::Test {
    engine::Engine engine;  // 60 frames per second
    engine::GameObject& object = engine.CreateObject("Bullet");
    // Members are initialised in the order they are declared, so the engine exists before the
    // object, and the object before its probe.
    Probe* probe = object.AddComponent<Probe>();

    // Sets the fields only; a timer starts no earlier than the next OnSpawn.
    void MakeAuto(float seconds, bool unscaled) {
        probe->isAutoRecycle = true;
        probe->timeAutoRecycle = seconds;
        probe->unscaledTime = unscaled;
    }
    bool Recycled() const { return probe->IsInPool() && !object.ActiveSelf(); }
};

TEST_F(RecyclableObjectTest, AFreshInstanceIsLiveAndHasNoTimerUntilSpawned) {
    MakeAuto(0.1f, false);
    // 30 frames are 0.5 s, five times the lifetime set above, so a timer started without a spawn
    // would have ended by now.
    engine.RunFrames(30);
    EXPECT_FALSE(probe->IsInPool());
    EXPECT_TRUE(object.ActiveSelf());
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(RecyclableObjectTest, RecycleStopsRoutinesRunsTheHookOnceAndDeactivates) {
    auto counter = std::make_shared<int>(0);
    std::weak_ptr<int> watch = counter;
    probe->StartBlinking(std::move(counter));
    engine.RunFrames(2);

    probe->Recycle();
    EXPECT_EQ(probe->recycledCount, 1);
    EXPECT_FALSE(probe->inPoolDuringHook) << "the hook runs before the object is marked recycled";
    EXPECT_EQ(probe->routinesDuringHook, 0u) << "every routine stops before the hook";
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(Recycled());
    EXPECT_TRUE(probe->IsAlive()) << "recycling never destroys";

    probe->Recycle();
    EXPECT_EQ(probe->recycledCount, 1);
}

// Whatever reacts to the deactivation already sees the object in the pool.
TEST_F(RecyclableObjectTest, RecycleRunsTheHookThenMarksThePoolThenDeactivates) {
    probe->Recycle();
    EXPECT_EQ(probe->journal, (std::vector<std::string>{"hook active", "disabled in pool"}));
}

TEST_F(RecyclableObjectTest, AHookThatRecyclesAgainRunsOnlyOnce) {
    probe->recycleAgainInHook = true;
    probe->Recycle();
    EXPECT_EQ(probe->recycledCount, 1);
    EXPECT_TRUE(Recycled());
}

TEST_F(RecyclableObjectTest, SpawnBringsARecycledObjectBackToLife) {
    probe->Recycle();
    probe->OnSpawn();
    EXPECT_FALSE(probe->IsInPool());
    EXPECT_TRUE(object.ActiveSelf());
    engine.RunFrames(120);
    EXPECT_FALSE(probe->IsInPool()) << "without isAutoRecycle it stays live";
}

// Lifetime of 0.5 s on either clock: live at 25 frames, recycled by 35.
TEST_F(RecyclableObjectTest, EndsAfterItsLifetimeOnEitherClock) {
    for (const bool unscaled : {false, true}) {
        SCOPED_TRACE(unscaled ? "unscaled" : "scaled");
        MakeAuto(0.5f, unscaled);
        // The second pass spawns the object that the first one recycled, which is why the hook has
        // run twice by the end.
        probe->OnSpawn();
        engine.RunFrames(25);
        EXPECT_FALSE(probe->IsInPool());
        engine.RunFrames(10);
        EXPECT_TRUE(Recycled());
        EXPECT_EQ(engine.Routines().Count(), 0u);
    }
    EXPECT_EQ(probe->recycledCount, 2);
}

TEST_F(RecyclableObjectTest, SpawningAgainRestartsTheFullLifetime) {
    for (const bool unscaled : {false, true}) {
        SCOPED_TRACE(unscaled ? "unscaled" : "scaled");
        MakeAuto(0.5f, unscaled);
        probe->OnSpawn();
        engine.RunFrames(20);
        probe->OnSpawn();
        // 45 frames are 0.75 s, past the 0.5 s of the first timer, so the object can only be live
        // if the second spawn replaced that timer.
        engine.RunFrames(25);  // 45 frames since the first spawn, 25 since the second
        EXPECT_FALSE(probe->IsInPool());
        EXPECT_EQ(engine.Routines().Count(), 1u) << "the earlier timer was stopped";
        engine.RunFrames(10);
        EXPECT_TRUE(Recycled());
    }
}

TEST_F(RecyclableObjectTest, ZeroLifetimeEndsInsideSpawnOnRealTimeAndNextFrameOnGameTime) {
    for (const float seconds : {0.f, -1.f}) {
        MakeAuto(seconds, true);
        // On real time a lifetime of zero or less is over before OnSpawn returns, so a caller may
        // get back an object that is already inactive and in the pool.
        probe->OnSpawn();
        EXPECT_TRUE(Recycled()) << seconds;
        EXPECT_EQ(engine.Routines().Count(), 0u);
    }
    EXPECT_EQ(probe->recycledCount, 2);

    MakeAuto(0.f, false);
    probe->OnSpawn();
    EXPECT_FALSE(probe->IsInPool());
    // On game time even a zero lifetime waits for a frame, so the object is live between the spawn
    // and that frame.
    engine.RunFrame();
    EXPECT_TRUE(Recycled());
    EXPECT_EQ(probe->recycledCount, 3);
}

TEST_F(RecyclableObjectTest, OnlyTheUnscaledTimerRunsWhileTheGameIsPaused) {
    auto& scaledObject = engine.CreateObject("Scaled");
    auto* scaled = scaledObject.AddComponent<Probe>();
    scaled->isAutoRecycle = true;
    scaled->timeAutoRecycle = 0.5f;
    MakeAuto(0.5f, true);
    engine.SetTimeScale(0.f);
    probe->OnSpawn();
    scaled->OnSpawn();

    // 120 frames are 2 s of real time, four times the lifetime, while game time stands still.
    engine.RunFrames(120);
    EXPECT_TRUE(Recycled());
    EXPECT_FALSE(scaled->IsInPool());

    engine.SetTimeScale(1.f);
    // The scaled timer has its full 0.5 s left after the pause; 35 frames are about 0.58 s.
    engine.RunFrames(35);
    EXPECT_TRUE(scaled->IsInPool());
}

TEST_F(RecyclableObjectTest, SpawningStopsTheObjectsOtherRoutinesOnlyWithAutoRecycle) {
    auto counter = std::make_shared<int>(0);
    std::weak_ptr<int> watch = counter;
    probe->StartBlinking(std::move(counter));
    probe->OnSpawn();
    EXPECT_FALSE(watch.expired());
    MakeAuto(1.f, false);
    // Clearing the earlier timer stops every routine of the object, so routines meant to last
    // through a timed life have to start after OnSpawn.
    probe->OnSpawn();
    EXPECT_TRUE(watch.expired());
}

TEST(PoolingTest, PoolsHandOutNothing) {
    engine::Engine engine;
    auto& object = engine.CreateObject("Pools");
    auto* pools = object.AddComponent<PoolObjects>();
    auto* prefab = object.AddComponent<Probe>();
    EXPECT_EQ(pools->Spawn(prefab), nullptr);
    EXPECT_EQ(pools->Spawn(prefab, &object.GetTransform()), nullptr);
    EXPECT_EQ(pools->Spawn(prefab, glm::vec3(1.f), glm::quat(1.f, 0.f, 0.f, 0.f)), nullptr);
    EXPECT_EQ(PoolObjects::Ins(), nullptr);

    Pooling<Probe> list;
    int created = 0;
    const auto id = list.OnObjectCreationCallBack.Add([&](Probe*) { ++created; });
    // Asks for three objects, yet none is made: the creation callback stays silent, and Collect
    // has nothing to give.
    list.Initialize(3, &object, &object.GetTransform());
    EXPECT_EQ(list.Collect(), nullptr);
    EXPECT_TRUE(list.GetAllWithState(true).empty());
    EXPECT_EQ(created, 0);
    list.OnObjectCreationCallBack.Remove(id);
    EXPECT_EQ(list.OnObjectCreationCallBack.ListenerCount(), 0u);
}

}  // namespace
}  // namespace WLExtension
