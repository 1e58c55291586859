// Per-frame costs of routines and delayed calls while they wait, and of stopping one
// component's routines among many.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/engine.h"
#include "engine/engine_access.h"

namespace {

constexpr float kFarAway = 1e9f;  // seconds: never falls due while measuring

class Idle : public engine::Component {};

class Caller : public engine::Component {
public:
    Caller() {
        ExposeMethod("Ring", [] {});
    }
};

engine::Routine WaitingLong() {
    co_await engine::WaitForSeconds{kFarAway};
}

// N components of one object each, none with a per-frame hook.
std::vector<engine::Component*> MakeIdle(engine::Engine& engine, int count) {
    std::vector<engine::Component*> components;
    for (int i = 0; i < count; ++i)
        components.push_back(engine.CreateObject("idle").AddComponent<Idle>());
    return components;
}

// The frame loop itself: the figure the ones below are compared with.
void BM_EmptyFrame(benchmark::State& state) {
    engine::Engine engine;
    MakeIdle(engine, 1);
    engine.RunFrame();
    for (auto _ : state) engine.RunFrame();
}
BENCHMARK(BM_EmptyFrame);

// A whole frame while N delayed calls are pending on 100 components, none of them due.
void BM_FrameWithPendingDelayedCalls(benchmark::State& state) {
    engine::Engine engine;
    std::vector<Caller*> callers;
    for (int i = 0; i < 100; ++i)
        callers.push_back(engine.CreateObject("caller").AddComponent<Caller>());
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
        callers[i % callers.size()]->Invoke("Ring", kFarAway + static_cast<float>(i));
    engine.RunFrame();
    for (auto _ : state) engine.RunFrame();
    state.counters["pending"] = count;
}
BENCHMARK(BM_FrameWithPendingDelayedCalls)->Arg(0)->Arg(1000)->Arg(10000);

// The delayed-call pass alone with N calls pending: what a frame spends on them.
void BM_DelayedCallPassWithPendingCalls(benchmark::State& state) {
    engine::Engine engine;
    auto* caller = engine.CreateObject("caller").AddComponent<Caller>();
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) caller->Invoke("Ring", kFarAway + static_cast<float>(i));
    engine.RunFrame();
    for (auto _ : state) engine::EngineAccess::Invokes(engine).Advance();
    state.counters["pending"] = count;
}
BENCHMARK(BM_DelayedCallPassWithPendingCalls)->Arg(1000)->Arg(10000);

// The delayed-call pass making N calls that fall due in it, all on one component (a frame
// that fires a burst); scheduling them is untimed. Per call the cost stays flat in N.
void BM_DelayedCallPassWithDueCallsOnOneComponent(benchmark::State& state) {
    engine::Engine engine;
    auto* caller = engine.CreateObject("caller").AddComponent<Caller>();
    const auto count = static_cast<int>(state.range(0));
    engine.RunFrame();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < count; ++i) caller->Invoke("Ring", 0.f);
        state.ResumeTiming();
        engine::EngineAccess::Invokes(engine).Advance();
    }
    state.counters["ns_per_call"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DelayedCallPassWithDueCallsOnOneComponent)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(160000)
    ->Unit(benchmark::kMillisecond);

// A whole frame while N routines wait on timers, spread over 100 components.
void BM_FrameWithTimerWaits(benchmark::State& state) {
    engine::Engine engine;
    const auto owners = MakeIdle(engine, 100);
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) owners[i % owners.size()]->StartRoutine(WaitingLong());
    engine.RunFrame();
    for (auto _ : state) engine.RunFrame();
    state.counters["waiting"] = count;
}
BENCHMARK(BM_FrameWithTimerWaits)->Arg(0)->Arg(1000)->Arg(10000);

// The routine pass alone with N routines waiting on timers.
void BM_RoutinePassWithTimerWaits(benchmark::State& state) {
    engine::Engine engine;
    auto* owner = MakeIdle(engine, 1).front();
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) owner->StartRoutine(WaitingLong());
    engine.RunFrame();
    for (auto _ : state) engine.Routines().ResumeDue();
    state.counters["waiting"] = count;
}
BENCHMARK(BM_RoutinePassWithTimerWaits)->Arg(1000)->Arg(10000);

// Stopping one component's 10 routines while N other routines wait on other components
// (what destroying that component costs the scheduler). Set-up is untimed.
void BM_StopOneComponentsRoutines(benchmark::State& state) {
    engine::Engine engine;
    const auto others = MakeIdle(engine, 1000);
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) others[i % others.size()]->StartRoutine(WaitingLong());
    auto* victim = MakeIdle(engine, 1).front();
    engine.RunFrame();
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 10; ++i) victim->StartRoutine(WaitingLong());
        state.ResumeTiming();
        engine.Routines().StopAll(victim);
    }
    state.counters["others"] = count;
}
BENCHMARK(BM_StopOneComponentsRoutines)->Arg(1000)->Arg(10000)->Arg(100000);

// A whole frame that destroys one component with 10 routines and 10 pending calls while
// N other routines wait on 1,000 other components. Making the component is untimed.
void BM_FrameDestroyingOneComponentAmongRoutines(benchmark::State& state) {
    engine::Engine engine;
    const auto others = MakeIdle(engine, 1000);
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) others[i % others.size()]->StartRoutine(WaitingLong());
    engine::GameObject& host = engine.CreateObject("host");
    engine.RunFrame();
    for (auto _ : state) {
        state.PauseTiming();
        auto* victim = host.AddComponent<Caller>();
        for (int i = 0; i < 10; ++i) {
            victim->StartRoutine(WaitingLong());
            victim->Invoke("Ring", kFarAway);
        }
        state.ResumeTiming();
        engine.Destroy(victim);
        engine.RunFrame();
    }
    state.counters["others"] = count;
}
BENCHMARK(BM_FrameDestroyingOneComponentAmongRoutines)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
