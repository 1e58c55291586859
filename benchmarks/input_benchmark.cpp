// Per-query and per-frame cost of input: keys and axes are read by value, and publishing a
// frame of touches reuses its buffers.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/input.h"

namespace {

using engine::input::AxisId;
using engine::input::Input;
using engine::input::Key;

// Reading two axes, a delta and two keys, as a player's per-frame hook does.
void BM_InputReads(benchmark::State& state) {
    Input input;
    const AxisId joystick("Joystick");
    const AxisId look("Look");
    const AxisId other("Other");
    input.SetAxis(joystick, {0.5f, 0.5f});
    input.AddDelta(look, {1.f, 0.f});
    input.QueueKeyPress(Key::Space);
    input.Run(engine::FramePhase::Input, 0.f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(input.GetAxis(joystick));
        benchmark::DoNotOptimize(input.GetAxis(other));
        benchmark::DoNotOptimize(input.GetDelta(look));
        benchmark::DoNotOptimize(input.GetKeyDown(Key::Space));
        benchmark::DoNotOptimize(input.GetKeyDown(Key::LeftControl));
    }
    state.SetItemsProcessed(state.iterations() * 5);
}
BENCHMARK(BM_InputReads);

// One frame of two fingers dragging: touches and pointer events published.
void BM_InputFrameTwoFingersDragging(benchmark::State& state) {
    Input input;
    input.QueueTouch(1, engine::input::TouchPhase::Began, {100, 100});
    input.QueueTouch(2, engine::input::TouchPhase::Began, {900, 100});
    input.Run(engine::FramePhase::Input, 0.f);
    float x = 0;
    for (auto _ : state) {
        x += 20.f;
        input.QueueTouch(1, engine::input::TouchPhase::Moved, {100 + x, 100});
        input.QueueTouch(2, engine::input::TouchPhase::Moved, {900 - x, 100});
        input.Run(engine::FramePhase::Input, 0.f);
        benchmark::DoNotOptimize(input.PointerEvents().data());
    }
}
BENCHMARK(BM_InputFrameTwoFingersDragging);

}  // namespace

BENCHMARK_MAIN();
