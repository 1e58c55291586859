// The logic step of the headless game (one frame of the simulator: input, physics, the
// bots, the interface; nothing is drawn) while World 01's bots race and the player runs,
// dies in the deadly pit and revives. The simulator runs from its start as a player would;
// the frames are timed once all of World 01's eight bots are racing. With 64 bots, 56 more
// join them on the same course at that moment.
//   build/benchmarks/frame_benchmark
// Counters: p50_us, p99_us and max_us of the timed frames, and how many were timed.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bots/parkour_area.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "game_app.h"
#include "process_statics.h"
#include "racing/parkour_bot.h"

namespace {

using namespace parkour;

// W held from the start of play: over the first pit and the hurdle, past the first
// checkpoint into the deadly pit, revived at the checkpoint, then running from it again into
// the pit, revived, and on.
constexpr const char* kScript =
    "8.5 key-down W\n12.0 key Space\n12.92 key Space\n17 click NextButton\n20 key-up W\n"
    "21.5 click ReviveButton\n31 key-down W\n36 key-up W\n37.5 click ReviveButton\n"
    "38.5 key-down W\n";
// All eight of World 01's bots have joined by then.
constexpr double kTimeFrom = 31.0;
constexpr double kSeconds = 61.0;

std::string ScriptFile() {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("frame_benchmark-" + std::to_string(::getpid()) + ".input");
    std::ofstream(path) << kScript;
    return path.string();
}

// Puts `count` more bots on World 01's first area, racing from its start.
void AddBots(engine::Engine& engine, int count) {
    auto* resources = engine.Get<engine::Resources>();
    ParkourArea* area = nullptr;
    for (ParkourArea* candidate : engine.FindObjectsOfType<ParkourArea>())
        if (candidate->Name() == "Area 01") area = candidate;
    if (!resources || !area) return;
    auto prefab = engine::TemplateRef<ParkourBot>(resources->LoadTemplate("bots/JumperBot"));
    for (int i = 0; i < count; ++i) {
        ParkourBot* bot = resources->Instantiate(prefab, area->GetTransform().Position(),
                                                 glm::quat(1.f, 0.f, 0.f, 0.f));
        bot->SetCurrentArea(area);
        bot->StartNewArea(true);
    }
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    return values[index];
}

// One simulator run; returns the timed frames' durations in microseconds.
std::vector<double> TimedRun(int bots, const std::string& script) {
    ResetProcessStatics();
    std::string error;
    auto options = app::ParseOptions(
        {"--seconds", std::to_string(kSeconds), "--input", script, "--trace", "0"}, error);
    std::vector<double> frames;
    if (!options) return frames;
    options->summary = false;
    bool added = false;
    std::chrono::steady_clock::time_point start;
    app::FrameHooks hooks;
    hooks.beforeFrame = [&](engine::Engine& engine) {
        if (engine.GetTime().unscaledTime + 1e-9 < kTimeFrom) return;
        if (!added) {
            AddBots(engine, bots - 8);
            added = true;
        }
        start = std::chrono::steady_clock::now();
    };
    hooks.afterFrame = [&](engine::Engine&) {
        if (!added) return;
        frames.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    };
    std::ostringstream out;
    app::RunHeadless(*options, out, app::AppKind::Simulator, hooks);
    return frames;
}

void BM_LogicStep(benchmark::State& state) {
    const std::string script = ScriptFile();
    std::vector<double> frames;
    for (auto _ : state) {
        std::vector<double> run = TimedRun(static_cast<int>(state.range(0)), script);
        frames.insert(frames.end(), run.begin(), run.end());
    }
    std::filesystem::remove(script);
    state.counters["bots"] = static_cast<double>(state.range(0));
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["p50_us"] = Percentile(frames, 0.50);
    state.counters["p99_us"] = Percentile(frames, 0.99);
    state.counters["max_us"] =
        frames.empty() ? 0.0 : *std::max_element(frames.begin(), frames.end());
}
// Each iteration is a whole run of the simulator (about 3,700 frames, 1,800 of them timed).
BENCHMARK(BM_LogicStep)->Arg(8)->Arg(64)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
