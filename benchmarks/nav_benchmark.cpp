// Navigation: building a 100 x 100 m level with 50 boxes on it, and the crowd's frame.
//   build/benchmarks/nav_benchmark --benchmark_min_time=0.05

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/engine.h"
#include "engine/nav.h"
#include "engine/physics.h"
#include "engine/transform.h"

namespace {

using namespace engine;

// Measures two navigation costs on one generated level: building its mesh, and running frames with
// a crowd of agents on it. The level owns its engine and keeps plain pointers to the world, root
// and surface that live inside it. Boxes go under the root before the surface is added, and a
// build has to finish before agents are placed.
struct Level {
    Level() {
        engine.AddSubsystem<PhysicsWorld>();
        world = &engine.AddSubsystem<NavWorld>();
        root = &engine.CreateObject("Level");
        AddBox({0, -0.5f, 0}, {100, 1, 100});
        // 50 boxes on a grid with varied sizes: obstacles, steps and platforms.
        for (int i = 0; i < 50; ++i) {
            // Ten boxes to a row, rows 18 m apart. Box 23 gets x = -40 + 3 * 9 = -13, z = -40 + 2
            // * 18 = -4 and height 0.3 + 3 * 0.6 = 2.1.
            const float x = -40.f + static_cast<float>(i % 10) * 9.f;
            const float z = -40.f + static_cast<float>(i / 10) * 18.f;
            const float height = 0.3f + static_cast<float>(i % 4) * 0.6f;
            // Centred at half its height, so each box stands on y = 0, the top face of the ground
            // slab.
            AddBox({x, height * 0.5f, z}, {2.f + static_cast<float>(i % 3), height, 3.f});
        }
        surface = root->AddComponent<NavSurface>();
    }
    void AddBox(glm::vec3 center, glm::vec3 size) {
        GameObject& box = engine.CreateObject("Box", &root->GetTransform());
        box.GetTransform().SetPosition(center);
        box.AddComponent<BoxCollider>()->SetSize(size);
    }
    void Build() {
        // The build is finished by running frames until nothing is pending, so a timed build
        // includes those whole engine frames.
        surface->BuildNavMesh();
        while (world->PendingBuildCount() > 0) engine.RunFrame();
    }
    Engine engine;
    NavWorld* world = nullptr;
    GameObject* root = nullptr;
    NavSurface* surface = nullptr;
};

void BM_BuildLevel(benchmark::State& state) {
    Level level;
    // The argument is in tenths of a metre: 2 gives 0.2 m cells.
    level.surface->settings.cellSize = static_cast<float>(state.range(0)) / 10.f;
    for (auto _ : state) level.Build();
    state.SetLabel("cell " + std::to_string(level.surface->settings.cellSize).substr(0, 3) + " m");
}
// Wall time is used so that any waiting during the build counts too.
BENCHMARK(BM_BuildLevel)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

glm::vec3 RandomPoint(std::uint32_t& seed) {
    auto next = [&seed] {
        // The seed is advanced in place with 32-bit wraparound. Its upper 24 bits over 2^24 give a
        // value from 0 up to but not including 1, so points fall between -45 and 45, inside the
        // ground's edges at 50.
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    const float x = -45.f + 90.f * next();
    const float z = -45.f + 90.f * next();
    return {x, 0.f, z};
}

void BM_CrowdFrame(benchmark::State& state) {
    Level level;
    level.Build();
    std::vector<NavAgent*> agents;
    // A fixed seed gives the same starting points and first destinations on each run.
    std::uint32_t seed = 7;
    for (int i = 0; i < state.range(0); ++i) {
        GameObject& bot = level.engine.CreateObject("Bot");
        bot.GetTransform().SetPosition(RandomPoint(seed));
        auto* agent = bot.AddComponent<NavAgent>();
        agent->SetDestination(RandomPoint(seed));
        agents.push_back(agent);
    }
    level.engine.RunFrames(30);  // placed and paths found
    int frame = 0;
    for (auto _ : state) {
        level.engine.RunFrame();
        // Agents that have arrived get a new goal every 120 frames, which keeps the crowd from
        // coming to rest.
        if (++frame % 120 == 0) {
            for (NavAgent* agent : agents)
                if (agent->RemainingDistance() < 1.f) agent->SetDestination(RandomPoint(seed));
        }
    }
    state.counters["agents"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CrowdFrame)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
