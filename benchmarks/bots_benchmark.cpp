// The racing bots on World 01: loading the world with its navigation build, then windows of
// play (5, 15 and 60 s of frames from the race's start) with 8, 32 and 128 bots, every one
// running all along (a bot that finishes, falls out or dies is replaced between frames, and
// only running bots' frames are counted), beside a stock Detour crowd of as many agents on
// the same mesh at the bots' avoidance quality and at the crowd's default. Prints the ratio
// of a bot to a crowd agent per window at the end.
//   build/benchmarks/bots_benchmark --benchmark_min_time=0.2

#include <benchmark/benchmark.h>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bots/parkour_area.h"
#include "engine/content_scene_source.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/nav.h"
#include "engine/physics.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "engine/type_registry.h"
#include "racing/idle_player_bot.h"
#include "racing/parkour_area_manager.h"
#include "racing/parkour_bot.h"
#include "register_types.h"

namespace {

using namespace parkour;

// Builds the registry on the first call and hands out the same one afterwards, so repeated worlds
// don't register the types again. It is left allocated until the process ends, so it outlives each
// World01 whose resources refer to it.
const engine::TypeRegistry& Registry() {
    static engine::TypeRegistry* registry = [] {
        auto* r = new engine::TypeRegistry;
        app::RegisterAllTypes(*r);
        return r;
    }();
    return *registry;
}

// World 01 loaded into a headless engine, its navigation built on this thread.
struct World01 {
    World01() : resources(PARKOUR_CONTENT_DIR, Registry()), source(resources) {
        engine.Provide<engine::Resources>(&resources);
        engine.Provide<engine::SettingsStore>(&settings);
        engine.Scenes().SetSource(&source);
        engine.AddSubsystem<engine::PhysicsWorld>();
        nav = &engine.AddSubsystem<engine::NavWorld>();
        nav->SetDeterministic(true);
        engine.AddSubsystem<engine::tween::TweenManager>(engine);
    }
    // Until the navigation has settled: no build pending for a few frames (obstacles that
    // carve after the first builds would rebuild in them).
    void Load() {
        engine.Scenes().LoadScene("World 01");
        engine.RunFrame();  // the areas start and build; the builds arrive on the next frames
        for (engine::NavSurface* surface : engine.FindObjectsOfType<engine::NavSurface>())
            surface->onBuilt = [this](engine::NavSurface&) { ++builds; };
        for (int quiet = 0; quiet < 3; ++quiet) {
            engine.RunFrame();
            if (nav->PendingBuildCount() > 0) quiet = -1;
        }
    }
    ParkourArea* FirstArea() const {
        for (ParkourArea* area : engine.FindObjectsOfType<ParkourArea>())
            if (area->Name() == "Area 01") return area;
        return nullptr;
    }

