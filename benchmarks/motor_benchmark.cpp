// The character motor on the game's test course: one motor step (the ground ray, gravity and
// the capsule's collide-and-slide move) per character, for 1, 10 and 50 characters running
// laps and jumping now and then; and the heap allocations those steps make. Then the whole
// player running straight on the course, as a held joystick runs it: the allocations of its
// frames.
//
// This binary replaces the global operator new, and Bullet's allocator, to count allocations;
// see `Allocations`.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>

#include "counting_allocator.h"
#include <glm/vec3.hpp>

#include "engine/content_scene_source.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/resources.h"
#include "engine/type_registry.h"
#include "game_session.h"
#include "player/player.h"
#include "player/simple_character_controller.h"
#include "register_types.h"

namespace {
std::atomic<long long> bulletCalls{0};

void* BulletAlloc(std::size_t size) {
    bulletCalls.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void BulletFree(void* p) {
    std::free(p);
}
// Before any Bullet object exists: Bullet's own allocations are counted too.
[[maybe_unused]] const bool bulletCounted = [] {
    btAlignedAllocSetCustom(BulletAlloc, BulletFree);
    return true;
}();
}  // namespace


namespace {

using parkour::SCharacterControllerConfig;
using parkour::SimpleCharacterController;

constexpr float kFrame = 1.f / 60.f;
constexpr float kRunSpeed = 6.f;
constexpr int kPlayerLayer = 6;

/// Allocations so far: the game's (operator new) and Bullet's.
struct Allocations {
    long long heap = benchmarks::HeapAllocationCount();
    long long bullet = bulletCalls.load(std::memory_order_relaxed);
};

/// The test course from the game's content with `count` characters on its floor, each with a
/// capsule and the motor tuned by the game's configuration.
class Course {
public:
    explicit Course(int count) {
        parkour::app::RegisterAllTypes(registry_);
        resources_ = std::make_unique<engine::Resources>(PARKOUR_CONTENT_DIR, registry_);
        source_ = std::make_unique<engine::ContentSceneSource>(*resources_);
        engine_.Provide<engine::Resources>(resources_.get());
        engine_.AddSubsystem<engine::PhysicsWorld>();
        engine_.Scenes().SetSource(source_.get());
        engine_.Scenes().LoadScene("TestCourse");
        engine_.RunFrame();
        auto config = resources_->Load<SCharacterControllerConfig>("datas/CharacterControllerConfig");
        for (int i = 0; i < count; ++i) motors_.push_back(&AddCharacter(i, config));
        engine_.RunFrame();
    }

    /// One frame of every character's motor: new velocities, then the steps (what is timed).
    void SteerAll() {
        const int frame = static_cast<int>(engine_.GetTime().frameCount);
        for (std::size_t i = 0; i < motors_.size(); ++i) Steer(*motors_[i], frame, i);
    }
    void StepAll() {
        for (SimpleCharacterController* motor : motors_) motor->UpdateMovement();
    }
    void RunFrame() { engine_.RunFrame(); }
    bool AllOnTheCourse() const {
        for (const SimpleCharacterController* motor : motors_) {
            if (motor->GetTransform().Position().y < -3.5f) return false;
        }
        return true;
    }

private:
    SimpleCharacterController& AddCharacter(int index,
                                            const std::shared_ptr<SCharacterControllerConfig>& config) {
        engine::GameObject& object = engine_.CreateObject("character");
        object.SetLayer(kPlayerLayer);
        // A grid on the open floor before the lanes' obstacles.
        const float x = -10.f + static_cast<float>(index % 10) * 2.2f;
        const float z = -3.f + static_cast<float>(index / 10) * 1.5f;
        object.GetTransform().SetPosition({x, 0.01f, z});
        auto* capsule = object.AddComponent<engine::CharacterController>();
        capsule->SetHeight(1.8f);
        capsule->SetRadius(0.35f);
        capsule->SetCenter({0.f, 0.9f, 0.f});
        auto* motor = object.AddComponent<SimpleCharacterController>();
        motor->configs = config;
        motor->controller = capsule;
        return *motor;
    }
    /// Laps of a 6 m circle, each character at its own phase, with a jump every 1.5 s.
    static void Steer(SimpleCharacterController& motor, int frame, std::size_t index) {
        const float angle = (static_cast<float>(frame) * kRunSpeed * kFrame / 6.f) +
                            static_cast<float>(index) * 0.7f;
        motor.UpdateMoveVelocity(glm::vec3(std::cos(angle), 0.f, std::sin(angle)) * kRunSpeed);
        if ((frame + static_cast<int>(index) * 7) % 90 == 0 && motor.isGrounded())
            motor.Jump(8.f);
    }

