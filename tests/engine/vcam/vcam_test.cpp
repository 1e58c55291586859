#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assert.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/transform.h"
#include "engine/vcam.h"

namespace engine::vcam {
namespace {

// Compares by distance, so the tolerance covers all three axes together. A tolerance of 0 asks for
// exactly the same position.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(glm::distance(actual, expected), 0.f, tolerance)
        << "actual (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected ("
        << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// Move their object along +X each frame, in the per-frame or the late step: the camera must
// see where they ended up in that same frame.
class Walker : public Component {
public:
    // The component asks for the one hook it overrides, which fixes the step of the frame it moves
    // in.
    Walker() { UseFrameHooks(FrameHooks::Update); }
    void Update() override { GetTransform().Translate({1.f, 0.f, 0.f}); }
};
class LateWalker : public Component {
public:
    LateWalker() { UseFrameHooks(FrameHooks::LateUpdate); }
    void LateUpdate() override { GetTransform().Translate({1.f, 0.f, 0.f}); }
};

// Gives each test its own engine with physics, a brain system and one main camera. The engine owns
// what the pointers refer to, so they hold only as long as it does.
class VcamTest : public ::testing::Test {
protected:
    VcamTest() {
        physics = &engine.AddSubsystem<PhysicsWorld>();
        engine.AddSubsystem<CameraBrainSystem>(engine);
        GameObject& object = engine.CreateObject("Main Camera");
        camera = object.AddComponent<Camera>();
        brain = object.AddComponent<CameraBrain>();
    }

    // Each view gets an object of its own. With equal priorities the order of creation matters,
    // since the newer view wins.
    VirtualCamera& MakeView(const std::string& name, int priority = 10) {
        auto* view = engine.CreateObject(name).AddComponent<VirtualCamera>();
        view->Priority = priority;
        return *view;
    }

    Transform& MakeTarget(const std::string& name, const glm::vec3& position) {
        Transform& target = engine.CreateObject(name).GetTransform();
        target.SetPosition(position);
        return target;
    }

    Transform& CameraTransform() { return camera->GetTransform(); }

    Engine engine;
    PhysicsWorld* physics = nullptr;
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
};

// Game code writes lenses freely (a field-of-view slider, a blend): the brain brings a lens
// within the camera's limits instead of handing the camera what it cannot draw.
TEST_F(VcamTest, ALensOutOfTheCamerasLimitsIsBroughtWithinThemWithNoAssert) {
    struct LensCase {
        const char* name;
        LensSettings lens;
        LensSettings drawn;
    };
    const float nan = std::nanf("");
    const LensCase cases[] = {
        {"too narrow, near at the eye, far inside near", {0.f, 0.f, -1.f}, {1.f, 1e-4f, 2e-4f}},
        {"too wide, far short of near", {200.f, 2.f, 1.f}, {179.f, 2.f, 4.f}},
        {"not numbers", {nan, nan, nan}, {60.f, 0.3f, 0.6f}},
    };
    VirtualCamera& view = MakeView("View");
    AssertCapture asserts;
    for (const LensCase& c : cases) {
        SCOPED_TRACE(c.name);
        view.Lens = c.lens;
        engine.RunFrame();
        EXPECT_FLOAT_EQ(camera->FieldOfView(), c.drawn.fieldOfView);
        EXPECT_FLOAT_EQ(camera->NearClipPlane(), c.drawn.nearClipPlane);
        EXPECT_FLOAT_EQ(camera->FarClipPlane(), c.drawn.farClipPlane);
    }
    EXPECT_EQ(asserts.Count(), 0) << asserts.LastMessage();
}

TEST_F(VcamTest, TheCameraTakesTheFollowOffsetInTheTargetsAxesFacesTheAimTargetAndTakesTheLens) {
    Transform& target = MakeTarget("Target", {2, 1, 0});
    target.SetEulerAngles({0, 90, 0});  // facing +X
    VirtualCamera& view = MakeView("View");
    view.Follow = &target;
    view.LookAt = &target;
    view.FollowOffset = {0, 1, -4};  // behind and above, in the target's axes
    view.Lens.fieldOfView = 45.f;
    engine.RunFrame();

    ExpectNear(CameraTransform().Position(), {-2, 2, 0});
    ExpectNear(CameraTransform().Forward(), glm::normalize(glm::vec3(4, -1, 0)));
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 45.f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &view);

