// Collision costs: a character controller's move on a small course, ray casts, a fixed step
// with many colliders, and Bullet's own kinematic character controller on the same course
// for comparison (its time and whether it tunnels through a thin wall).
#include <malloc.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "engine/engine.h"
#include "engine/physics.h"

namespace {

using namespace engine;

// One 60 Hz frame. Speeds are multiplied by it to get the displacement that the controllers' move
// calls take.
constexpr float kFrame = 1.f / 60.f;
// At 60 frames a second this is 0.1 m a frame, so an unobstructed run on flat ground gives a
// cm_per_frame of about 10.
constexpr float kRunSpeed = 6.f;
constexpr float kGravity = 9.8f;

// Sizes are full edge lengths in metres, not half extents; the Bullet side halves them when it
// builds its boxes.
struct Block {
    glm::vec3 center;
    glm::vec3 size;
};

/// A walled 30 m yard with pillars, low steps, two thin walls and a 30 degree ramp.
std::vector<Block> CourseBlocks() {
    // The floor is centred at -0.5 and 1 m thick, so its top is at y = 0 and the rest stands on
    // that plane. The two steps rise 0.4 m and 0.3 m, either side of the 0.35 m step height given
    // to Bullet's controller.
    std::vector<Block> blocks = {
        {{0, -0.5f, 0}, {30, 1, 30}},    {{0, 1.5f, 15}, {30, 3, 0.5f}},
        {{0, 1.5f, -15}, {30, 3, 0.5f}}, {{15, 1.5f, 0}, {0.5f, 3, 30}},
        {{-15, 1.5f, 0}, {0.5f, 3, 30}}, {{3, 1.f, 8}, {4, 2, 0.05f}},
        {{-8, 1.f, -3}, {0.05f, 2, 4}},  {{6, 0.2f, -6}, {3, 0.4f, 3}},
        {{-5, 0.15f, 6}, {2, 0.3f, 2}},
    };
    // Nine pillars at x = -6, 0, 6 and z = -4, 2, 8. The shift of 2 puts the last row near the 9 m
    // circle: the pillar at (6, 8) has a corner 9.3 m from the centre, within the capsule's 0.4 m
    // radius of the path.
    for (int x = -1; x <= 1; ++x) {
        for (int z = -1; z <= 1; ++z) blocks.push_back({{x * 6.f, 1.5f, z * 6.f + 2}, {1, 3, 1}});
    }
    return blocks;
}

// Indices come in threes, one triangle each. Vertices are in world coordinates, so both worlds
// place the mesh at the origin.
struct Ramp {
    std::vector<glm::vec3> vertices;
    std::vector<int> indices;
};
Ramp CourseRamp() {
    // 0.5236 rad is 30 degrees; over the 4 m run in z that gives a rise of about 2.31 m.
    const float rise = 4.f * std::tan(0.5236f);
    // The winding makes both triangles' normals point up: for 0, 2, 1 the cross product is (0, 16,
    // -4 * rise). Reordering the indices can turn a face over.
    return {{{8, 0, 9}, {12, 0, 9}, {12, rise, 13}, {8, rise, 13}}, {0, 2, 1, 0, 3, 2}};
}

/// The run: laps of a 9 m circle, so the capsule meets pillars, steps and thin walls.
glm::vec3 RunDirection(int frame) {
    // Arc length over radius: 0.1 m / 9 m is about 0.011 rad a frame. The heading depends on the
    // frame number alone, so a runner held up by an obstacle is not steered back to the circle.
    const float angle = static_cast<float>(frame) * kRunSpeed * kFrame / 9.f;
    return {-std::sin(angle), 0.f, std::cos(angle)};
}
// Feet position at angle 0 of the circle, 5 cm above the floor so that the capsule doesn't start
// inside it.
constexpr glm::vec3 kStart{9, 0.05f, 0};
// 600 frames cover 60 m, a little more than the circle's 56.5 m. Returning to the start then keeps
// drift from adding up over a long run.
constexpr int kLapFrames = 600;

// Callers add the PhysicsWorld subsystem before this, and the runner after it.
void BuildCourse(Engine& engine) {
    for (const Block& block : CourseBlocks()) {
        GameObject& object = engine.CreateObject("block");
        object.GetTransform().SetPosition(block.center);
        object.AddComponent<BoxCollider>()->SetSize(block.size);
    }
    const Ramp ramp = CourseRamp();
    engine.CreateObject("ramp").AddComponent<MeshCollider>()->SetMesh(ramp.vertices, ramp.indices);
}

CharacterController& AddRunner(Engine& engine, const glm::vec3& feet) {
    GameObject& runner = engine.CreateObject("runner");
    runner.GetTransform().SetPosition(feet);
    auto* controller = runner.AddComponent<CharacterController>();
    controller->SetHeight(1.8f);
    controller->SetRadius(0.4f);
    // Half of the 1.8 m height, which puts the capsule's bottom at the transform's origin. That is
    // why positions here can be read as feet.
    controller->SetCenter({0, 0.9f, 0});
    return *controller;
}

/// One frame of a simple motor: run along `direction`, fall unless grounded.
void RunFrame(CharacterController& controller, const glm::vec3& direction, float& fallSpeed) {
    // On the ground a steady -1 m/s presses the capsule down about 1.7 cm a frame, to keep
    // contact. In the air the speed builds up by about 0.16 m/s a frame, so the caller must keep
    // fallSpeed between calls.
    fallSpeed = controller.IsGrounded() ? -1.f : fallSpeed - kGravity * kFrame;
    controller.Move((direction * kRunSpeed + glm::vec3(0, fallSpeed, 0)) * kFrame);
}

/// Whether a controller ends up beyond a 5 cm wall after running into it at 30 m/s, straight
/// and into a corner.
int TunnelsOurs() {
    int tunnelled = 0;
    // Normalizing keeps the diagonal run at 30 m/s too. Each direction gets a new engine, so the
    // first run can't affect the second.
    for (const glm::vec3 direction : {glm::vec3(0, 0, 1), glm::normalize(glm::vec3(1, 0, 1))}) {
        Engine engine;
        engine.AddSubsystem<PhysicsWorld>();
        for (const Block& wall :
             {Block{{0, 1, 3}, {10, 4, 0.05f}}, Block{{3, 1, 0}, {0.05f, 4, 10}}}) {
            GameObject& object = engine.CreateObject("wall");
            object.GetTransform().SetPosition(wall.center);
            object.AddComponent<BoxCollider>()->SetSize(wall.size);
        }
        CharacterController& controller = AddRunner(engine, {0, 0.1f, 0});
        // Each move is 0.5 m, ten times the wall's thickness and more than the capsule's radius,
        // so testing only the end position could miss the wall. Thirty moves ask for 15 m, far
        // beyond the walls at 3 m. There is no floor and no fall speed here.
        for (int i = 0; i < 30; ++i) controller.Move(direction * 30.f * kFrame);
        const glm::vec3 feet = controller.GetTransform().Position();
        // Compares the capsule's axis with the walls' middle planes. A capsule stopped at the near
        // face stays at about 3 - 0.025 - 0.4 = 2.575.
        if (feet.z > 3.f || feet.x > 3.f) ++tunnelled;
    }
    return tunnelled;
}

void BM_ControllerMove(benchmark::State& state) {
    Engine engine;
    engine.AddSubsystem<PhysicsWorld>();
    BuildCourse(engine);
    CharacterController& controller = AddRunner(engine, kStart);
    float fallSpeed = 0;
    int frame = 0;
    int grounded = 0;
    double travelled = 0;
    for (auto _ : state) {
        const glm::vec3 before = controller.GetTransform().Position();
        RunFrame(controller, RunDirection(frame), fallSpeed);
        // Measured before the lap reset below, so the jump back to the start isn't counted as
        // travel.
        travelled += glm::distance(before, controller.GetTransform().Position());
        grounded += controller.IsGrounded() ? 1 : 0;
        if (++frame == kLapFrames) {
            frame = 0;
            controller.GetTransform().SetPosition(kStart);
        }
    }
    state.counters["grounded_share"] =
        static_cast<double>(grounded) / static_cast<double>(state.iterations());
    state.counters["cm_per_frame"] = 100.0 * travelled / static_cast<double>(state.iterations());
    // Runs after the timed loop, so the tunnelling check adds nothing to the reported time.
    state.counters["tunnelled_of_2"] = TunnelsOurs();
}
BENCHMARK(BM_ControllerMove)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
    Engine engine;
    PhysicsWorld& world = engine.AddSubsystem<PhysicsWorld>();
    BuildCourse(engine);
    // Rays are made ahead of the loop to keep the trigonometry out of the measured time.
    std::vector<std::pair<glm::vec3, glm::vec3>> rays;
    for (int i = 0; i < 256; ++i) {
        const float a = static_cast<float>(i) * 0.7f;
        // Origins lie within 12 m of the centre on each axis, inside the yard's walls, at heights
        // of 1, 2 or 3 m.
        const glm::vec3 origin{std::sin(a) * 12.f, 1.f + (i % 3), std::cos(a * 1.3f) * 12.f};
        // Even rays go straight down; odd ones go sideways with a slight dip. The odd directions
        // are about 1.02 long, not unit length.
        const glm::vec3 direction =
            (i % 2 == 0) ? glm::vec3(0, -1, 0) : glm::vec3(std::cos(a), -0.2f, std::sin(a));
        rays.emplace_back(origin, direction);
    }
    std::size_t next = 0;
    int hits = 0;
    for (auto _ : state) {
        const auto& [origin, direction] = rays[next];
        // Cycles through the 256 rays, so successive casts differ and any iteration count works.
        next = (next + 1) % rays.size();
        const auto hit = world.Raycast(origin, direction, 30.f);
        hits += hit ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_share"] =
        static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast);

/// One fixed step with 200 still colliders (20 of them triggers) and 20 moving bodies.
void BM_FixedStep(benchmark::State& state) {
    Engine engine;
    PhysicsWorld& world = engine.AddSubsystem<PhysicsWorld>();
    for (int i = 0; i < 200; ++i) {
        GameObject& object = engine.CreateObject("still");
        // Twenty columns by ten rows, 3 m apart. For i = 45, column 5 and row 2 give x = -15, z =
        // -9; the integer division inside the cast is what picks the row.
        object.GetTransform().SetPosition({static_cast<float>(i % 20) * 3.f - 30.f, 0.5f,
                                           static_cast<float>(i / 20) * 3.f - 15.f});
        // Picks columns 0 and 10 of each row, which makes the 20 triggers.
        if (i % 10 == 0) {
            auto* volume = object.AddComponent<SphereCollider>();
            volume->SetRadius(1.2f);
            volume->SetIsTrigger(true);
        } else {
            object.AddComponent<BoxCollider>();
        }
    }
    std::vector<Rigidbody*> movers;
    for (int i = 0; i < 20; ++i) {
        GameObject& object = engine.CreateObject("mover");
        // One mover per column, on the same x as the still colliders and 1 m in front of the first
        // row, so each heads down its own column.
        object.GetTransform().SetPosition({static_cast<float>(i) * 3.f - 30.f, 0.5f, -16.f});
        object.AddComponent<SphereCollider>()->SetRadius(0.3f);
        auto* body = object.AddComponent<Rigidbody>();
        // Speeds of 8 to 12 m/s keep the movers from advancing in line.
        body->velocity = {0, 0, 8.f + static_cast<float>(i % 5)};
        movers.push_back(body);
    }
    int steps = 0;
    for (auto _ : state) {
        // The three phases make up one fixed step and run in this order, all with the same time
        // step.
        world.Run(FramePhase::BeforeFixedStep, kFrame);
        world.Run(FramePhase::FixedStep, kFrame);
        world.Run(FramePhase::AfterFixedStep, kFrame);
        // Back and forth across the field.
        if (++steps % 200 == 0) {
            for (Rigidbody* body : movers) body->velocity = -body->velocity;
        }
    }
    // Both counters are read once, after the last step; they are not averages over the run.
    state.counters["overlapping_pairs"] = world.OverlappingTriggerPairCount();
    state.counters["synced_per_step"] = world.LastSyncUpdateCount();
}
BENCHMARK(BM_FixedStep)->Unit(benchmark::kMicrosecond);

/// Bytes the heap holds now (Bullet allocates with malloc, past any operator new count).
double HeapMegabytes() {
    // uordblks counts bytes in use in the malloc arenas, and hblkhd those in blocks mapped
    // directly. Without the second, large arrays would be missed.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

/// One fixed step beside N solid boxes heaped in one place (a pile of crates, a wall of
/// overlapping blocks), with a trigger next to the heap and 10 bullets flying through it.
/// The cached pairs, the step's time and the heap the world takes per box stay flat in N.
void BM_FixedStepBesideOverlappingStaticBoxes(benchmark::State& state) {
    // Taken before the engine exists, so the engine, trigger and bullets are part of the growth
    // too. Shared among the boxes, that fixed part weighs most at the smallest count.
    const double heapBefore = HeapMegabytes();
    Engine engine;
    PhysicsWorld& world = engine.AddSubsystem<PhysicsWorld>();
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        GameObject& object = engine.CreateObject("crate");
        // Boxes are 0.1 mm apart, so even 5000 span only half a metre. Caching each pair among
        // 5000 would mean 12,497,500 entries.
        object.GetTransform().SetPosition({0.0001f * static_cast<float>(i), 0.5f, 0});
        object.AddComponent<BoxCollider>();
    }
    GameObject& volume = engine.CreateObject("volume");
    volume.GetTransform().SetPosition({10, 1, 0});
    auto* trigger = volume.AddComponent<BoxCollider>();
    trigger->SetSize({4, 2, 4});
    trigger->SetIsTrigger(true);
    std::vector<Rigidbody*> movers;
    for (int i = 0; i < 10; ++i) {
        GameObject& object = engine.CreateObject("bullet");
        // Stacked 0.2 m apart, twice the radius, so neighbouring bullets just touch. They start 3
        // m short of the trigger, which spans x = 8 to 12.
        object.GetTransform().SetPosition({5.f, 0.2f * static_cast<float>(i), 0});
        object.AddComponent<SphereCollider>()->SetRadius(0.1f);
        auto* body = object.AddComponent<Rigidbody>();
        body->velocity = {6.f + static_cast<float>(i), 0, 0};
        movers.push_back(body);
    }
    const auto step = [&world] {
        world.Run(FramePhase::BeforeFixedStep, kFrame);
        world.Run(FramePhase::FixedStep, kFrame);
        world.Run(FramePhase::AfterFixedStep, kFrame);
    };
    int steps = 0;
    for (auto _ : state) {
        step();
        // Back and forth through the trigger.
        if (++steps % 60 == 0) {
            for (Rigidbody* body : movers) body->velocity = -body->velocity;
        }
    }
    state.counters["boxes"] = count;
    state.counters["cached_pairs"] = world.CachedPairCount();
    // Read while the engine is still alive, so its memory counts. A growth of 5 MB over 5000 boxes
    // gives about 1.02 KB each.
    state.counters["heap_kb_per_box"] = (HeapMegabytes() - heapBefore) * 1024.0 / count;
}
// Each argument reaches the function as state.range(0). Comparing the three rows shows how the
// cost changes as the heap grows fiftyfold.
BENCHMARK(BM_FixedStepBesideOverlappingStaticBoxes)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMicrosecond);