    engine::TypeRegistry registry_;
    std::unique_ptr<engine::Resources> resources_;
    std::unique_ptr<engine::ContentSceneSource> source_;
    engine::Engine engine_;
    std::vector<SimpleCharacterController*> motors_;
};

void BM_MotorStep(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    Course course(count);
    for (auto _ : state) {
        state.PauseTiming();
        course.RunFrame();
        course.SteerAll();
        state.ResumeTiming();
        course.StepAll();
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["on_course"] = course.AllOnTheCourse() ? 1 : 0;
}
BENCHMARK(BM_MotorStep)->Arg(1)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

// Ten seconds of 10 characters after a second of warm-up: the allocations per motor step.
void BM_MotorStepAllocations(benchmark::State& state) {
    constexpr int kCharacters = 10;
    constexpr int kFrames = 600;
    double heap = 0;
    double bullet = 0;
    for (auto _ : state) {
        Course course(kCharacters);
        for (int i = 0; i < 60; ++i) {
            course.SteerAll();
            course.StepAll();
            course.RunFrame();
        }
        long long heapSteps = 0;
        long long bulletSteps = 0;
        for (int i = 0; i < kFrames; ++i) {
            course.SteerAll();
            const Allocations before;
            course.StepAll();
            const Allocations after;
            heapSteps += after.heap - before.heap;
            bulletSteps += after.bullet - before.bullet;
            course.RunFrame();
        }
        heap = static_cast<double>(heapSteps) / (kFrames * kCharacters);
        bullet = static_cast<double>(bulletSteps) / (kFrames * kCharacters);
    }
    state.counters["heap_allocations_per_step"] = heap;
    state.counters["bullet_allocations_per_step"] = bullet;
}
BENCHMARK(BM_MotorStepAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

// The player on the test course running forward, half a second in: the heap
// allocations of each of the next two seconds' frames (its move, turn, motor, animator and
// the rest of the frame with it).
void BM_PlayerRunFrameAllocations(benchmark::State& state) {
    constexpr int kFrames = 120;
    double heap = 0;
    double bullet = 0;
    for (auto _ : state) {
        parkour::app::SessionConfig config = parkour::app::SessionConfig::Simulation();
        config.contentDir = PARKOUR_CONTENT_DIR;
        parkour::app::GameSession session(config);
        engine::Engine& engine = session.GetEngine();
        engine.Scenes().LoadScene("TestCourse");
        session.RunFrame();
        auto playerTemplate = session.GetResources().LoadTemplate("characters/Player");
        engine::GameObject* object =
            playerTemplate ? session.GetResources().Instantiate(*playerTemplate) : nullptr;
        auto* player = object ? object->GetComponent<parkour::PlayerPZ>() : nullptr;
        if (!player) {
            state.SkipWithError("the player did not load");
            return;
        }
        player->Mover()->SetPosition({0.f, 0.01f, -8.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
        player->SetIsActivated(true);
        // W held, as the keyboard runs it: the same move input the joystick feeds.
        engine.Get<engine::input::Input>()->QueueKeyDown(engine::input::Key::W);
        for (int i = 0; i < 30; ++i) session.RunFrame();
        const Allocations before;
        for (int i = 0; i < kFrames; ++i) session.RunFrame();
        const Allocations after;
        heap = static_cast<double>(after.heap - before.heap) / kFrames;
        bullet = static_cast<double>(after.bullet - before.bullet) / kFrames;
        state.counters["player_z"] = player->GetTransform().Position().z;
    }
    state.counters["heap_allocations_per_frame"] = heap;
    state.counters["bullet_allocations_per_frame"] = bullet;
}
BENCHMARK(BM_PlayerRunFrameAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