    // Without targets the view is its own object's pose.
    view.Follow = nullptr;
    view.LookAt = nullptr;
    view.GetTransform().SetPositionAndRotation({0, 5, -10}, EulerToQuat({30, 0, 0}));
    engine.RunFrame();
    ExpectNear(CameraTransform().Position(), {0, 5, -10});
    ExpectNear(CameraTransform().Forward(), view.GetTransform().Forward());
}

TEST_F(VcamTest, TheBrainPlacesTheCameraAfterEveryPerFrameAndLateStepOfTheFrame) {
    Transform& target = MakeTarget("Player", {0, 0, 0});
    target.GetGameObject().AddComponent<Walker>();
    Transform& late = MakeTarget("Late", {0, 0, 0});
    late.SetParent(&target, false);
    late.GetGameObject().AddComponent<LateWalker>();
    VirtualCamera& view = MakeView("View");
    view.Follow = &late;
    view.FollowOffset = {0, 0, -3};
    // After three frames the parent is at x = 3 and the child 3 further, so 6. A camera placed
    // before the late step would be at 5, and one placed before both steps at 4.
    engine.RunFrames(3);
    ExpectNear(CameraTransform().Position(), {6, 0, -3});  // both moved 3 m this far
}

TEST_F(VcamTest, TheHighestPriorityLiveViewWinsAndTheNewestWinsATie) {
    VirtualCamera& first = MakeView("First");
    first.GetTransform().SetPosition({1, 0, 0});
    VirtualCamera& second = MakeView("Second");
    second.GetTransform().SetPosition({2, 0, 0});
    VirtualCamera& low = MakeView("Low", 5);
    low.GetTransform().SetPosition({3, 0, 0});

    engine.RunFrame();
    EXPECT_EQ(LiveVirtualCamera(engine), &second) << "same priority: the newer";
    ExpectNear(CameraTransform().Position(), {2, 0, 0});

    // Switching views by their objects: the one activated last is live.
    first.GetGameObject().SetActive(false);
    // Activating the object again makes its view the newest, so it beats the second one at the
    // same priority although it was created earlier.
    first.GetGameObject().SetActive(true);
    engine.RunFrame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), &first);

    // One view is taken out by its object and the other by its component; both ways leave the
    // lower priority as the live one.
    first.GetGameObject().SetActive(false);
    second.SetEnabled(false);
    engine.RunFrame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), &low);

    low.Priority = 1;
    second.SetEnabled(true);
    second.Priority = 20;
    engine.RunFrame();
    EXPECT_EQ(brain->ActiveVirtualCamera(), &second);

    // No live view: the camera stays where it was.
    second.GetGameObject().SetActive(false);
    low.GetGameObject().SetActive(false);
    // The last live view stood at (2, 0, 0), and the camera keeps that place and does not fall
    // back to the origin or to a view that is switched off.
    engine.RunFrame();
    EXPECT_EQ(LiveVirtualCamera(engine), nullptr);
    ExpectNear(CameraTransform().Position(), {2, 0, 0});
}

