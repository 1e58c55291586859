// The camera rig: the rotator's drags, limits and follow target, the virtual camera owner's
// switching, field of view and shakes, and the scripted views.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "camera/camera_view.h"
#include "camera/rotator.h"
#include "camera/virtual_camera.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/transform.h"
#include "engine/vcam.h"

namespace parkour {
namespace {

// Compares by distance, so the tolerance bounds the whole offset and not each axis; the default is
// a millimetre. The message prints both points, because the distance alone would not tell which
// axis is off.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(glm::distance(actual, expected), 0.f, tolerance)
        << "actual (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected ("
        << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// ---- Rotator -----------------------------------------------------------------------------

struct RotatorTest : ::testing::Test {
    engine::Engine engine;
    RotatorPZ* rotator = nullptr;
    engine::Transform* cft = nullptr;

    // A pivot with its follow target; strength 0.5 °/px at full strength; pitch −20..40 in
    // third person, up to 70 in first person.
    void MakeRig(const glm::vec3& startEuler = {0.f, 0.f, 0.f}) {
        engine::GameObject& pivot = engine.CreateObject("Rig");
        // Set before the rotator is added and started, because the start step reads its first
        // target angles from the pivot.
        pivot.GetTransform().SetEulerAngles(startEuler);
        cft = &engine.CreateObject("CFT", &pivot.GetTransform()).GetTransform();
        rotator = pivot.AddComponent<RotatorPZ>();
        // The strength is base plus range times the setting: 0.2 + 0.3 × 1 = 0.5 at full, 0.35 at
        // one half and 0.2 at zero.
        rotator->baseRotateStrength = 0.2f;
        rotator->rotateStrengthRange = 0.3f;
        rotator->minAngleX = -20.f;
        rotator->maxAngleXTPS = 40.f;
        rotator->maxAngleXFPS = 70.f;
        rotator->cft = cft;
        rotator->normalCftPos = {0.f, 1.6f, 0.f};
        rotator->climbLadderCftPos = {0.f, 1.6f, -0.4f};
        rotator->climbCftPos = {0.f, 2.f, 0.f};
        rotator->cftUpdateSpeed = 6.f;
        engine.RunFrame();  // the start step
    }
};

TEST_F(RotatorTest,
       ADragTurnsTheYawFreelyAndThePitchWithinItsLimitsAndAViewSwitchOnlyMovesTheNextLimit) {
    MakeRig();
    EXPECT_FLOAT_EQ(rotator->rotateStrength, 0.5f) << "full strength from the start";
    EXPECT_TRUE(rotator->isTPS);

    rotator->UpdateInput({100.f, -20.f});  // right and down: yaw +50, pitch +10
    EXPECT_FLOAT_EQ(rotator->targetAngle.y, 50.f);
    EXPECT_FLOAT_EQ(rotator->targetAngle.x, 10.f);
    // 800 px × 0.5 = 400 on top of 50. Keeping the sum unwrapped lets the yaw pass a full turn
    // without a jump in its target.
    rotator->UpdateInput({800.f, 0.f});
    EXPECT_FLOAT_EQ(rotator->targetAngle.y, 450.f) << "the yaw is not wrapped";

    rotator->UpdateInput({0.f, -200.f});  // would lift to 110
    EXPECT_FLOAT_EQ(rotator->targetAngle.x, 40.f) << "stops at MaxAngle";
    rotator->ToggleView(false);
    EXPECT_FLOAT_EQ(rotator->targetAngle.x, 40.f) << "the switch alone moves nothing";
    // The pitch asks for 40 + 100 = 140 and stops at the first-person 70. Back in third person it
    // keeps 70 until the next drag, which asks for 71 and lands on 40.
    rotator->UpdateInput({0.f, -200.f});
    EXPECT_FLOAT_EQ(rotator->targetAngle.x, 70.f) << "the next drag meets the new limit";
    rotator->ToggleView(true);
    rotator->UpdateInput({0.f, -2.f});
    EXPECT_FLOAT_EQ(rotator->targetAngle.x, 40.f);
    // A drag upwards lowers the pitch: 40 - 200 = -160, held at -20.
    rotator->UpdateInput({0.f, 400.f});
    EXPECT_FLOAT_EQ(rotator->targetAngle.x, -20.f) << "stops at minAngleX";

    rotator->UpdateInput({0.000001f, 0.f});
    EXPECT_FLOAT_EQ(rotator->targetAngle.y, 450.f) << "a zero drag changes nothing";

    // The frame carries the targets over to the transforms, yaw to the pivot and pitch to the
    // follow target below it. Angles read back lie in [0, 360), so 450 shows as 90 and -20 as 340.
    engine.RunFrame();
    EXPECT_NEAR(rotator->GetTransform().EulerAngles().y, 90.f, 1e-3f);
    EXPECT_NEAR(cft->LocalEulerAngles().x, 340.f, 1e-3f);
}

TEST_F(RotatorTest, WithMinAngleAboveMaxAngleADragGivesMinBelowItAndMaxOtherwise) {
    MakeRig();
    // With crossed limits the order of the clamp shows: the minimum is tested first, and a value
    // not below it gets the smaller of itself and the maximum. The result can thus be below the
    // minimum.
    rotator->minAngleX = 50.f;  // above the third-person 40
    struct Case {
        float from, dragY, expected;
    };
    const Case cases[] = {
        {0.f, 2.f, 50.f},    // x = -1 < 50: min
        {45.f, 0.f, 50.f},   // x = 45 < 50: min
        {55.f, 0.f, 40.f},   // x = 55: not below min, so the smaller of 55 and 40
        {60.f, -2.f, 40.f},  // x = 61: likewise
        {50.f, 0.2f, 50.f},  // x = 49.9 < 50: min
    };
    for (const Case& c : cases) {
        // Written straight to the field, past the clamp, so that the drag on the next line is what
        // applies it.
        rotator->targetAngle.x = c.from;
        // The sideways pixel keeps the drag from being zero in the rows where dragY is 0, as a
        // zero drag is ignored and would clamp nothing.
        rotator->UpdateInput({1.f, c.dragY});
        EXPECT_FLOAT_EQ(rotator->targetAngle.x, c.expected) << "from " << c.from;
    }
    rotator->SetTargetAngleX(10.f);
    EXPECT_FLOAT_EQ(rotator->targetAngle.x, 50.f) << "set through the same clamp";
}

TEST_F(RotatorTest, ANegativeStartPitchIsReadNearThreeSixtyAndTheFirstDragClampsIt) {
    MakeRig({-10.f, 30.f, 0.f});
    // The start pitch is read as an angle in [0, 360) and is not clamped: -10 arrives as 350. The
    // first drag then takes the pitch to the upper limit, although it began below the horizon.
    EXPECT_NEAR(rotator->targetAngle.x, 350.f, 1e-3f);
    EXPECT_NEAR(rotator->targetAngle.y, 30.f, 1e-3f);
    rotator->UpdateInput({0.f, 2.f});  // x = 349: not below min, the smaller of it and 40
    EXPECT_FLOAT_EQ(rotator->targetAngle.x, 40.f);
}

TEST_F(RotatorTest, TheFollowTargetGlidesToTheClimbPositionsAndRefocusTakesThePivotsFacing) {
    MakeRig();
    cft->SetLocalPosition({0.f, 1.6f, 0.f});
    // The step is a share of the distance left, not a length: a tenth of the 0.4 m from 1.6 to 2
    // is 0.04, which gives 1.64. It is taken within the call, before a frame runs.
    rotator->UpdateClimbState(false, true);  // a ledge: one step of 1/60 × 6 = 0.1
    ExpectNear(cft->LocalPosition(), {0.f, 1.64f, 0.f});
    // Two seconds of such steps leave a remainder far below the tolerance, since the distance
    // shrinks by a tenth each time.
    for (int i = 0; i < 120; ++i) engine.RunFrame();
    ExpectNear(cft->LocalPosition(), {0.f, 2.f, 0.f});
    // The first argument is the ladder and the second the ledge. With both set, the ladder's
    // position is the target.
    rotator->UpdateClimbState(true, true);
    EXPECT_EQ(rotator->cftTargetPos, rotator->climbLadderCftPos) << "a ladder wins";
    rotator->UpdateClimbState(false, false);
    EXPECT_EQ(rotator->cftTargetPos, rotator->normalCftPos);

    rotator->UpdateRotateStrength(0.f);
    EXPECT_FLOAT_EQ(rotator->rotateStrength, 0.2f);
    rotator->UpdateRotateStrength(0.5f);
    EXPECT_FLOAT_EQ(rotator->rotateStrength, 0.35f);

    // Reaches the follow target at once: the angle is read back with no frame in between.
    rotator->SetAngleX(25.f);
    EXPECT_NEAR(cft->LocalEulerAngles().x, 25.f, 1e-3f);

    // A stale yaw, to prove that Refocus replaces it with the pivot's facing. The pivot's -90
    // comes back as 270.
    rotator->targetAngle.y = 10.f;
    rotator->GetTransform().SetEulerAngles({0.f, -90.f, 0.f});
    rotator->Refocus(true);
    EXPECT_NEAR(rotator->targetAngle.y, 270.f, 1e-3f) << "in [0, 360)";
}

// ---- Virtual camera owner ----------------------------------------------------------------

struct ControllerTest : ::testing::Test {
    engine::Engine engine;
    VirtualCameraControllerPZ* controller = nullptr;
    // In the order of the owner's camera list, so an index means the same view in both.
    std::vector<engine::vcam::VirtualCamera*> views;