// ---- Bullet's kinematic character controller on the same course ---------------------------

struct BulletCourse {
    // Declaration order matters: the dispatcher and the world keep pointers to the members above
    // them, and destruction runs in reverse.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btGhostPairCallback ghostPairs;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    // Bullet holds only raw pointers to shapes and collision objects, so these vectors own them
    // for as long as the world uses them.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    // Points into the ramp's indices and rampVertices without copying them, so neither vector may
    // be resized once this is built.
    std::unique_ptr<btTriangleIndexVertexArray> rampArrays;
    Ramp ramp = CourseRamp();
    std::vector<float> rampVertices;
    // Its capsule lies along Z: the controller turns Z onto its up vector.
    btCapsuleShapeZ capsule{0.4f, 1.0f};
    // Keeps its own list of overlapping objects, which the character controller reads to find what
    // it may hit.
    btPairCachingGhostObject ghost;
    std::unique_ptr<btKinematicCharacterController> controller;

    explicit BulletCourse(const std::vector<Block>& blocks) {
        // Must be set before the ghost is added; without this callback the ghost's own pair list
        // isn't filled and the controller finds no obstacles.
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
        for (const Block& block : blocks) {
            auto box = std::make_unique<btBoxShape>(
                btVector3(block.size.x, block.size.y, block.size.z) * 0.5f);
            // Caps the margin at a quarter of the thinnest side. A 5 cm wall gets 0.0125, below
            // its half thickness of 0.025, where 0.04 would exceed it.
            box->setMargin(
                std::min(0.04f, std::min({block.size.x, block.size.y, block.size.z}) * 0.25f));
            Add(std::move(box), {block.center.x, block.center.y, block.center.z});
        }
        for (const glm::vec3& v : ramp.vertices)
            rampVertices.insert(rampVertices.end(), {v.x, v.y, v.z});
        // Two triangles of three ints each, and four vertices of three packed floats; the byte
        // strides must match that layout.
        rampArrays = std::make_unique<btTriangleIndexVertexArray>(
            2, ramp.indices.data(), 3 * sizeof(int), 4, rampVertices.data(), 3 * sizeof(float));
        Add(std::make_unique<btBvhTriangleMeshShape>(rampArrays.get(), true), {0, 0, 0});

        ghost.setCollisionShape(&capsule);
        ghost.setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
        // The controller doesn't exist yet, so this places only the ghost. Doing it before the
        // ghost joins the world registers it at its starting place.
        Warp(kStart);
        world.addCollisionObject(
            &ghost, btBroadphaseProxy::CharacterFilter,
            btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
        // The 0.35 is the step height: the 0.3 m step is within it, the 0.4 m one is not.
        controller = std::make_unique<btKinematicCharacterController>(&ghost, &capsule, 0.35f,
                                                                      btVector3(0, 1, 0));
        controller->setGravity(btVector3(0, -kGravity, 0));
    }
    // Objects and ghost are destroyed before the world, as they are declared after it. Removing
    // them here keeps the world's destructor from touching freed objects.
    ~BulletCourse() {
        world.removeCollisionObject(&ghost);
        for (auto& object : objects) world.removeCollisionObject(object.get());
    }
    // Takes ownership of the shape. Moving the unique_ptrs into the vectors doesn't move what they
    // point to, so the pointers given to Bullet stay valid.
    void Add(std::unique_ptr<btCollisionShape> shape, const btVector3& at) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter);
        shapes.push_back(std::move(shape));
        objects.push_back(std::move(object));
    }
    void Warp(const glm::vec3& feet) {
        // The ghost's origin is the capsule's middle.
        ghost.setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(feet.x, feet.y + 0.9f, feet.z)));
        // Null during construction, when only the ghost needs placing.
        if (controller) controller->warp(btVector3(feet.x, feet.y + 0.9f, feet.z));
    }
    // The walk vector is a displacement per step, not a velocity, so callers multiply by kFrame.
    // Gravity is the controller's own, so it isn't part of the vector. preStep must come first, as
    // it takes the starting position from the ghost for playerStep.
    void Step(const glm::vec3& walk) {
        controller->setWalkDirection(btVector3(walk.x, walk.y, walk.z));
        world.computeOverlappingPairs();  // what a dynamics world's step would do for it
        controller->preStep(&world);
        controller->playerStep(&world, kFrame);
    }
    // The capsule's centre, 0.9 m above the feet. Distances travelled and x or z tests come out
    // the same as with feet.
    glm::vec3 Middle() const {
        const btVector3& o = ghost.getWorldTransform().getOrigin();
        return {o.x(), o.y(), o.z()};
    }
};

