// Costs of the interface per frame: hit-testing a pointer among many graphics, a frame where
// nothing changed, a full layout after the screen changes size, and a finger dragging.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/screen.h"
#include "engine/ui.h"

namespace {

using namespace engine;

// A screen of `count` panels in rows under a few groups, a tenth of them buttons.
struct Interface {
    explicit Interface(int count) {
        screen = &engine.Provide(std::make_unique<Screen>());
        layout = &engine.AddSubsystem<ui::LayoutSystem>(engine);
        events = &engine.AddSubsystem<ui::EventSystem>(engine);
        GameObject& canvas = engine.CreateObject("Screen");
        canvas.AddComponent<ui::Canvas>();
        GameObject* group = nullptr;
        for (int i = 0; i < count; ++i) {
            if (i % 50 == 0) group = &engine.CreateObject("Group", &canvas.GetTransform());
            GameObject& panel =
                engine.CreateObject("Panel" + std::to_string(i), &group->GetTransform());
            auto* rect = panel.AddComponent<ui::RectTransform>();
            rect->SetSizeDelta({120, 80});
            rect->SetAnchoredPosition({static_cast<float>((i * 37) % 1800 - 900),
                                       static_cast<float>((i * 53) % 1000 - 500)});
            panel.AddComponent<ui::Image>();
            if (i % 10 == 0) panel.AddComponent<ui::Button>();
        }
        engine.RunFrame();
    }

    Engine engine;
    Screen* screen = nullptr;
    ui::LayoutSystem* layout = nullptr;
    ui::EventSystem* events = nullptr;
};

void BM_RaycastAmongGraphics(benchmark::State& state) {
    Interface ui(static_cast<int>(state.range(0)));
    float x = 0;
    for (auto _ : state) {
        x = x > 1900 ? 0 : x + 13;
        benchmark::DoNotOptimize(ui.events->Raycast({x, 540}));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastAmongGraphics)->Arg(100)->Arg(1000);

// A frame in which nothing moves: the layout finds nothing to do, the buttons keep their tint.
void BM_FrameWithUnchangedInterface(benchmark::State& state) {
    Interface ui(static_cast<int>(state.range(0)));
    const std::uint64_t layouts = ui.layout->LayoutCount();
    for (auto _ : state) ui.engine.RunFrame();
    if (ui.layout->LayoutCount() != layouts) state.SkipWithError("the layout ran again");
}
BENCHMARK(BM_FrameWithUnchangedInterface)->Arg(100)->Arg(1000);

// The screen turns (or a window is resized): every rectangle is laid out again.
void BM_LayoutAfterScreenResize(benchmark::State& state) {
    Interface ui(static_cast<int>(state.range(0)));
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        ui.screen->SetSize(wide ? glm::vec2(2400, 1080) : glm::vec2(1920, 1080));
        ui.layout->Update();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayoutAfterScreenResize)->Arg(100)->Arg(1000);

// One finger dragging across the screen, one move per frame (a hit-test and the enter and
// exit of what it crosses).
void BM_FingerDraggingAcrossGraphics(benchmark::State& state) {
    Interface ui(static_cast<int>(state.range(0)));
    ui.events->PointerDown(0, {10, 540});
    float x = 10;
    for (auto _ : state) {
        x = x > 1900 ? 20 : x + 11;
        ui.events->PointerMove(0, {x, 540});
    }
    ui.events->PointerUp(0, {x, 540});
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FingerDraggingAcrossGraphics)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