    void MakeController(int count) {
        for (int i = 0; i < count; ++i) {
            engine::GameObject& object = engine.CreateObject("View " + std::to_string(i));
            views.push_back(object.AddComponent<engine::vcam::VirtualCamera>());
            // The noise starts silent, so a gain other than 0 in a test comes from a shake.
            object.AddComponent<engine::vcam::MultiChannelPerlin>()->AmplitudeGain = 0.f;
            // One view is active at the start, the first, which is also the one the owner takes as
            // current when it wakes.
            object.SetActive(i == 0);
        }
        // Authored fields are set before the owner wakes, as content sets them.
        engine::GameObject& object = engine.CreateObject("Cameras");
        // Switched off before the component is added, which holds back its waking until the list
        // and ranges are filled in.
        object.SetActive(false);
        controller = object.AddComponent<VirtualCameraControllerPZ>();
        for (auto* view : views) controller->cameras.push_back(view);
        controller->minFOV = 40.f;
        controller->maxFOV = 90.f;
        controller->bigShakeMagnitude = 3.f;
        controller->smallShakeMagnitude = 1.f;
        controller->smallShakeDuration = 0.25f;
        // Wakes the owner, which takes the first camera of the list, or none from an empty list.
        object.SetActive(true);
        EXPECT_EQ(controller->currentCamera.Get(), views.empty() ? nullptr : views.front());
    }
    float Gain(int index) {
        const auto* view = views[static_cast<std::size_t>(index)];
        return view->GetComponent<engine::vcam::MultiChannelPerlin>()->AmplitudeGain;
    }
    void RunSeconds(float seconds) {
        // Rounded and not cut off, so that a product just under a whole number does not lose a
        // frame.
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60.f)); ++i) engine.RunFrame();
    }
};