    engine::Resources resources;
    engine::ContentSceneSource source;
    engine::MemorySettings settings;
    engine::Engine engine;
    engine::NavWorld* nav = nullptr;
    int builds = 0;  // arrived during the load
};

void BM_World01LoadWithNavigation(benchmark::State& state) {
    engine::LogCapture quiet;
    for (auto _ : state) {
        World01 world;
        world.Load();
        benchmark::DoNotOptimize(world.nav->SurfaceCount());
        state.counters["builds"] = world.builds;
        state.counters["surfaces"] = world.nav->SurfaceCount();
    }
}
BENCHMARK(BM_World01LoadWithNavigation)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every surface built again with its geometry unchanged: each starts from the voxels its last
// build kept, as after an obstacle change (the load above builds from the colliders).
void BM_World01NavigationBuild(benchmark::State& state) {
    engine::LogCapture quiet;
    World01 world;
    world.Load();
    std::vector<engine::NavSurface*> surfaces =
        world.engine.FindObjectsOfType<engine::NavSurface>();
    for (auto _ : state) {
        for (engine::NavSurface* surface : surfaces) surface->BuildNavMesh();
        while (world.nav->PendingBuildCount() > 0) world.engine.RunFrame();
    }
    state.counters["surfaces"] = static_cast<double>(surfaces.size());
}
BENCHMARK(BM_World01NavigationBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kFps = 60;
// Seconds of play each window measures, from the race's start.
constexpr int kWindows[] = {5, 15, 60};
constexpr int kAgentCounts[] = {8, 32, 128};

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Bots racing World 01 from its first area.
struct Race {
    explicit Race(int count) {
        world.Load();
        for (auto* idle : world.engine.FindObjectsOfType<IdlePlayerBotPZ>())
            idle->GetGameObject().SetActive(false);
        area = world.FirstArea();
        prefab = engine::TemplateRef<ParkourBot>(world.resources.LoadTemplate("bots/JumperBot"));
        for (int i = 0; i < count; ++i) bots.push_back(Spawn());
    }
    ParkourBot* Spawn() {
        ParkourBot* bot = world.resources.Instantiate(prefab, area->GetTransform().Position(),
                                                      glm::quat(1.f, 0.f, 0.f, 0.f));
        bot->SetCurrentArea(area);
        bot->StartNewArea(true);
        return bot;
    }
    static bool Running(const ParkourBot& bot) {
        return bot.GetGameObject().ActiveInHierarchy() && bot.IsAlive() && !bot.HasFinished();
    }
    // A bot that stopped running makes way for a new one at the start; returns the running.
    int ReplaceStopped() {
        int running = 0;
        for (ParkourBot*& bot : bots) {
            if (Running(*bot)) {
                ++running;
                continue;
            }
            world.engine.Destroy(&bot->GetGameObject());
            bot = Spawn();
        }
        return running;
    }

    World01 world;
    ParkourArea* area = nullptr;
    engine::TemplateRef<ParkourBot> prefab;
    std::vector<ParkourBot*> bots;
};

void SetPerAgent(benchmark::State& state, double seconds, double agentFrames) {
    state.counters["agents"] = static_cast<double>(state.range(0));
    state.counters["per_agent_us"] = agentFrames > 0 ? seconds / agentFrames * 1e6 : 0.0;
}

// Whole frames of the game with `n` bots over a window; only running bots' frames count.
void BM_BotsWindow(benchmark::State& state) {
    engine::LogCapture quiet;
    const int n = static_cast<int>(state.range(0));
    const int frames = static_cast<int>(state.range(1)) * kFps;
    double seconds = 0, botFrames = 0, rebuilds = 0;
    for (auto _ : state) {
        Race race(n);
        const int builtBefore = race.world.builds;
        double window = 0;
        for (int f = 0; f < frames; ++f) {
            const auto start = std::chrono::steady_clock::now();
            race.world.engine.RunFrame();
            window += Since(start);
            botFrames += race.ReplaceStopped();
        }
        state.SetIterationTime(window);
        seconds += window;
        rebuilds += race.world.builds - builtBefore;
    }
    SetPerAgent(state, seconds, botFrames);
    // Surfaces rebuilt in the window (a door the bots open), on this thread as in the
    // simulator: the game builds on its worker.
    state.counters["rebuilds"] = benchmark::Counter(rebuilds, benchmark::Counter::kAvgIterations);
}

// A stock Detour crowd of `n` agents on World 01's mesh, each heading for points further
// along, with the bots' agent settings; avoidance `type` 1 is the bots' medium quality, 3 the
// crowd's default.
struct StockCrowd {
    StockCrowd(const World01& world, int n, unsigned char type)
        : crowd(dtAllocCrowd(), dtFreeCrowd), query(dtAllocNavMeshQuery(), dtFreeNavMeshQuery) {
        const dtNavMesh* mesh = world.nav->DetourMesh();
        crowd->init(n, 0.35f, const_cast<dtNavMesh*>(mesh));
        dtObstacleAvoidanceParams medium = *crowd->getObstacleAvoidanceParams(3);
        medium.adaptiveDivs = 5;
        medium.adaptiveRings = 2;
        medium.adaptiveDepth = 2;
        crowd->setObstacleAvoidanceParams(1, &medium);
        query->init(mesh, 2048);
        dtCrowdAgentParams params{};
        params.radius = 0.35f;
        params.height = 1.8f;
        params.maxAcceleration = 20.f;
        params.maxSpeed = 5.f;
        params.collisionQueryRange = params.radius * (type == 3 ? 12.f : 6.f);
        params.pathOptimizationRange = params.radius * 30.f;
        params.separationWeight = 2.f;
        params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE |
                             DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        params.obstacleAvoidanceType = type;
        for (int i = 0; i < n; ++i) {
            float start[3];
            Nearest(-4.f + 8.f * Next(), 1.f + 20.f * Next(), start);
            Retarget(crowd->addAgent(start, &params), 20.f + 14.f * Next());
        }
    }
    float Next() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    }
    dtPolyRef Nearest(float x, float z, float* out) {
        const float point[3] = {x, 0.f, z};
        const float extents[3] = {2.f, 4.f, 2.f};
        dtPolyRef ref = 0;
        query->findNearestPoly(point, extents, &filter, &ref, out);
        return ref;
    }
    void Retarget(int index, float z) {
        float target[3];
        if (const dtPolyRef ref = Nearest(-4.f + 8.f * Next(), z, target))
            crowd->requestMoveTarget(index, ref, target);
    }
    // Agents that came within a metre of their target head for another, as a bot would.
    void RetargetArrived() {
        for (int i = 0; i < crowd->getAgentCount(); ++i) {
            const dtCrowdAgent* agent = crowd->getAgent(i);
            const float dx = agent->npos[0] - agent->targetPos[0];
            const float dz = agent->npos[2] - agent->targetPos[2];
            if (dx * dx + dz * dz < 1.f) Retarget(i, 1.f + 33.f * Next());
        }
    }

    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd;
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query;
    dtQueryFilter filter;
    std::uint32_t seed = 11;
};

void BM_StockCrowdWindow(benchmark::State& state) {
    engine::LogCapture quiet;
    World01 world;
    world.Load();
    const int n = static_cast<int>(state.range(0));
    const int frames = static_cast<int>(state.range(1)) * kFps;
    double seconds = 0, agentFrames = 0;
    for (auto _ : state) {
        StockCrowd stock(world, n, static_cast<unsigned char>(state.range(2)));
        double window = 0;
        for (int f = 0; f < frames; ++f) {
            const auto start = std::chrono::steady_clock::now();
            stock.crowd->update(1.f / kFps, nullptr);
            window += Since(start);
            stock.RetargetArrived();
            agentFrames += n;
        }
        state.SetIterationTime(window);
        seconds += window;
    }
    SetPerAgent(state, seconds, agentFrames);
}

void WindowArgs(benchmark::internal::Benchmark* b) {
    for (int n : kAgentCounts)
        for (int seconds : kWindows) b->Args({n, seconds});
}
void CrowdArgs(benchmark::internal::Benchmark* b) {
    for (int n : kAgentCounts)
        for (int seconds : kWindows)
            for (int type : {1, 3}) b->Args({n, seconds, type});
}
BENCHMARK(BM_BotsWindow)->Apply(WindowArgs)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockCrowdWindow)->Apply(CrowdArgs)->UseManualTime()->Unit(benchmark::kMillisecond);

