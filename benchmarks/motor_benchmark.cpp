// The character motor on the game's test course: one motor step (the ground ray, gravity and
// the capsule's collide-and-slide move) per character, for 1, 10 and 50 characters running
// laps and jumping now and then; and the heap allocations those steps make. Then the whole
// player running straight on the course, as a held joystick runs it: the allocations of its
// frames. And the motor beside Bullet's kinematic character controller on the same course
// (every solid collider of the loaded course copied into a Bullet world): the time of a step
// of each, interleaved frame by frame, their ratio, and how often each passes through a 5 cm
// wall when run into it (straight and into a corner) at 9 to 120 m/s.
//
// This binary replaces the global operator new to count allocations; see `Allocations`.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include "allocation_counting.h"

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

using parkour::SCharacterControllerConfig;
using parkour::SimpleCharacterController;

constexpr float kFrame = 1.f / 60.f;
constexpr float kRunSpeed = 6.f;
constexpr int kPlayerLayer = 6;

/// Allocations so far: the heap's (operator new, which the block pool Bullet draws on uses
/// too) and Bullet's requests, pooled or not.
struct Allocations {
    long long heap = parkour::test::OperatorNewCount();
    long long bullet = engine::BulletAllocationCount();
};

/// The test course from the game's content with `count` characters on its floor, each with a
/// capsule and the motor tuned by the game's configuration.
class Course {
public:
    explicit Course(int count, const std::vector<std::pair<glm::vec3, glm::vec3>>& extra = {}) {
        parkour::app::RegisterAllTypes(registry_);
        resources_ = std::make_unique<engine::Resources>(PARKOUR_CONTENT_DIR, registry_);
        source_ = std::make_unique<engine::ContentSceneSource>(*resources_);
        engine_.Provide<engine::Resources>(resources_.get());
        engine_.AddSubsystem<engine::PhysicsWorld>();
        engine_.Scenes().SetSource(source_.get());
        engine_.Scenes().LoadScene("TestCourse");
        engine_.RunFrame();
        for (const auto& [center, size] : extra) {
            engine::GameObject& block = engine_.CreateObject("block");
            block.GetTransform().SetPosition(center);
            block.AddComponent<engine::BoxCollider>()->SetSize(size);
        }
        auto config =
            resources_->Load<SCharacterControllerConfig>("datas/CharacterControllerConfig");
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
    engine::Engine& GetEngine() { return engine_; }
    SimpleCharacterController& Motor(std::size_t i) { return *motors_[i]; }
    /// Laps of a 6 m circle, each character at its own phase, with a jump every 1.5 s.
    static glm::vec3 LapVelocity(int frame, std::size_t index) {
        const float angle = (static_cast<float>(frame) * kRunSpeed * kFrame / 6.f) +
                            static_cast<float>(index) * 0.7f;
        return glm::vec3(std::cos(angle), 0.f, std::sin(angle)) * kRunSpeed;
    }
    static bool JumpsAt(int frame, std::size_t index) {
        return (frame + static_cast<int>(index) * 7) % 90 == 0;
    }
    bool AllOnTheCourse() const {
        for (const SimpleCharacterController* motor : motors_) {
            if (motor->GetTransform().Position().y < -3.5f) return false;
        }
        return true;
    }

private:
    SimpleCharacterController& AddCharacter(
        int index, const std::shared_ptr<SCharacterControllerConfig>& config) {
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
    static void Steer(SimpleCharacterController& motor, int frame, std::size_t index) {
        motor.UpdateMoveVelocity(LapVelocity(frame, index));
        if (JumpsAt(frame, index) && motor.isGrounded()) motor.Jump(8.f);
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

// ---- Bullet's kinematic character controller on the same course ---------------------------

btVector3 Bt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
glm::vec3 Glm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

/// A Bullet world holding every solid collider of `engine` (boxes as boxes, meshes as
/// triangle meshes, anything else as its bounding box), with `count` of Bullet's characters
/// standing where the course's characters stand, the same capsule size.
class BulletCourse {
public:
    BulletCourse(engine::Engine& engine, int count) {
        broadphase_.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs_);
        for (engine::Collider* collider : engine.FindObjectsOfType<engine::Collider>()) {
            if (collider->IsTrigger() || !collider->IsActiveAndEnabled()) continue;
            if (dynamic_cast<engine::CharacterController*>(collider)) continue;
            CopyCollider(*collider);
        }
        for (int i = 0; i < count; ++i) {
            const float x = -10.f + static_cast<float>(i % 10) * 2.2f;
            const float z = -3.f + static_cast<float>(i / 10) * 1.5f;
            characters_.push_back(std::make_unique<Character>(world_, glm::vec3(x, 0.01f, z)));
        }
    }
    ~BulletCourse() {
        characters_.clear();
        for (auto& object : objects_) world_.removeCollisionObject(object.get());
    }
    std::size_t Count() const { return characters_.size(); }
    void Steer(std::size_t i, const glm::vec3& velocity, bool jump) {
        Character& c = *characters_[i];
        c.controller.setWalkDirection(Bt(velocity * kFrame));
        if (jump && c.controller.onGround()) c.controller.jump(btVector3(0, 8.f, 0));
    }
    /// One frame of every character: what a dynamics world's step does for them.
    void StepAll() {
        world_.computeOverlappingPairs();
        for (auto& c : characters_) {
            c->controller.preStep(&world_);
            c->controller.playerStep(&world_, kFrame);
        }
    }
    void Warp(std::size_t i, const glm::vec3& feet) { characters_[i]->Warp(feet); }
    bool AllOnTheCourse() const {
        for (std::size_t i = 0; i < characters_.size(); ++i)
            if (Feet(i).y < -3.5f) return false;
        return true;
    }
    void SetGravity(std::size_t i, float g) {
        characters_[i]->controller.setGravity(btVector3(0, -g, 0));
    }
    glm::vec3 Feet(std::size_t i) const {
        return Glm(characters_[i]->ghost.getWorldTransform().getOrigin()) -
               glm::vec3(0, kHalfHeight, 0);
    }

private:
    static constexpr float kRadius = 0.35f;
    static constexpr float kHalfHeight = 0.9f;

    struct Character {
        Character(btCollisionWorld& world, const glm::vec3& feet)
            : world_(world), controller(&ghost, &capsule, 0.35f, btVector3(0, 1, 0)) {
            ghost.setCollisionShape(&capsule);
            ghost.setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
            Warp(feet);
            world.addCollisionObject(
                &ghost, btBroadphaseProxy::CharacterFilter,
                btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
            controller.setGravity(btVector3(0, -20.f, 0));
        }
        ~Character() { world_.removeCollisionObject(&ghost); }
        void Warp(const glm::vec3& feet) {
            const btVector3 middle = Bt(feet + glm::vec3(0, kHalfHeight, 0));
            ghost.setWorldTransform(btTransform(btQuaternion::getIdentity(), middle));
            controller.warp(middle);
        }
        btCollisionWorld& world_;
        // Its capsule lies along Z: the controller turns Z onto its up vector.
        btCapsuleShapeZ capsule{kRadius, 2.f * (kHalfHeight - kRadius)};
        btPairCachingGhostObject ghost;
        btKinematicCharacterController controller;
    };

    void CopyCollider(engine::Collider& collider) {
        const glm::mat4 toWorld = collider.GetTransform().LocalToWorldMatrix();
        if (auto* box = dynamic_cast<engine::BoxCollider*>(&collider)) {
            glm::vec3 scale, axes[3];
            for (int a = 0; a < 3; ++a) {
                scale[a] = glm::length(glm::vec3(toWorld[a]));
                axes[a] = scale[a] > 0 ? glm::vec3(toWorld[a]) / scale[a] : glm::vec3(0.f);
            }
            const glm::vec3 half = glm::abs(box->Size() * scale) * 0.5f;
            const btMatrix3x3 basis(axes[0].x, axes[1].x, axes[2].x, axes[0].y, axes[1].y,
                                    axes[2].y, axes[0].z, axes[1].z, axes[2].z);
            const glm::vec3 center = glm::vec3(toWorld * glm::vec4(box->Center(), 1.f));
            auto shape = std::make_unique<btBoxShape>(Bt(half));
            shape->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
            Add(std::move(shape), btTransform(basis, Bt(center)));
        } else if (auto* mesh = dynamic_cast<engine::MeshCollider*>(&collider)) {
            if (mesh->indices.size() < 3) return;
            auto& vertices = meshVertices_.emplace_back();
            for (const glm::vec3& v : mesh->vertices) {
                const glm::vec3 w = glm::vec3(toWorld * glm::vec4(v, 1.f));
                vertices.insert(vertices.end(), {w.x, w.y, w.z});
            }
            auto& indices = meshIndices_.emplace_back(mesh->indices);
            auto& arrays = meshArrays_.emplace_back(std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(indices.size() / 3), indices.data(), 3 * sizeof(int),
                static_cast<int>(vertices.size() / 3), vertices.data(), 3 * sizeof(float)));
            Add(std::make_unique<btBvhTriangleMeshShape>(arrays.get(), true),
                btTransform::getIdentity());
        } else if (collider.InWorld()) {
            const engine::Bounds bounds = collider.WorldBounds();
            Add(std::make_unique<btBoxShape>(Bt(bounds.Extents())),
                btTransform(btQuaternion::getIdentity(), Bt(bounds.Center())));
        }
    }
    void Add(std::unique_ptr<btCollisionShape> shape, const btTransform& at) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        object->setWorldTransform(at);
        world_.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                  btBroadphaseProxy::AllFilter);
        shapes_.push_back(std::move(shape));
        objects_.push_back(std::move(object));
    }

    btDefaultCollisionConfiguration configuration_;
    btCollisionDispatcher dispatcher_{&configuration_};
    btDbvtBroadphase broadphase_;
    btGhostPairCallback ghostPairs_;
    btCollisionWorld world_{&dispatcher_, &broadphase_, &configuration_};
    std::vector<std::unique_ptr<btCollisionShape>> shapes_;
    std::vector<std::unique_ptr<btCollisionObject>> objects_;
    std::vector<std::vector<float>> meshVertices_;
    std::vector<std::vector<int>> meshIndices_;
    std::vector<std::unique_ptr<btTriangleIndexVertexArray>> meshArrays_;
    std::vector<std::unique_ptr<Character>> characters_;
};

// Run into a 5 cm wall from 3 m away for half a second, straight along +z and diagonally
// into the corner it makes with a second wall; a character found beyond either has tunnelled.
// Away from the course (at x = 200), on a floor of its own, gravity off for Bullet's.
constexpr float kTunnelSpeeds[] = {9.f, 15.f, 30.f, 60.f, 120.f};
const glm::vec3 kWallYard{200.f, 0.f, 0.f};
const std::vector<std::pair<glm::vec3, glm::vec3>> kWalls = {
    {kWallYard + glm::vec3(0, -0.5f, 0), {20, 1, 20}},
    {kWallYard + glm::vec3(0, 1, 3), {10, 4, 0.05f}},
    {kWallYard + glm::vec3(3, 1, 0), {0.05f, 4, 10}},
};
const glm::vec3 kTunnelDirections[] = {{0, 0, 1}, {0.70710678f, 0, 0.70710678f}};

bool Beyond(const glm::vec3& feet) {
    const glm::vec3 local = feet - kWallYard;
    return local.z > 3.f || local.x > 3.f;
}
// Within a capsule's reach of a wall (a run that stopped short proves nothing).
bool AtTheWall(const glm::vec3& feet) {
    const glm::vec3 local = feet - kWallYard;
    return local.z > 2.3f || local.x > 2.3f;
}

// Runs, of the ten, that ended beyond the wall; `slowest` the lowest speed that tunnelled,
// `short` the runs that never reached it.
int TunnelsOurs(float& slowest, int& stoppedShort) {
    int tunnelled = 0;
    stoppedShort = 0;
    slowest = 0;
    for (float speed : kTunnelSpeeds)
        for (const glm::vec3& direction : kTunnelDirections) {
            Course course(1, kWalls);
            SimpleCharacterController& motor = course.Motor(0);
            motor.SetPosition(kWallYard + glm::vec3(0, 0.01f, 0), glm::quat(1.f, 0.f, 0.f, 0.f));
            course.RunFrame();
            for (int i = 0; i < 30; ++i) {
                motor.UpdateMoveVelocity(direction * speed);
                motor.UpdateMovement();
                course.RunFrame();
            }
            const glm::vec3 feet = motor.GetTransform().Position();
            stoppedShort += !AtTheWall(feet);
            if (!Beyond(feet)) continue;
            ++tunnelled;
            if (slowest == 0) slowest = speed;
        }
    return tunnelled;
}

int TunnelsBullets(float& slowest, int& stoppedShort) {
    int tunnelled = 0;
    stoppedShort = 0;
    slowest = 0;
    for (float speed : kTunnelSpeeds)
        for (const glm::vec3& direction : kTunnelDirections) {
            Course course(0, kWalls);
            BulletCourse bullet(course.GetEngine(), 1);
            bullet.Warp(0, kWallYard + glm::vec3(0, 0.01f, 0));
            bullet.SetGravity(0, 0.f);
            for (int i = 0; i < 30; ++i) {
                bullet.Steer(0, direction * speed, false);
                bullet.StepAll();
            }
            stoppedShort += !AtTheWall(bullet.Feet(0));
            if (!Beyond(bullet.Feet(0))) continue;
            ++tunnelled;
            if (slowest == 0) slowest = speed;
        }
    return tunnelled;
}

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Our motor's step and Bullet's on the same course with the same laps, frame by frame in
// turn, so both see the same machine; the reported time is ours.
void BM_MotorBesideBulletKinematic(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    Course course(count);
    BulletCourse bullet(course.GetEngine(), count);
    double ours = 0, theirs = 0;
    int frame = 0;
    for (auto _ : state) {
        course.RunFrame();
        course.SteerAll();
        for (std::size_t i = 0; i < bullet.Count(); ++i)
            bullet.Steer(i, Course::LapVelocity(frame, i), Course::JumpsAt(frame, i));
        auto start = std::chrono::steady_clock::now();
        course.StepAll();
        const double step = Since(start);
        start = std::chrono::steady_clock::now();
        bullet.StepAll();
        theirs += Since(start);
        ours += step;
        state.SetIterationTime(step);
        ++frame;
    }
    const double steps = static_cast<double>(state.iterations()) * count;
    state.counters["ours_us"] = ours / steps * 1e6;
    state.counters["bullet_us"] = theirs / steps * 1e6;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0.0;
    state.counters["on_course"] = course.AllOnTheCourse() && bullet.AllOnTheCourse() ? 1 : 0;
    float slowest = 0;
    int stoppedShort = 0;
    state.counters["ours_tunnelled_of_10"] = TunnelsOurs(slowest, stoppedShort);
    state.counters["ours_tunnels_from_mps"] = slowest;
    state.counters["ours_short_of_wall"] = stoppedShort;
    state.counters["bullet_tunnelled_of_10"] = TunnelsBullets(slowest, stoppedShort);
    state.counters["bullet_tunnels_from_mps"] = slowest;
    state.counters["bullet_short_of_wall"] = stoppedShort;
}
BENCHMARK(BM_MotorBesideBulletKinematic)
    ->Arg(1)
    ->Arg(10)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
