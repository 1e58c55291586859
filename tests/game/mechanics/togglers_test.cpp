/*
 * Tests the togglers, which bring something into an open or closed state, and the mover, which
 * animates an item's graphic. Calls take an optional finish callback, and most tests count those
 * callbacks to pin down when one comes, and when it must not. Some togglers finish within the call
 * itself, while animated ones need frames to run, so the frame counts are chosen to fall clearly
 * before or after an end. Groups build on this: a group finishes once all its entries have
 * reported.
 */
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "items/items.h"
#include "mechanics/togglers.h"
#include "mechanics_fixture.h"

namespace parkour {
namespace {

struct TogglersTest : MechanicsTest {
    engine::Transform* bridge = nullptr;

    /// A toggler moving `bridge` from the origin (closed) to 10 m along x (open) in a second.
    TransformTogglerPZ& Slider(float seconds = 1.f) {
        engine::GameObject& object = Object("Slider");
        // The moved part hangs below the toggler's object, so the positions in these tests are
        // local ones.
        bridge = &Object("Bridge", &object.GetTransform()).GetTransform();
        auto* toggler = object.AddComponent<TransformTogglerPZ>();
        toggler->main = engine::Ref<engine::Transform>(bridge);
        toggler->timeOpen = seconds;
        // With a linear ease the position follows the time evenly, so half a second into a
        // one-second opening means 5 m.
        toggler->ease = engine::tween::Ease::Linear;
        toggler->openConfig.Position = {10.f, 0.f, 0.f};
        return *toggler;
    }
};

TEST_F(TogglersTest, AnEmptyGroupFinishesAtOnce) {
    auto* group = Object("Group").AddComponent<TogglerGroupPZ>();
    int finished = 0;
    // There is no member to report back, so the group has to call the finish itself, and does so
    // before any frame runs.
    group->Open([&] { ++finished; });
    EXPECT_EQ(finished, 1);
    group->Close([&] { ++finished; });
    EXPECT_EQ(finished, 2);
}

TEST_F(TogglersTest, EmptyEntriesCountAsFinishedButDoNotEndTheGroupEarly) {
    TransformTogglerPZ& slider = Slider(1.f);
    auto* group = Object("Group").AddComponent<TogglerGroupPZ>();
    // The empty entries stand on both sides of the slider and count as finished at once, while the
    // slider needs 60 frames. The group may finish only when the count reaches all three.
    group->toggles = {engine::Ref<TogglerPZ>(), engine::Ref<TogglerPZ>(&slider),
                      engine::Ref<TogglerPZ>()};
    int finished = 0;
    group->Open([&] { ++finished; });
    RunSeconds(0.5f);
    EXPECT_EQ(finished, 0) << "the last empty entry must not finish the group early";
    RunSeconds(0.6f);
    EXPECT_EQ(finished, 1);
    RunSeconds(1.f);
    EXPECT_EQ(finished, 1) << "exactly once";
}

TEST_F(TogglersTest, AGroupWithAnInertMemberNeverFinishes) {
    auto* inert = Object("Inert").AddComponent<ActiveTogglerPZ>();
    auto* unset = Object("NoMain").AddComponent<TransformTogglerPZ>();
    auto* shown = Object("Shown").AddComponent<GroupTogglerPZ>();
    // Both pointers are cast to the base type because a braced list in a range-for needs a single
    // element type. Each group pairs the member with a toggler that finishes at once, so only the
    // silent member can hold the group back.
    for (TogglerPZ* member : {static_cast<TogglerPZ*>(inert), static_cast<TogglerPZ*>(unset)}) {
        auto* group = Object("Group").AddComponent<TogglerGroupPZ>();
        group->toggles = {engine::Ref<TogglerPZ>(shown), engine::Ref<TogglerPZ>(member)};
        bool finished = false;
        group->Open([&] { finished = true; });
        RunSeconds(2.f);
        EXPECT_FALSE(finished) << member->GetGameObject().Name();
    }
}

TEST_F(TogglersTest, OpeningWhileClosingStopsTheCloseAndRunsFromWhereItStands) {
    TransformTogglerPZ& slider = Slider(1.f);
    slider.SetState(true);
    bool closed = false;
    bool opened = false;
    slider.Close([&] { closed = true; });
    // Halfway through closing from 10 m. One frame covers about 0.17 m, so the tolerance of 0.5 m
    // allows for a frame or two.
    RunSeconds(0.5f);
    const float halfway = bridge->LocalPosition().x;
    EXPECT_NEAR(halfway, 5.f, 0.5f);
    slider.Open([&] { opened = true; });
    engine.RunFrame();
    EXPECT_GE(bridge->LocalPosition().x, halfway) << "the open starts from the current pose";
    RunSeconds(1.1f);
    // The interrupted close never calls its finish. Code that waits for that callback must not
    // rely on it once the toggler has been reopened.
    EXPECT_FALSE(closed);
    EXPECT_TRUE(opened);
    EXPECT_NEAR(bridge->LocalPosition().x, 10.f, 1e-3f);
}

TEST_F(TogglersTest, ASpeedBasedAnimationAlreadyAtItsTargetStillTakesATenth) {
    TransformTogglerPZ& slider = Slider(5.f);  // 5 m per second
    // Turns timeOpen from a duration into a speed: 10 m at 5 m per second takes 2 s. Already at
    // the target the distance is 0, and the duration is raised to 0.1 s.
    slider.setSpeedBase = true;
    EXPECT_NEAR(slider.DurationTo(slider.openConfig), 2.f, 1e-4f);
    slider.SetState(true);
    EXPECT_NEAR(slider.DurationTo(slider.openConfig), 0.1f, 1e-6f);
    bool opened = false;
    slider.Open([&] { opened = true; });
    // 4 frames are about 0.07 s and 8 are about 0.13 s, on either side of the 0.1 s minimum.
    engine.RunFrames(4);
    EXPECT_FALSE(opened);
    engine.RunFrames(4);
    EXPECT_TRUE(opened);
}

TEST_F(TogglersTest, SetStateDuringAnAnimationLetsTheTweensCarryOn) {
    TransformTogglerPZ& slider = Slider(1.f);
    slider.Open();
    RunSeconds(0.3f);
    // Writes the closed position at once but leaves the running tween alone, so the following
    // frames overwrite it and the bridge still ends up open.
    slider.SetState(false);
    EXPECT_EQ(bridge->LocalPosition().x, 0.f);
    RunSeconds(1.f);
    EXPECT_NEAR(bridge->LocalPosition().x, 10.f, 1e-3f);
}

TEST_F(TogglersTest, AGroupTogglerShowsOneObjectPerState) {
    auto* toggler = Object("Gate").AddComponent<GroupTogglerPZ>();
    engine::GameObject& on = Object("Open");
    engine::GameObject& off = Object("Closed");
    toggler->onGroup = engine::Ref<engine::GameObject>(&on);
    toggler->offGroup = engine::Ref<engine::GameObject>(&off);
    int finished = 0;
    // No frame runs in this test: the switch and its finish both happen inside the call.
    toggler->Open([&] { ++finished; });
    EXPECT_TRUE(on.ActiveSelf());
    EXPECT_FALSE(off.ActiveSelf());
    toggler->Close([&] { ++finished; });
    EXPECT_FALSE(on.ActiveSelf());
    EXPECT_TRUE(off.ActiveSelf());
    EXPECT_EQ(finished, 2);
}

TEST_F(TogglersTest, AMoverStartedDuringAMoveDropsTheFirstFinish) {
    engine::GameObject& item = Object("Item");
    auto* mover = item.AddComponent<MovingCTransformPZ>();
    engine::Transform& model = Object("Model", &item.GetTransform()).GetTransform();
    mover->graphic = engine::Ref<engine::Transform>(&model);
    int first = 0;
    int second = 0;
    mover->LocalMove({5.f, 0.f, 0.f}, 0.5f, [&] { ++first; });
    RunSeconds(0.2f);
    // Replaces the move 0.2 s into its 0.5 s. The wait below is long enough for either animation
    // to have ended, so a first finish that was still pending would show up.
    mover->LocalJump({0.f, 0.f, 3.f}, 0.3f, 1.f, [&] { ++second; });
    RunSeconds(0.6f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_NEAR(glm::distance(model.LocalPosition(), glm::vec3(0.f, 0.f, 3.f)), 0.f, 1e-3f);
    EXPECT_EQ(item.GetTransform().LocalPosition(), glm::vec3(0.f)) << "the owner stays put";
}

TEST_F(TogglersTest, ADestroyedMoverCallsNoFinishAndASnapDoesNotStopAMove) {
    engine::GameObject& item = Object("Item");
    auto* mover = item.AddComponent<MovingCTransformPZ>();
    engine::Transform& model = Object("Model", &item.GetTransform()).GetTransform();
    mover->graphic = engine::Ref<engine::Transform>(&model);
    int finished = 0;
    mover->LocalMove({4.f, 0.f, 0.f}, 0.5f, [&] { ++finished; });
    RunSeconds(0.1f);
    // Only a momentary change: the running move sets the position again in the next frames,
    // reaches x 4 and calls its finish.
    mover->SetLocalPosition({0.f, 9.f, 0.f});
    RunSeconds(0.5f);
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(model.LocalPosition().x, 4.f, 1e-3f) << "the move carried on and won";

    mover->Scale(3.f, 0.5f, [&] { ++finished; });
    mover->Jump({0.f, 0.f, 5.f}, 0.5f, 2.f, [&] { ++finished; });
    RunSeconds(0.1f);
    // Both animations are still under way, with 0.4 s left. Their callbacks must go with the
    // mover, so the count stays at the 1 from the earlier move.
    engine.Destroy(mover);
    RunSeconds(0.6f);
    EXPECT_EQ(finished, 1);
}

TEST_F(TogglersTest, AMoverTurnsTheShorterWayAndDoesNothingWithoutAGraphic) {
    engine::GameObject& item = Object("Item");
    auto* mover = item.AddComponent<MovingCTransformPZ>();
    bool called = false;
    // With no graphic there is nothing to animate, and the finish is dropped rather than called at
    // once.
    mover->LocalMove({1.f, 0.f, 0.f}, 0.1f, [&] { called = true; });
    mover->ScaleUp();
    RunSeconds(0.3f);
    EXPECT_FALSE(called);

    engine::Transform& model = Object("Model", &item.GetTransform()).GetTransform();
    mover->graphic = engine::Ref<engine::Transform>(&model);
    mover->LocalRotate({0.f, 270.f, 0.f}, 1.f);
    RunSeconds(0.5f);
    // Halfway the short way round (-90 degrees about y) has turned negatively, not past +90.
    glm::quat halfway = model.LocalRotation();
    // A quaternion and its negative describe the same rotation. Making w positive first lets the
    // sign of y tell the direction of the turn.
    if (halfway.w < 0.f) halfway = -halfway;
    EXPECT_LT(halfway.y, -0.05f);
    // A quarter turn has a w of cos 45 degrees, about 0.707, and a smaller turn has a larger one.
    // Going the long way round to 270 would pass below this.
    EXPECT_GT(halfway.w, 0.7f) << "never beyond a quarter turn";
    RunSeconds(0.6f);
    const glm::quat end = glm::angleAxis(glm::radians(-90.f), glm::vec3(0.f, 1.f, 0.f));
    // The absolute dot product is 1 for equal rotations, whichever of the two signs the result
    // has.
    EXPECT_GT(std::abs(glm::dot(model.LocalRotation(), end)), 0.999f);
}

}  // namespace
}  // namespace parkour