TEST_F(ControllerTest, SwitchingWithOneCameraDeactivatesAndReactivatesTheSameOne) {
    MakeController(1);
    // The view is active before and after the switch, so its final state cannot tell whether it
    // was switched off in between. Counting OnDisable can.
    struct Counter : engine::Component {
        int disables = 0;
        void OnDisable() override { ++disables; }
    };
    const auto* counter = views[0]->GetGameObject().AddComponent<Counter>();
    controller->SwitchCamera();
    EXPECT_EQ(counter->disables, 1);
    EXPECT_TRUE(views[0]->GetGameObject().ActiveSelf());
    EXPECT_EQ(controller->currentCamera.Get(), views[0]);
    // The next index wraps round: (0 + 1) mod 1 is 0 again.
    EXPECT_EQ(controller->currentCameraIndex, 0);
}

TEST_F(ControllerTest, SwitchingGoesRoundTheListAndFollowingEnablesTheCurrentView) {
    MakeController(3);
    // Disables the component, not its object, so that following has something to restore. With
    // false as second argument the current view is kept; with true, as in the loop, the owner
    // moves on to the next.
    views[0]->SetEnabled(false);
    controller->SetCameraFollow(nullptr, false);
    EXPECT_TRUE(views[0]->Enabled());
    // Starting from 0, three switches give 1, 2 and back to 0, and after each one a single view is
    // active.
    for (int expected : {1, 2, 0}) {
        controller->SetCameraFollow(nullptr, true);
        EXPECT_EQ(controller->currentCameraIndex, expected);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(views[static_cast<std::size_t>(i)]->GetGameObject().ActiveSelf(),
                      i == expected);
    }
    EXPECT_EQ(engine::vcam::LiveVirtualCamera(engine), views[0]);
}

