// Per-frame costs of the engine core: the frame loop per component, and a running routine.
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

}  // namespace

BENCHMARK_MAIN();
