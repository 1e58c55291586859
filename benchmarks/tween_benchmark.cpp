// Per-frame cost of running tweens: N move tweens advancing each tween step.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/tween.h"

namespace {

// One tween step over N endless move tweens, each on its own object; the per-tween time is
// the cost of one running move tween per frame.
void BM_MoveTweensAdvance(benchmark::State& state) {
    engine::Engine engine;
    engine::tween::TweenManager& tweens = engine.AddSubsystem<engine::tween::TweenManager>(engine);
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        engine::Transform& transform = engine.CreateObject("mover").GetTransform();
        engine::tween::Move(transform, {10.f, 2.f, static_cast<float>(i)}, 1.f)
            .SetLoops(-1, engine::tween::LoopType::Yoyo);
    }
    engine.RunFrame();                      // the tweens start and read their start values
    for (auto _ : state) tweens.Advance();  // each step advances by the last frame's delta
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_tween"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MoveTweensAdvance)->Arg(1000);

// The same through whole frames, as the game runs them.
void BM_FrameWithMoveTweens(benchmark::State& state) {
    engine::Engine engine;
    engine.AddSubsystem<engine::tween::TweenManager>(engine);
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        engine::Transform& transform = engine.CreateObject("mover").GetTransform();
        engine::tween::Move(transform, {10.f, 2.f, 0.f}, 1.f)
            .SetLoops(-1, engine::tween::LoopType::Yoyo);
    }
    engine.RunFrame();
    for (auto _ : state) engine.RunFrame();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithMoveTweens)->Arg(1000);

// Making and finishing short tweens: the churn of one-shot interface animations.
void BM_ShortTweensMadeAndFinished(benchmark::State& state) {
    engine::Engine engine;
    engine.AddSubsystem<engine::tween::TweenManager>(engine);
    engine::Transform& transform = engine.CreateObject("button").GetTransform();
    const auto count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) engine::tween::Scale(transform, 1.1f, 0.f);
        engine.RunFrame();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ShortTweensMadeAndFinished)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