// With an empty list there is no current camera, no lens and no noise, so each call must return
// without touching one.
TEST_F(ControllerTest, WithoutCamerasNothingHappens) {
    MakeController(0);
    controller->SwitchCamera();
    controller->SetFOV(0.5f);
    controller->CameraSmallShake();
    EXPECT_EQ(controller->currentCamera.Get(), nullptr);
    EXPECT_EQ(controller->currentCameraIndex, 0);
}

TEST_F(ControllerTest, TheFieldOfViewSettingSpansTheRangeClamped) {
    MakeController(2);
    // The setting runs from 0 to 1 over 40 to 90: one half gives 40 + 0.5 × 50 = 65. Values
    // outside are held to the ends, -3 to 0 and 7 to 1.
    const std::pair<float, float> cases[] = {
        {0.f, 40.f}, {0.5f, 65.f}, {1.f, 90.f}, {-3.f, 40.f}, {7.f, 90.f}};
    for (auto [percent, fov] : cases) {
        controller->SetFOV(percent);
        EXPECT_FLOAT_EQ(views[0]->Lens.fieldOfView, fov) << percent;
    }
    EXPECT_FLOAT_EQ(views[1]->Lens.fieldOfView, 60.f) << "only the current view";
}

// In time: the big shake runs from 0 to 1 s, and the small one, from 0.5 s, ends at 0.75 s and
// silences both. The third starts at 0.8 s for two seconds but is cut at 1 s by the first one's
// end. A new shake replaces the gain and leaves the earlier end times standing.
TEST_F(ControllerTest, AShakeEndsAfterItsTimeAndEachShakeEndsTheNoiseAtItsOwnTime) {
    MakeController(2);
    controller->CameraBigShake(1.f);
    EXPECT_FLOAT_EQ(Gain(0), 3.f);
    RunSeconds(0.5f);
    controller->CameraSmallShake();  // 0.25 s, ends first
    EXPECT_FLOAT_EQ(Gain(0), 1.f);
    RunSeconds(0.3f);
    EXPECT_FLOAT_EQ(Gain(0), 0.f) << "the small shake ended the noise";
    controller->CameraBigShake(2.f);  // 0.8 s in: the first shake still ends it at 1 s
    RunSeconds(0.25f);
    EXPECT_FLOAT_EQ(Gain(0), 0.f);

    // The noise found first stays the one shaken, also after a switch.
    controller->SwitchCamera();
    // View 1 is current by now, yet the gain rises on view 0.
    controller->CameraSmallShake();
    EXPECT_FLOAT_EQ(Gain(0), 1.f);
    EXPECT_FLOAT_EQ(Gain(1), 0.f);
}