int TunnelsBullets() {
    int tunnelled = 0;
    for (const glm::vec3 direction : {glm::vec3(0, 0, 1), glm::normalize(glm::vec3(1, 0, 1))}) {
        // The same two walls as in TunnelsOurs. The constructor adds the ramp as well, but it
        // starts at x = 8, z = 9, behind the walls.
        BulletCourse course({{{0, 1, 3}, {10, 4, 0.05f}}, {{3, 1, 0}, {0.05f, 4, 10}}});
        course.Warp({0, 0.1f, 0});
        // These walls have no floor beneath them, so gravity would drop the capsule during the
        // run.
        course.controller->setGravity(btVector3(0, 0, 0));
        for (int i = 0; i < 30; ++i) course.Step(direction * 30.f * kFrame);
        const glm::vec3 middle = course.Middle();
        if (middle.z > 3.f || middle.x > 3.f) ++tunnelled;
    }
    return tunnelled;
}

void BM_BulletKinematicController(benchmark::State& state) {
    BulletCourse course(CourseBlocks());
    int frame = 0;
    int grounded = 0;
    double travelled = 0;
    for (auto _ : state) {
        const glm::vec3 before = course.Middle();
        // The same heading and speed as RunFrame uses, without a fall speed.
        course.Step(RunDirection(frame) * kRunSpeed * kFrame);
        travelled += glm::distance(before, course.Middle());
        grounded += course.controller->onGround() ? 1 : 0;
        if (++frame == kLapFrames) {
            frame = 0;
            course.Warp(kStart);
        }
    }
    state.counters["grounded_share"] =
        static_cast<double>(grounded) / static_cast<double>(state.iterations());
    state.counters["cm_per_frame"] = 100.0 * travelled / static_cast<double>(state.iterations());
    state.counters["tunnelled_of_2"] = TunnelsBullets();
}
BENCHMARK(BM_BulletKinematicController)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
