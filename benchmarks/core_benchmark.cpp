// Per-frame costs of the engine core: the frame loop per component, a running routine, and
// reading and writing transforms the way colliders, agents and renderers do every frame.
#include <benchmark/benchmark.h>

#include "engine/engine.h"

namespace {

class Ticker : public engine::Component {
public:
    Ticker() { UseFrameHooks(engine::FrameHooks::Update); }
    int ticks = 0;
    void Update() override { ++ticks; }
};

class Idle : public engine::Component {};

// One frame over N objects that each have one updating component.
void BM_FrameWithUpdatingComponents(benchmark::State& state) {
    engine::Engine engine;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) engine.CreateObject("ticker").AddComponent<Ticker>();
    engine.RunFrame();
    for (auto _ : state) engine.RunFrame();
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_component"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithUpdatingComponents)->Arg(100)->Arg(1000)->Arg(10000);

// Components without per-frame hooks should cost nothing after their first frame.
void BM_FrameWithIdleComponents(benchmark::State& state) {
    engine::Engine engine;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) engine.CreateObject("idle").AddComponent<Idle>();
    engine.RunFrame();
    for (auto _ : state) engine.RunFrame();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithIdleComponents)->Arg(1000)->Arg(10000);

engine::Routine EveryFrame() {
    for (;;) co_await engine::NextFrame{};
}

engine::Routine WaitingLong() {
    co_await engine::WaitForSeconds{1e9f};
}

// One frame with N routines resuming every frame, or N routines waiting on a timer.
void BM_FrameWithRoutines(benchmark::State& state) {
    engine::Engine engine;
    auto& host = engine.CreateObject("host");
    auto* idle = host.AddComponent<Idle>();
    const auto count = static_cast<int>(state.range(0));
    const bool resuming = state.range(1) != 0;
    for (int i = 0; i < count; ++i) idle->StartRoutine(resuming ? EveryFrame() : WaitingLong());
    engine.RunFrame();
    for (auto _ : state) engine.RunFrame();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithRoutines)->Args({1000, 1})->Args({1000, 0});

// A chain of `depth` objects, each offset, turned and scaled from its parent; returns the leaf.
engine::Transform& MakeChain(engine::Engine& engine, int depth) {
    engine::Transform* parent = nullptr;
    for (int level = 0; level < depth; ++level) {
        auto& t = engine.CreateObject("link", parent).GetTransform();
        t.SetLocalPosition({1, 0.5f, 0});
        t.SetLocalEulerAngles({0, 15, 5});
        t.SetLocalScale({1.1f, 1.f, 0.9f});
        parent = &t;
    }
    return *parent;
}

// World position of an object at the given depth (1 is a root) whose chain is unchanged.
void BM_TransformWorldPositionRead(benchmark::State& state) {
    engine::Engine engine;
    const auto& leaf = MakeChain(engine, static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(leaf.Position());
}
BENCHMARK(BM_TransformWorldPositionRead)->Arg(1)->Arg(4)->Arg(8);

// Placing an object at the given depth in world space (a physics body writing back its pose).
void BM_TransformSetPosition(benchmark::State& state) {
    engine::Engine engine;
    auto& leaf = MakeChain(engine, static_cast<int>(state.range(0)));
    float x = 0;
    for (auto _ : state) {
        x += 0.001f;
        leaf.SetPosition({x, 2, 3});
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TransformSetPosition)->Arg(1)->Arg(4)->Arg(8);

// Moving the root of a chain, then reading the leaf's world matrix (a renderer after a move).
void BM_TransformMoveRootReadLeaf(benchmark::State& state) {
    engine::Engine engine;
    auto& leaf = MakeChain(engine, static_cast<int>(state.range(0)));
    auto& root = leaf.Root();
    float x = 0;
    for (auto _ : state) {
        x += 0.001f;
        root.SetLocalPosition({x, 0, 0});
        benchmark::DoNotOptimize(leaf.LocalToWorldMatrix());
    }
}
BENCHMARK(BM_TransformMoveRootReadLeaf)->Arg(1)->Arg(4)->Arg(8);

}  // namespace

BENCHMARK_MAIN();