// ---- Scripted views ----------------------------------------------------------------------

struct ViewTest : ::testing::Test {
    engine::Engine engine;
    engine::Camera* camera = nullptr;
    engine::vcam::CameraBrain* brain = nullptr;
    engine::vcam::VirtualCamera* playerView = nullptr;

    // Sets the scene the views start from: a tagged main camera driven by the brain, and one
    // virtual camera. The frame at the end lets the brain bring the camera to (0, 2, -5), where
    // the glide below begins and where the camera returns after a view.
    ViewTest() {
        engine.AddSubsystem<engine::vcam::CameraBrainSystem>(engine);
        engine::GameObject& object = engine.CreateObject("Main Camera");
        object.SetTag("MainCamera");
        camera = object.AddComponent<engine::Camera>();
        brain = object.AddComponent<engine::vcam::CameraBrain>();
        playerView = engine.CreateObject("Player View").AddComponent<engine::vcam::VirtualCamera>();
        playerView->GetTransform().SetPosition({0.f, 2.f, -5.f});
        engine.RunFrame();
    }

    // Makes a point whose camera stands `distance` metres behind it, against its facing. A point
    // at (10, 1, 0) with yaw 90 faces +X, so a distance of 2 puts the camera at (8, 1, 0).
    CameraViewPointPZ& MakePoint(const std::string& name, const glm::vec3& position, float yaw,
                                 float time, bool smooth, float distance = 2.f) {
        engine::GameObject& object = engine.CreateObject(name);
        object.GetTransform().SetPositionAndRotation(position,
                                                     engine::EulerToQuat({0.f, yaw, 0.f}));
        auto* point = object.AddComponent<CameraViewPointPZ>();
        point->viewTime = time;
        point->smooth = smooth;
        point->viewDistance = distance;
        // The name is copied into the callback, which runs long after this function has returned.
        // The fixture is captured by pointer and has to outlive the engine's frames, which it does
        // as it owns the engine.
        point->OnView.Add([this, name] { viewed.push_back(name); });
        return *point;
    }
    glm::vec3 CameraPosition() const { return camera->GetTransform().Position(); }

    // Names of the points in the order in which their OnView fired.
    std::vector<std::string> viewed;
};

TEST_F(ViewTest, ASmoothViewOfNoTimeCutsAtOnceAndWaitsNoTime) {
    CameraViewPointPZ& point = MakePoint("Door", {10.f, 1.f, 0.f}, 90.f, 0.f, true);
    // A routine runs up to its first wait inside StartRoutine. With no time to glide or hold there
    // is no wait, so it is finished when the call returns.
    const engine::RoutineHandle handle = engine.StartRoutine(point.IEView());
    EXPECT_FALSE(engine.Routines().IsRunning(handle)) << "over before the next frame";
    // Checked before a frame runs, because the brain moves the camera back in the next one.
    ExpectNear(CameraPosition(), {8.f, 1.f, 0.f});  // 2 m behind, facing +X
    ExpectNear(camera->GetTransform().Forward(), {1.f, 0.f, 0.f});
    EXPECT_EQ(viewed, (std::vector<std::string>{"Door"}));
    engine.RunFrame();
    ExpectNear(CameraPosition(), {0.f, 2.f, -5.f});  // the brain takes the camera back
}

