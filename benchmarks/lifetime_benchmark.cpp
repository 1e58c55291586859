// Lifetime and lookup costs of the engine core: destroying many objects in one frame,
// find-by-type among unrelated objects, and allocations in a frame whose components raise
// events with listeners that capture references.
//
// This binary replaces the global operator new to count allocations; see `AllocationCount`.
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

#include "allocation_counting.h"
#include "engine/engine.h"
#include "engine/event.h"

namespace {

long long AllocationCount() {
    return parkour::test::OperatorNewCount();
}

class Plain : public engine::Component {};
class Target : public engine::Component {};
class Unrelated : public engine::Component {};
class OtherUnrelated : public engine::Component {};

// 10,000 roots (each with a component) destroyed in one frame, among 1,000 that stay.
void BM_DestroyRootsInOneFrame(benchmark::State& state) {
    engine::Engine engine;
    for (int i = 0; i < 1000; ++i) engine.CreateObject("stays").AddComponent<Plain>();
    const auto count = static_cast<int>(state.range(0));
    std::vector<engine::GameObject*> doomed;
    doomed.reserve(static_cast<std::size_t>(count));
    for (auto _ : state) {
        state.PauseTiming();
        doomed.clear();
        for (int i = 0; i < count; ++i) {
            engine::GameObject& object = engine.CreateObject("doomed");
            object.AddComponent<Plain>();
            doomed.push_back(&object);
        }
        engine.RunFrame();
        state.ResumeTiming();
        for (engine::GameObject* object : doomed) engine.Destroy(object);
        engine.RunFrame();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DestroyRootsInOneFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One wanted component among N unrelated objects, added last (the worst case of a walk over
// the scenes). Flat in N means unrelated objects cost nothing.
void BM_FindObjectOfTypeAmongUnrelated(benchmark::State& state) {
    engine::Engine engine;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        engine::GameObject& object = engine.CreateObject("unrelated");
        object.AddComponent<Unrelated>();
        if (i % 2) object.AddComponent<OtherUnrelated>();
    }
    engine.CreateObject("target").AddComponent<Target>();
    for (auto _ : state) benchmark::DoNotOptimize(engine.FindObjectOfType<Target>());
}
BENCHMARK(BM_FindObjectOfTypeAmongUnrelated)->Arg(100)->Arg(1000)->Arg(10000);

// Every one of 8 wanted components among N unrelated objects, into a reused buffer.
void BM_FindObjectsOfTypeIntoBuffer(benchmark::State& state) {
    engine::Engine engine;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) engine.CreateObject("unrelated").AddComponent<Unrelated>();
    for (int i = 0; i < 8; ++i) engine.CreateObject("target").AddComponent<Target>();
    std::vector<Target*> found;
    engine.FindObjectsOfType(found);
    const long long before = AllocationCount();
    for (auto _ : state) {
        engine.FindObjectsOfType(found);
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["allocations"] = static_cast<double>(AllocationCount() - before);
}
BENCHMARK(BM_FindObjectsOfTypeIntoBuffer)->Arg(100)->Arg(10000);

// GetComponents of one object with 8 components into a reused buffer.
void BM_GetComponentsIntoBuffer(benchmark::State& state) {
    engine::Engine engine;
    engine::GameObject& object = engine.CreateObject("host");
    for (int i = 0; i < 4; ++i) {
        object.AddComponent<Target>();
        object.AddComponent<Unrelated>();
    }
    std::vector<Target*> found;
    object.GetComponents(found);
    const long long before = AllocationCount();
    for (auto _ : state) {
        object.GetComponents(found);
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["allocations"] = static_cast<double>(AllocationCount() - before);
}
BENCHMARK(BM_GetComponentsIntoBuffer);

// Raises an event every frame; its listeners capture several references, more than a
// std::function holds without allocating.
class Announcer : public engine::Component {
public:
    Announcer() { UseFrameHooks(engine::FrameHooks::Update | engine::FrameHooks::LateUpdate); }
    engine::Event<int> onTick;
    void Update() override { onTick.Invoke(++frames_); }
    void LateUpdate() override {
        benchmark::DoNotOptimize(GetEngine().FindObjectOfType<Announcer>());
    }

private:
    int frames_ = 0;
};

class Listener : public engine::Component {
public:
    Listener() { UseFrameHooks(engine::FrameHooks::FixedUpdate); }
    int total = 0;
    float fixed = 0;
    void FixedUpdate() override { fixed += GetTime().deltaTime; }
};

// A core frame: 1,000 announcers, each heard by two owner-bound listeners capturing three
// references. The frame must allocate nothing.
void BM_FrameAllocationsWithCapturingListeners(benchmark::State& state) {
    engine::Engine engine;
    int sum = 0;
    int last = 0;
    long long calls = 0;
    for (int i = 0; i < 1000; ++i) {
        engine::GameObject& object = engine.CreateObject("announcer");
        auto* announcer = object.AddComponent<Announcer>();
        auto* listener = engine.CreateObject("listener").AddComponent<Listener>();
        announcer->onTick.Add(*listener, [&sum, &last, &calls, listener](int frame) {
            sum += frame;
            last = frame;
            ++calls;
            listener->total += frame;
        });
        announcer->onTick.Add(object, [&sum, &last, &calls](int frame) {
            sum -= frame;
            last = frame;
            ++calls;
        });
    }
    engine.RunFrames(3);  // start hooks and first-frame work
    const long long before = AllocationCount();
    for (auto _ : state) engine.RunFrame();
    const double perFrame =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
    state.counters["allocations_per_frame"] = perFrame;
    benchmark::DoNotOptimize(sum + last + calls);
    if (perFrame > 0) state.SkipWithError("the core frame allocated");
}
BENCHMARK(BM_FrameAllocationsWithCapturingListeners);

}  // namespace

BENCHMARK_MAIN();