TEST_F(VcamTest, AWallBetweenTheTargetAndTheCameraPullsTheCameraInFrontOfIt) {
    Transform& target = MakeTarget("Target", {0, 1, 0});
    VirtualCamera& view = MakeView("View");
    view.Follow = &target;
    view.LookAt = &target;
    view.FollowOffset = {0, 0, -5};
    auto* collider = view.GetGameObject().AddComponent<CameraCollider>();
    // The camera is kept clear of walls as a sphere: with the near face at -2.75, a radius of 0.25
    // puts its centre at -2.5.
    collider->Radius = 0.25f;
    collider->MinimumDistanceFromTarget = 0.5f;

    GameObject& wall = engine.CreateObject("Wall");
    wall.GetTransform().SetPosition({0, 1, -3});
    wall.SetLayer(3);
    auto* box = wall.AddComponent<BoxCollider>();
    box->SetSize({4, 4, 0.5f});  // its near face at z = -2.75
    engine.RunFrames(3);
    ExpectNear(CameraTransform().Position(), {0, 1, -2.5f});  // the sphere touches at -2.75
    EXPECT_TRUE(collider->CameraWasDisplaced());
    ExpectNear(CameraTransform().Forward(), {0, 0, 1});  // still facing the target

    // Layers outside the mask and triggers do not stop it.
    collider->CollideAgainst = ~LayerBit(3);
    engine.RunFrame();
    ExpectNear(CameraTransform().Position(), {0, 1, -5});
    EXPECT_FALSE(collider->CameraWasDisplaced());
    // With all layers back in the mask, only the trigger flag can explain that the wall is
    // ignored.
    collider->CollideAgainst = 0xFFFFFFFFu;
    box->SetIsTrigger(true);
    engine.RunFrames(3);
    ExpectNear(CameraTransform().Position(), {0, 1, -5});

    // A wall right at the target: never nearer than the minimum.
    box->SetIsTrigger(false);
    wall.GetTransform().SetPosition({0, 1, -0.5f});
    // The near face is now at -0.45, and a touching sphere would sit 0.2 from the target. The
    // minimum of 0.5 wins over the clearance, so the camera stops at -0.5.
    box->SetSize({4, 4, 0.1f});
    engine.RunFrames(3);
    ExpectNear(CameraTransform().Position(), {0, 1, -0.5f});
}

// A wall just behind the target (its near face 0.6 m away) on open ground: rather than sit
// against the target's head, the camera rises over it, as far away as it may be, looking down.
TEST_F(VcamTest, AWallCloseBehindTheTargetLiftsTheCameraOverItInsteadOfPressingItIn) {
    Transform& target = MakeTarget("Target", {0, 1.6f, 0});
    VirtualCamera& view = MakeView("View");
    view.Follow = &target;
    view.LookAt = &target;
    view.FollowOffset = {0, 0.3f, -4.5f};
    auto* collider = view.GetGameObject().AddComponent<CameraCollider>();
    collider->Radius = 0.2f;
    collider->MinimumDistanceFromTarget = 0.5f;
    collider->RiseBelowDistance = 1.8f;
    collider->MaxRiseAngle = 85.f;

    GameObject& wall = engine.CreateObject("Wall");
    wall.GetTransform().SetPosition({0, 1.1f, -0.85f});
    wall.AddComponent<BoxCollider>()->SetSize({12, 2.2f, 0.5f});  // up to y = 2.2
    engine.RunFrames(3);
    const glm::vec3 camera = CameraTransform().Position();
    const glm::vec3 head = target.Position();
    EXPECT_TRUE(collider->CameraRose());
    EXPECT_GE(glm::distance(camera, head), 1.8f - 1e-3f) << "kept out of the head";
    EXPECT_GT(camera.y, 2.2f) << "over the wall";
    EXPECT_LT(camera.z, head.z) << "still behind the target, on its heading";
    EXPECT_NEAR(camera.x, 0.f, 1e-3f);
    ExpectNear(CameraTransform().Forward(), glm::normalize(head - camera));

    // Without the rise it would be pressed to its minimum distance against the head.
    collider->RiseBelowDistance = 0.f;
    engine.RunFrame();
    EXPECT_FALSE(collider->CameraRose());
    EXPECT_NEAR(glm::distance(CameraTransform().Position(), head), 0.5f, 1e-3f);

    // A wall far enough away pulls the camera in along its line, without rising.
    collider->RiseBelowDistance = 1.8f;
    wall.GetTransform().SetPosition({0, 1.1f, -3.25f});
    engine.RunFrames(3);
    EXPECT_FALSE(collider->CameraRose());
    EXPECT_TRUE(collider->CameraWasDisplaced());
    EXPECT_GT(glm::distance(CameraTransform().Position(), head), 1.8f);
    EXPECT_LT(glm::distance(CameraTransform().Position(), head), 3.f);

    // Under a low ceiling too there is no way up: as far as it can, and never nearer than
    // the minimum (the figure fades from there, see the renderer).
    GameObject& roof = engine.CreateObject("Roof");
    roof.GetTransform().SetPosition({0, 2.45f, 0});
    roof.AddComponent<BoxCollider>()->SetSize({12, 0.5f, 12});
    wall.GetTransform().SetPosition({0, 1.1f, -0.85f});
    engine.RunFrames(3);
    EXPECT_LT(glm::distance(CameraTransform().Position(), head), 1.f);
    EXPECT_GE(glm::distance(CameraTransform().Position(), head), 0.5f - 1e-3f);
}