TEST_F(ViewTest, ASmoothViewGlidesForItsTimeThenHoldsItWhileTheBrainWaits) {
    // With a distance of 0 the camera goes to the point itself. The one second counts twice, first
    // for the glide and then for the hold, so the whole view takes about 120 frames.
    CameraViewPointPZ& point = MakePoint("Boss", {0.f, 2.f, 5.f}, 0.f, 1.f, true, 0.f);
    const engine::RoutineHandle handle = engine.StartRoutine(point.IEView());
    // The brain is held from the start of the routine; otherwise it would put the camera back on
    // the player view during the glide.
    EXPECT_TRUE(brain->IsHeld());
    for (int i = 0; i < 30; ++i) engine.RunFrame();
    ExpectNear(CameraPosition(), {0.f, 2.f, 0.f}, 0.1f);  // half-way from −5 to 5
    EXPECT_TRUE(viewed.empty());
    // At 61 frames the glide is over. OnView fires on arrival, which is why the list was still
    // empty half-way.
    for (int i = 0; i < 31; ++i) engine.RunFrame();
    ExpectNear(CameraPosition(), {0.f, 2.f, 5.f});
    EXPECT_EQ(viewed.size(), 1u);
    // Frame 116 is still inside the two seconds, and the ten frames that follow pass their end and
    // release the brain.
    for (int i = 0; i < 55; ++i) engine.RunFrame();
    EXPECT_TRUE(engine.Routines().IsRunning(handle)) << "held for its time";
    ExpectNear(CameraPosition(), {0.f, 2.f, 5.f});
    for (int i = 0; i < 10; ++i) engine.RunFrame();
    EXPECT_FALSE(engine.Routines().IsRunning(handle));
    EXPECT_FALSE(brain->IsHeld());
    ExpectNear(CameraPosition(), {0.f, 2.f, -5.f});
}

TEST_F(ViewTest, AGroupPlaysItsPointsInOrderSkippingEmptyOnesAndAStoppedViewGivesTheCameraBack) {
    CameraViewPointPZ& first = MakePoint("First", {0.f, 0.f, 0.f}, 0.f, 0.5f, false);
    CameraViewPointPZ& gone = MakePoint("Gone", {5.f, 0.f, 0.f}, 0.f, 0.5f, false);
    CameraViewPointPZ& last = MakePoint("Last", {9.f, 0.f, 0.f}, 0.f, 0.5f, false);
    auto* group = engine.CreateObject("Group").AddComponent<CameraViewGroupPZ>();
    group->viewPoints = {&first, nullptr, &gone, &last};
    // Destroyed before the group plays, with a frame in between, so its entry must count as empty
    // just like the null one.
    engine.Destroy(&gone.GetGameObject());
    engine.RunFrame();
    group->View();
    // The points take 30 frames each. After 40 the first is over and the last is being held, 2 m
    // behind x = 9 at z = -2. Had an empty entry used up time, the last point would not be reached
    // yet.
    for (int i = 0; i < 40; ++i) engine.RunFrame();
    EXPECT_EQ(viewed, (std::vector<std::string>{"First", "Last"}));
    ExpectNear(CameraPosition(), {9.f, 0.f, -2.f});
    // Stops the group in the middle of a hold. The brain must be released here as well, or it
    // would stay held with no routine left to free it.
    group->StopAllRoutines();
    EXPECT_FALSE(brain->IsHeld());

    auto* empty = engine.CreateObject("Empty").AddComponent<CameraViewGroupPZ>();
    // No points means no wait, so the routine ends inside StartRoutine.
    const engine::RoutineHandle handle = engine.StartRoutine(empty->IEView());
    EXPECT_FALSE(engine.Routines().IsRunning(handle));
}

TEST_F(ViewTest, WithoutAMainCameraAViewEndsAtOnce) {
    // An inactive object is not found as the main camera. The view then ends without waiting its
    // second and without firing OnView.
    camera->GetGameObject().SetActive(false);
    CameraViewPointPZ& point = MakePoint("Door", {10.f, 1.f, 0.f}, 90.f, 1.f, true);
    const engine::RoutineHandle handle = engine.StartRoutine(point.IEView());
    EXPECT_FALSE(engine.Routines().IsRunning(handle));
    EXPECT_TRUE(viewed.empty());
}

}  // namespace
}  // namespace parkour