// Keeps each run's cost per agent (the median's when repeated) for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
            const auto counter = run.counters.find("per_agent_us");
            if (counter == run.counters.end()) continue;
            std::string name = run.benchmark_name();
            if (const auto cut = name.find("/manual_time"); cut != std::string::npos)
                name.resize(cut);
            if (const auto cut = name.find("_median"); cut != std::string::npos) name.resize(cut);
            perAgent[name] = counter->second.value;
        }
    }
    void PrintRatios() const {
        std::printf(
            "\n| agents | window | bot | crowd (medium) | ratio | crowd (default) | ratio |\n"
            "|---|---|---|---|---|---|---|\n");
        for (int n : kAgentCounts)
            for (int seconds : kWindows) {
                const std::string args = "/" + std::to_string(n) + "/" + std::to_string(seconds);
                const auto bot = perAgent.find("BM_BotsWindow" + args);
                const auto medium = perAgent.find("BM_StockCrowdWindow" + args + "/1");
                const auto stock = perAgent.find("BM_StockCrowdWindow" + args + "/3");
                if (bot == perAgent.end() || medium == perAgent.end() || stock == perAgent.end())
                    continue;
                std::printf("| %d | %d s | %.2f µs | %.2f µs | %.2f | %.2f µs | %.2f |\n", n,
                            seconds, bot->second, medium->second, bot->second / medium->second,
                            stock->second, bot->second / stock->second);
            }
    }

private:
    std::map<std::string, double> perAgent;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