// With a rise speed the camera swings up over the target at that pace, never by a step of
// the search, and comes down again the same way once the wall is gone.
TEST_F(VcamTest, TheRiseOverTheTargetFollowsTheWallAtItsSpeed) {
    Transform& target = MakeTarget("Target", {0, 1.6f, 0});
    VirtualCamera& view = MakeView("View");
    view.Follow = &target;
    view.LookAt = &target;
    view.FollowOffset = {0, 0.3f, -4.5f};
    auto* collider = view.GetGameObject().AddComponent<CameraCollider>();
    collider->MinimumDistanceFromTarget = 0.5f;
    collider->RiseBelowDistance = 1.8f;
    collider->MaxRiseAngle = 85.f;
    collider->RiseSpeed = 90.f;
    engine.RunFrames(2);  // open ground: the first frame has nothing to rise for

    GameObject& wall = engine.CreateObject("Wall");
    wall.GetTransform().SetPosition({0, 1.1f, -0.85f});
    wall.AddComponent<BoxCollider>()->SetSize({12, 2.2f, 0.5f});
    const glm::vec3 head = target.Position();
    auto elevation = [&] {
        const glm::vec3 line = glm::normalize(CameraTransform().Position() - head);
        return glm::degrees(std::asin(line.y));
    };
    const float maxStep = 90.f / 60.f + 0.01f;  // degrees a frame at 60 frames a second
    float last = elevation();
    int frames = 0;
    for (; frames < 120 && (frames < 2 || std::abs(elevation() - last) > 1e-3f); ++frames) {
        last = elevation();
        engine.RunFrame();
        EXPECT_LE(elevation() - last, maxStep) << "frame " << frames;
        EXPECT_GE(glm::distance(CameraTransform().Position(), head), 0.5f - 1e-3f);
    }
    EXPECT_TRUE(collider->CameraRose());
    EXPECT_GT(frames, 20) << "a swing of tens of degrees takes many frames";
    EXPECT_GE(glm::distance(CameraTransform().Position(), head), 1.8f - 1e-3f)
        << "where it rises to at once without a speed";

    wall.SetActive(false);
    for (int i = 0; i < 120; ++i) {
        last = elevation();
        engine.RunFrame();
        EXPECT_GE(elevation() - last, -maxStep) << "down again frame " << i;
    }
    EXPECT_FALSE(collider->CameraRose());
    ExpectNear(CameraTransform().Position(), head + glm::vec3(0, 0.3f, -4.5f));
}

