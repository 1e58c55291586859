// A frame of the boosters at their busiest: the booster manager's fall help looking at the
// player every frame and the player running (so the moving time and the speed check run each
// frame) while two boosters run, and four booster buttons counting down. Reports the time of a
// frame and the heap allocations it makes.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "allocation_counting.h"
#include "boosters/booster_button.h"
#include "boosters/booster_manager.h"
#include "boosters/boosters.h"
#include "engine/engine.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "player/player.h"
#include "player/player_config.h"
#include "rooms/checkpoint.h"

namespace {

using namespace parkour;

template <class B>
std::shared_ptr<B> Make(const std::string& id) {
    auto booster = std::make_shared<B>();
    booster->ID = id;
    booster->TimeUse = 100000;  // runs through the whole benchmark
    return booster;
}

struct BoosterScene {
    engine::MemorySettings settings;
    engine::Engine engine;
    std::shared_ptr<RoomDataPZ> room = std::make_shared<RoomDataPZ>();
    std::vector<std::shared_ptr<BoosterPZ>> boosters = {
        Make<SpeedBoosterPZ>("speed"), Make<ShieldBoosterPZ>("shield"),
        Make<HighJumpBoosterPZ>("high"), Make<DoubleJumpBoosterPZ>("double")};
    PlayerPZ* player = nullptr;

    BoosterScene() {
        engine.Provide<engine::SettingsStore>(&settings);
        engine.AddSubsystem<engine::tween::TweenManager>(engine);
        player = engine.CreateObject("Player").AddComponent<PlayerPZ>();
        player->configs = std::make_shared<PlayerConfigPZ>();
        auto* manager = engine.CreateObject("Boosters").AddComponent<BoosterManagerPZ>();
        manager->fallHelpCaller.timeDelay = 0.f;
        manager->fallHelpCaller.fixedTime = true;
        manager->numDieToShowShield = {2};
        manager->timeToShowSpeed = {1e9f};  // checked every frame, never passed
        for (const auto& booster : boosters) AddButton(booster);
        engine.RunFrame();
        room->ShowSpeedBooster = true;
        CheckPointPZ::OnReachRoom.Invoke(room.get());
        manager->UseBooster(boosters[0]);
        manager->UseBooster(boosters[1]);
        for (auto* button : engine.FindObjectsOfType<BoosterButtonPZ>()) button->OnClickUse();
    }

    void AddButton(const std::shared_ptr<BoosterPZ>& booster) {
        engine::GameObject& object = engine.CreateObject(booster->ID + "Button");
        engine::GameObject& count = engine.CreateObject("CountDown", &object.GetTransform());
        auto* countDown = count.AddComponent<CountDownGroupPZ>();
        countDown->progressImage = count.AddComponent<engine::ui::Image>();
        countDown->timeText =
            engine.CreateObject("Seconds", &count.GetTransform()).AddComponent<engine::ui::Text>();
        auto* button = object.AddComponent<BoosterButtonPZ>();
        button->booster = booster;
        button->countDown = countDown;
        button->bgImage = object.AddComponent<engine::ui::Image>();
    }

    void Frame() {
        engine.RunFrame();
        PlayerPZ::OnMove.Invoke();  // as the player raises it in each frame it runs
    }
};

void BM_BoosterFrame(benchmark::State& state) {
    BoosterScene scene;
    for (auto _ : state) scene.Frame();
    state.counters["running_boosters"] =
        static_cast<double>(BoosterManagerPZ::Ins()->RunningBoosterIDs().size());
}
BENCHMARK(BM_BoosterFrame)->Unit(benchmark::kMicrosecond);

void BM_BoosterFrameAllocations(benchmark::State& state) {
    constexpr int kFrames = 600;
    double perFrame = 0;
    for (auto _ : state) {
        BoosterScene scene;
        for (int i = 0; i < 60; ++i) scene.Frame();
        const long long before = parkour::test::OperatorNewCount();
        for (int i = 0; i < kFrames; ++i) scene.Frame();
        perFrame = static_cast<double>(parkour::test::OperatorNewCount() - before) / kFrames;
    }
    state.counters["heap_allocations_per_frame"] = perFrame;
}
BENCHMARK(BM_BoosterFrameAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
