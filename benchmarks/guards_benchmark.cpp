// Guards: a physics step of a guard chasing the player (a new destination every step), and
// whole frames of a room with many guards patrolling on their navigation mesh.
//   build/benchmarks/guards_benchmark --benchmark_min_time=0.05

#include <benchmark/benchmark.h>

#include <vector>

#include "bots/navmesh_agent_controller.h"
#include "engine/engine.h"
#include "engine/nav.h"
#include "engine/physics.h"
#include "engine/settings.h"
#include "engine/transform.h"
#include "guards/police_bot.h"
#include "player/player.h"
#include "player/player_triggers.h"

namespace {

using namespace parkour;

// Shared scene for both benchmarks: the constructor builds a 60 by 60 floor with its navigation
// mesh, a player at z = 25 and one trigger area, and guards are then added by the caller.
struct Room {
    Room() {
        engine.Provide<engine::SettingsStore>(&settings);
        engine.AddSubsystem<engine::PhysicsWorld>();
        world = &engine.AddSubsystem<engine::NavWorld>();
        engine::GameObject& floor = engine.CreateObject("Floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>()->SetSize({60, 1, 60});
        // The build may still be pending after this call, so frames run until none is left; guards
        // added later then start with the mesh finished.
        floor.AddComponent<engine::NavSurface>()->BuildNavMesh();
        while (world->PendingBuildCount() > 0) engine.RunFrame();
        engine::GameObject& object = engine.CreateObject("Player");
        object.GetTransform().SetPosition({0, 0, 25});
        object.AddComponent<engine::CharacterController>()->SetCenter({0, 1, 0});
        player = object.AddComponent<PlayerPZ>();
        area = engine.CreateObject("Watch").AddComponent<PlayerTriggerAreaPZ>();
    }
    PoliceBotPZ& AddGuard(glm::vec3 position) {
        engine::GameObject& object = engine.CreateObject("Guard");
        object.GetTransform().SetPosition(position);
        object.AddComponent<engine::NavAgent>()->SetRadius(0.4f);
        object.AddComponent<NavmeshAgentControllerPZ>();
        auto* guard = object.AddComponent<PoliceBotPZ>();
        // Guards all share the one area, so a single enter call on it concerns every guard in the
        // room.
        guard->playerTriggerArea = area;
        guard->TimeChangeGuardPoint = 1.f;
        // The points form a shallow triangle around the guard: offsets (-4, 0, 0), (0, 0, 3) and
        // (4, 0, 0) for i = 0, 1, 2.
        for (int i = 0; i < 3; ++i) {
            engine::GameObject& point = engine.CreateObject("GuardPoint");
            point.GetTransform().SetPosition(position + glm::vec3(4.f * i - 4.f, 0, 3.f * (i % 2)));
            guard->GuardPoints.emplace_back(&point.GetTransform());
        }
        return *guard;
    }
    // Members are destroyed in reverse order, so this must stay declared above the engine that
    // holds its address.
    engine::MemorySettings settings;  // outlives the engine
    engine::Engine engine;
    engine::NavWorld* world = nullptr;
    PlayerPZ* player = nullptr;
    PlayerTriggerAreaPZ* area = nullptr;
};

void BM_GuardChaseStep(benchmark::State& state) {
    Room room;
    PoliceBotPZ& guard = room.AddGuard({0, 0, -20});
    room.engine.RunFrame();
    // Reports the player directly, without moving it into the area. The loop then calls only the
    // guard's own step, so no engine frame is timed.
    room.area->OnPlayerEnter(*room.player);
    for (auto _ : state) guard.FixedUpdate();
}
BENCHMARK(BM_GuardChaseStep);

void BM_PatrollingRoomFrame(benchmark::State& state) {
    Room room;
    const int guards = static_cast<int>(state.range(0));
    // Rows of ten, 5 apart, using integer division for the row: guard 49 stands at x = 20, z = -5.
    // With 50 guards, all patrol points stay on the floor.
    for (int i = 0; i < guards; ++i)
        room.AddGuard({-25.f + 5.f * static_cast<float>(i % 10), 0, -25.f + 5.f * (i / 10)});
    // Untimed warm-up, which keeps start-up work out of the measured frames.
    room.engine.RunFrames(120);
    for (auto _ : state) room.engine.RunFrame();
    state.SetLabel(std::to_string(guards) + " guards");
}
BENCHMARK(BM_PatrollingRoomFrame)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