TEST_F(VcamTest, NoiseShakesWithinItsAmplitudeTimesTheGainSmoothlyAndNotAtAllAtGainZero) {
    VirtualCamera& view = MakeView("View");
    view.GetTransform().SetPosition({0, 2, 0});
    auto* noise = view.GetGameObject().AddComponent<MultiChannelPerlin>();
    noise->PositionAmplitude = {0.5f, 0.5f, 0.f};
    noise->RotationAmplitude = {2.f, 2.f, 0.f};
    noise->Frequency = 3.f;
    noise->AmplitudeGain = 0.f;
    engine.RunFrames(10);
    // Exact on purpose: a gain of 0 must add nothing, not merely very little.
    ExpectNear(CameraTransform().Position(), {0, 2, 0}, 0.f);

    noise->AmplitudeGain = 2.f;
    // This frame also comes before `previous` is read, so the jump from rest into the noise does
    // not count as a step between frames.
    engine.RunFrame();  // the gain itself changes at once
    float largest = 0.f;
    float largestStep = 0.f;
    glm::vec3 previous = CameraTransform().Position();
    for (int frame = 0; frame < 240; ++frame) {
        engine.RunFrame();
        const glm::vec3 position = CameraTransform().Position();
        largest = std::max(largest, glm::distance(position, glm::vec3(0, 2, 0)));
        largestStep = std::max(largestStep, glm::distance(position, previous));
        previous = position;
        EXPECT_NEAR(position.z, 0.f, 1e-4f) << "no amplitude forward";
    }
    EXPECT_GT(largest, 0.1f) << "it does shake";
    // Each of the two axes reaches at most 0.5 * 2 = 1, so the farthest corner is sqrt(2) = 1.414
    // away. The small addition allows for rounding.
    EXPECT_LE(largest, std::sqrt(2.f) * 0.5f * 2.f + 1e-4f);
    EXPECT_LT(largestStep, 0.3f) << "smooth: no jumps between frames";

    // The shake is an offset on top of the view's pose and does not build up, so the exact place
    // is back one frame after the gain drops.
    noise->AmplitudeGain = 0.f;
    engine.RunFrame();
    ExpectNear(CameraTransform().Position(), {0, 2, 0}, 0.f);
}

TEST_F(VcamTest, AChangeOfViewBlendsOverTheDefaultBlendOrCutsWithoutOne) {
    VirtualCamera& a = MakeView("A");
    a.GetTransform().SetPosition({0, 0, 0});
    a.Lens.fieldOfView = 40.f;
    VirtualCamera& b = MakeView("B");
    b.GetTransform().SetPosition({10, 0, 0});
    b.Lens.fieldOfView = 80.f;
    b.GetGameObject().SetActive(false);
    brain->DefaultBlend = 1.f;
    engine.RunFrame();
    ExpectNear(CameraTransform().Position(), {0, 0, 0});  // the first view is taken at once

    b.GetGameObject().SetActive(true);
    engine.RunFrames(30);  // half a second: half-way on the smooth curve
    ExpectNear(CameraTransform().Position(), {5, 0, 0}, 0.05f);
    EXPECT_NEAR(camera->FieldOfView(), 60.f, 0.5f);
    EXPECT_TRUE(brain->IsBlending());
    engine.RunFrames(31);
    ExpectNear(CameraTransform().Position(), {10, 0, 0});
    EXPECT_FALSE(brain->IsBlending());

    brain->DefaultBlend = 0.f;
    b.GetGameObject().SetActive(false);
    engine.RunFrame();
    ExpectNear(CameraTransform().Position(), {0, 0, 0});
}

TEST_F(VcamTest, AHeldBrainLeavesTheCameraToWhoeverHoldsItUntilTheLastRelease) {
    VirtualCamera& view = MakeView("View");
    view.GetTransform().SetPosition({1, 2, 3});
    engine.RunFrame();
    // Holds are counted: after two of them the first release still leaves the camera at the place
    // set by hand.
    brain->Hold();
    brain->Hold();
    CameraTransform().SetPosition({9, 9, 9});
    engine.RunFrame();
    brain->Release();
    engine.RunFrame();
    ExpectNear(CameraTransform().Position(), {9, 9, 9});
    brain->Release();
    // The count must not drop below zero, or a later hold would be cancelled out by this extra
    // release.
    brain->Release();  // one too many changes nothing
    engine.RunFrame();
    ExpectNear(CameraTransform().Position(), {1, 2, 3});
    EXPECT_FALSE(brain->IsHeld());
}

}  // namespace
}  // namespace engine::vcam
