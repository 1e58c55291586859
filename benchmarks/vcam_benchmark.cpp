// The camera brain's frame: choosing the live view among several and placing the camera,
// with and without the collision avoidance's sphere cast against a walled course.

#include <string>

#include <benchmark/benchmark.h>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/transform.h"
#include "engine/vcam.h"

namespace {

using namespace engine;

// Owns the engine and all that lives in it; `brain` points at a component of that engine, so it is
// valid only as long as the rig.
struct Rig {
    Engine engine;
    vcam::CameraBrain* brain = nullptr;

    Rig(int views, int walls, bool collide) {
        engine.AddSubsystem<PhysicsWorld>();
        GameObject& camera = engine.CreateObject("Main Camera");
        camera.AddComponent<Camera>();
        brain = camera.AddComponent<vcam::CameraBrain>();
        Transform& target = engine.CreateObject("Target").GetTransform();
        target.SetPosition({0.f, 1.6f, 0.f});
        for (int i = 0; i < views; ++i) {
            GameObject& object = engine.CreateObject("View " + std::to_string(i));
            auto* view = object.AddComponent<vcam::VirtualCamera>();
            view->Follow = &target;
            view->LookAt = &target;
            view->FollowOffset = {0.f, 0.3f, -4.5f};
            // Every view has its own priority, so the choice among them never comes down to a tie.
            view->Priority = i;
            if (collide) object.AddComponent<vcam::CameraCollider>();
            object.AddComponent<vcam::MultiChannelPerlin>()->AmplitudeGain = 1.f;
        }
        for (int i = 0; i < walls; ++i) {
            GameObject& wall = engine.CreateObject("Wall");
            // Ten walls to a row, 3 apart, with `i / 10` dropping the remainder: wall 5 lands at
            // (0, 1, -2), between the target at z 0 and the follow offset's z of -4.5, which gives
            // the sphere cast something to hit.
            wall.GetTransform().SetPosition({(i % 10) * 3.f - 15.f, 1.f, (i / 10) * 3.f - 2.f});
            wall.AddComponent<BoxCollider>()->SetSize({1.f, 2.f, 0.5f});
        }
        engine.RunFrames(3);
    }
};

void BM_BrainFrame(benchmark::State& state) {
    Rig rig(static_cast<int>(state.range(0)), 100, state.range(1) != 0);
    for (auto _ : state) {
        // A fixed step keeps the simulated time per iteration the same however long the iteration
        // takes.
        rig.brain->ManualUpdate(1.f / 60.f);
        benchmark::DoNotOptimize(rig.brain->OutputState());
    }
}
// Arguments are the view count and whether views collide.
BENCHMARK(BM_BrainFrame)->Args({1, 0})->Args({1, 1})->Args({8, 1});

}  // namespace

BENCHMARK_MAIN();
