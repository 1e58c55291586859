// The racing bots on World 01: loading the world with its navigation build, a whole frame
// with 8, 32 and 128 bots running the route, and stock Detour crowd updates of the same
// number of agents on the same mesh.
//   build-bench/benchmarks/bots_benchmark --benchmark_min_time=0.2

#include <benchmark/benchmark.h>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <chrono>
#include <memory>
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

void BM_World01NavigationBuild(benchmark::State& state) {
    engine::LogCapture quiet;
    World01 world;
    world.Load();
    std::vector<engine::NavSurface*> surfaces = world.engine.FindObjectsOfType<engine::NavSurface>();
    for (auto _ : state) {
        for (engine::NavSurface* surface : surfaces) surface->BuildNavMesh();
        while (world.nav->PendingBuildCount() > 0) world.engine.RunFrame();
    }
    state.counters["surfaces"] = static_cast<double>(surfaces.size());
}
BENCHMARK(BM_World01NavigationBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// A whole frame with `n` bots running World 01's route; finished bots start over.
void BM_BotsFrame(benchmark::State& state) {
    engine::LogCapture quiet;
    World01 world;
    world.Load();
    for (auto* idle : world.engine.FindObjectsOfType<IdlePlayerBotPZ>())
        idle->GetGameObject().SetActive(false);
    ParkourArea* area = world.FirstArea();
    auto prefab = engine::TemplateRef<ParkourBot>(world.resources.LoadTemplate("bots/JumperBot"));
    std::vector<ParkourBot*> bots;
    for (int i = 0; i < state.range(0); ++i) {
        ParkourBot* bot = world.resources.Instantiate(prefab, area->GetTransform().Position(),
                                                      glm::quat(1.f, 0.f, 0.f, 0.f));
        bot->SetCurrentArea(area);
        bot->StartNewArea(true);
        bots.push_back(bot);
    }
    world.engine.RunFrames(30);
    int frame = 0;
    for (auto _ : state) {
        world.engine.RunFrame();
        if (++frame % 120 == 0) {
            state.PauseTiming();
            for (ParkourBot* bot : bots)
                if (!bot->GetGameObject().ActiveSelf()) {
                    bot->GetGameObject().SetActive(true);
                    bot->StartNewArea(true);
                }
            state.ResumeTiming();
        }
    }
    state.counters["bots"] = static_cast<double>(state.range(0));
    state.counters["per_bot_us"] = benchmark::Counter(
        static_cast<double>(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BotsFrame)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

// Stock Detour: a crowd of `n` agents on World 01's mesh heading for points further along.
void BM_StockDetourCrowd(benchmark::State& state) {
    engine::LogCapture quiet;
    World01 world;
    world.Load();
    const dtNavMesh* mesh = world.nav->DetourMesh();
    const int n = static_cast<int>(state.range(0));
    std::unique_ptr<dtCrowd, void (*)(dtCrowd*)> crowd(dtAllocCrowd(), dtFreeCrowd);
    crowd->init(n, 0.35f, const_cast<dtNavMesh*>(mesh));
    std::unique_ptr<dtNavMeshQuery, void (*)(dtNavMeshQuery*)> query(dtAllocNavMeshQuery(),
                                                                     dtFreeNavMeshQuery);
    query->init(mesh, 2048);
    dtQueryFilter filter;
    const float extents[3] = {2.f, 4.f, 2.f};
    auto nearest = [&](float x, float z, float* out) {
        const float point[3] = {x, 0.f, z};
        dtPolyRef ref = 0;
        query->findNearestPoly(point, extents, &filter, &ref, out);
        return ref;
    };
    dtCrowdAgentParams params{};
    params.radius = 0.35f;
    params.height = 1.8f;
    params.maxAcceleration = 20.f;
    params.maxSpeed = 5.f;
    params.collisionQueryRange = params.radius * 12.f;
    params.pathOptimizationRange = params.radius * 30.f;
    params.separationWeight = 2.f;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE |
                         DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    params.obstacleAvoidanceType = 3;
    std::uint32_t seed = 11;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    auto retarget = [&](int index, float z) {
        float target[3];
        if (const dtPolyRef ref = nearest(-4.f + 8.f * next(), z, target))
            crowd->requestMoveTarget(index, ref, target);
    };
    for (int i = 0; i < n; ++i) {
        float start[3];
        nearest(-4.f + 8.f * next(), 1.f + 20.f * next(), start);
        const int index = crowd->addAgent(start, &params);
        retarget(index, 20.f + 14.f * next());
    }
    for (int i = 0; i < 30; ++i) crowd->update(1.f / 60.f, nullptr);
    int frame = 0;
    for (auto _ : state) {
        crowd->update(1.f / 60.f, nullptr);
        if (++frame % 120 == 0) {
            for (int i = 0; i < n; ++i) retarget(i, 1.f + 33.f * next());
        }
    }
    state.counters["agents"] = static_cast<double>(n);
    state.counters["per_agent_us"] = benchmark::Counter(
        static_cast<double>(n),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StockDetourCrowd)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
