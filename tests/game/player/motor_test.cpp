/*
 * Drives the character motor directly, with no player above it, and checks its velocity, position
 * and flags against worked numbers. Tests place boxes and a character through the MotorTest
 * fixture, set a velocity, force or flag, and then call Step, which runs the motor's update
 * followed by one engine frame of 1/60 s. The expected values rest on the fixture's tuning:
 * gravity of 20 changes the vertical velocity by 1/3 m/s a frame, and the ground ray starts 0.13 m
 * above the feet and reaches 1 m. Changing that tuning means reworking the figures here. Landings
 * are observed through a small listener attached to the motor's event.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "motor_fixture.h"

namespace parkour::testing {
namespace {

// Landings the motor reports, with the vertical velocity of each.
struct Landings {
    std::vector<float> velocities;
    // The callback holds this object's address, so a Landings must stay where it is, and alive, as
    // long as its motor is stepped. It hears only what happens after it is built, which lets a
    // test settle the character first and leave that landing out.
    explicit Landings(SimpleCharacterController& motor) {
        motor.OnEnterGround.Add(
            [this](const engine::RaycastHit&, float velocity) { velocities.push_back(velocity); });
    }
    int Count() const { return static_cast<int>(velocities.size()); }
};

TEST_F(MotorTest, AStandingCharacterLandsOnceAndIsHeldInTheGroundBand) {
    AddFloor();
    SimpleCharacterController& motor = AddCharacter({0.f, 1.f, 0.f});
    Landings landings(motor);
    float lowest = 10.f;
    float highest = -10.f;
    for (int i = 0; i < 240; ++i) {
        Step(motor);
        // The first second is left out of the extremes, since the fall would swamp the few
        // centimetres being measured.
        if (i < 60) continue;  // the fall from 1 m
        lowest = std::min(lowest, Feet(motor).y);
        highest = std::max(highest, Feet(motor).y);
    }
    EXPECT_EQ(landings.Count(), 1) << "bobbing inside the ray's reach is no new landing";
    // This one asserts because the next line reads element 0.
    ASSERT_EQ(landings.velocities.size(), 1u);
    EXPECT_LT(landings.velocities[0], -1.f) << "a landing from a fall reports the fall";
    // The ray starts 0.17 m above the feet: the feet stay within 0.03 m of the floor.
    EXPECT_GE(lowest, 0.f);
    // Ground counts as stood on up to 0.2 m below the ray's start, which is 0.13 m above the feet.
    // The feet can therefore hover up to 0.07 m over the floor, plus 1 cm of tolerance.
    EXPECT_LE(highest, 0.2f - 0.13f + 0.01f);
    EXPECT_FALSE(motor.IsJumping());
}

// The ground check runs before the move, so right after a jump from the ground the ray still
// finds the ground: that check clears the jump and keeps the upward velocity, and the
// character rises without gravity until the ray loses the band. The feet are leaving the
// ground there, so no landing is reported until the character comes down again.
TEST_F(MotorTest, AGroundJumpWhoseNextCheckStillFindsGroundKeepsRising) {
    AddFloor();
    SimpleCharacterController& motor = AddCharacter({0.f, 0.01f, 0.f});
    // Settles the motor before the listener is attached. The vertical velocity it leaves need not
    // be zero, so later checks are made relative to it.
    Step(motor);
    ASSERT_TRUE(motor.isGrounded());
    Landings landings(motor);
    const float before = motor.charVelocity.y;
    motor.Jump(8.f);
    EXPECT_TRUE(motor.IsJumping());
    EXPECT_FALSE(motor.isGrounded());
    const float feet = Feet(motor).y;

    Step(motor);
    EXPECT_FALSE(motor.IsJumping());
    EXPECT_TRUE(motor.isGrounded());
    EXPECT_EQ(landings.Count(), 0) << "taking off is no landing";
    EXPECT_FLOAT_EQ(motor.charVelocity.y, before + 8.f) << "no gravity, no correction";
    // One frame's move is velocity times 1/60 s, so a jump of 8 from rest lifts the feet by about
    // 0.13 m.
    EXPECT_NEAR(Feet(motor).y - feet, (before + 8.f) * kFrame, 1e-4f);

    const float rising = Feet(motor).y;
    Step(motor);
    // After that rise the ray starts at least 0.26 m above the floor, past the 0.2 m band.
    EXPECT_FALSE(motor.isGrounded()) << "out of the 0.2 m band now";
    // The floor is still within the ray's 1 m, so gravity is taken once: 8 becomes about 7.67.
    // With no ground in reach it would be taken twice.
    EXPECT_FLOAT_EQ(motor.charVelocity.y, before + 8.f - 20.f * kFrame) << "gravity once";
    EXPECT_GT(Feet(motor).y, rising);

    for (int i = 0; i < 120 && landings.Count() == 0; ++i) Step(motor);
    ASSERT_EQ(landings.Count(), 1) << "coming down is";
    EXPECT_LT(landings.velocities[0], -5.f);
    EXPECT_TRUE(motor.isGrounded());
}

TEST_F(MotorTest, JumpAddsToTheVerticalVelocityUnlessSpecialActionsAreOff) {
    struct Case {
        const char* what;
        bool disabled;
        float expected;
        bool jumping;
    };
    for (const Case& c : {Case{"falling at -5, force 8", false, 3.f, true},
                          Case{"special actions disabled", true, -5.f, false}}) {
        SCOPED_TRACE(c.what);
        // Each case adds a fresh character at the same spot. None is stepped, so they can't affect
        // one another.
        SimpleCharacterController& motor = AddCharacter({0.f, 50.f, 0.f});
        motor.SetFallVelocity(-5.f);
        motor.SetDisableSpecialAction(c.disabled);
        motor.Jump(8.f);
        EXPECT_FLOAT_EQ(motor.charVelocity.y, c.expected);
        EXPECT_EQ(motor.IsJumping(), c.jumping);
        // A motor that has never been stepped starts out grounded, even 50 m up. The refused jump
        // leaves that flag set, while the accepted one clears it.
        EXPECT_EQ(motor.isGrounded(), c.disabled) << "a refused jump changes no flag";
    }
}

TEST_F(MotorTest, FallingWithNoGroundInReachLosesTwiceTheGravityEachFrame) {
    AddFloor(-100.f);  // far below the ray's 1 m
    SimpleCharacterController& motor = AddCharacter({0.f, 10.f, 0.f});
    // Each frame takes off 2 * 20 / 60, about 0.67 m/s. Five frames from rest reach only about
    // -3.3, well short of the -30 limit that would spoil the difference.
    for (int frame = 1; frame <= 5; ++frame) {
        const float before = motor.charVelocity.y;
        Step(motor);
        EXPECT_FALSE(motor.isGrounded());
        EXPECT_NEAR(motor.charVelocity.y - before, -2.f * 20.f * kFrame, 1e-5f) << frame;
    }
}

// Stepping off a ledge onto ground the ray still reaches: one gravity per frame, and the
// landing below is no new landing.
TEST_F(MotorTest, WalkingOffALedgeWithGroundInReachRaisesNoNewLanding) {
    AddFloor();
    AddBox("platform", {-5.f, 0.25f, 0.f}, {10.f, 0.5f, 4.f});  // top 0.5, edge at x = 0
    SimpleCharacterController& motor = AddCharacter({-2.f, 0.51f, 0.f});
    // Lets the character settle on the platform, so its first landing comes before the listener
    // exists.
    Step(motor, 10);
    Landings landings(motor);
    // At 4 m/s the edge, 2 m away, is reached after about 30 of the 90 frames, leaving time for
    // the fall and a walk on the floor.
    motor.UpdateMoveVelocity({4.f, 0.f, 0.f});
    int airborne = 0;
    for (int i = 0; i < 90; ++i) {
        const float before = motor.charVelocity.y;
        Step(motor);
        if (motor.isGrounded()) continue;
        ++airborne;
        // The drop is 0.5 m, so from the platform's height the ray needs 0.63 m to meet the floor,
        // inside its 1 m. That is why gravity is single here.
        EXPECT_NEAR(motor.charVelocity.y - before, -20.f * kFrame, 1e-5f) << "frame " << i;
    }
    EXPECT_GT(airborne, 5) << "it did fall";
    EXPECT_EQ(landings.Count(), 0);
    EXPECT_GT(Feet(motor).x, 1.f);
    EXPECT_NEAR(Feet(motor).y, 0.f, 0.08f) << "standing on the floor below";
}

TEST_F(MotorTest, TheEnvironmentForceDecaysAndIsGoneInOneFrameWhenTheRateIsHighEnough) {
    struct Case {
        float rate;
        float remaining;  // of the force after one 1/60 s frame
    };
    // The part left after a frame is 1 - rate / 60, held at zero: 30 leaves half, 60 leaves
    // nothing, and 100 must not turn the force around.
    for (const Case& c : {Case{60.f, 0.f}, Case{100.f, 0.f}, Case{30.f, 0.5f}, Case{0.f, 1.f}}) {
        SCOPED_TRACE(c.rate);
        SimpleCharacterController& motor = AddCharacter({0.f, 50.f, 0.f});
        // MotorConfig makes a new config for each character, so this change stays within the case.
        motor.configs->EnvReduceSpeed = c.rate;
        motor.AddEnvForce({3.f, 0.f, -6.f});
        // Forces add up: together with the first, this gives (4, 2, -6).
        motor.AddEnvForce({1.f, 2.f, 0.f});
        Step(motor);
        EXPECT_EQ(motor.envForce.x, 4.f * c.remaining);
        EXPECT_EQ(motor.envForce.y, 2.f * c.remaining);
        EXPECT_EQ(motor.envForce.z, -6.f * c.remaining);
    }
}

TEST_F(MotorTest, TheOwnersVelocityMovesItAndOnlyItsHorizontalPartIsTaken) {
    AddFloor();
    SimpleCharacterController& motor = AddCharacter({0.f, 0.01f, 0.f});
    Step(motor);
    const float vertical = motor.charVelocity.y;
    motor.UpdateMoveVelocity({3.f, 50.f, -4.f});
    EXPECT_EQ(motor.charVelocity, glm::vec3(3.f, vertical, -4.f));
    // Sixty steps make one second, so the distance covered equals the velocity in number.
    Step(motor, 60);
    EXPECT_TRUE(motor.isMoving());
    EXPECT_NEAR(Feet(motor).x, 3.f, 0.05f);
    EXPECT_NEAR(Feet(motor).z, -4.f, 0.05f);
    EXPECT_NEAR(motor.Velocity().x, 3.f, 0.01f) << "the capsule's measured velocity";
    motor.StopMove();
    Step(motor);
    EXPECT_FALSE(motor.isMoving());
    motor.ResetVelocity();
    EXPECT_EQ(motor.charVelocity, glm::vec3(0.f));
}

TEST_F(MotorTest, ASwitchedOffMotorDoesNothingAndATeleportLeavesItOn) {
    AddFloor();
    AddBox("wall", {0.f, 1.f, 2.f}, {10.f, 2.f, 0.5f});
    SimpleCharacterController& motor = AddCharacter({0.f, 3.f, 0.f});
    // A switched-off motor still accepts a new velocity, but stepping it neither applies that
    // velocity nor changes it.
    motor.Deactive();
    motor.UpdateMoveVelocity({0.f, 0.f, 5.f});
    const glm::vec3 velocity = motor.charVelocity;
    Step(motor, 30);
    EXPECT_EQ(Feet(motor), glm::vec3(0.f, 3.f, 0.f)) << "no gravity, no move";
    EXPECT_EQ(motor.charVelocity, velocity);

    // A teleport puts it beyond the wall without sweeping through it, and switches it on.
    motor.SetPosition({0.f, 0.01f, 4.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
    EXPECT_TRUE(motor.Controller()->Enabled());
    // A leftover 5 m/s along z would carry the feet 0.083 m in the next step, far over the 1 mm
    // allowed below.
    motor.StopMove();
    Step(motor);
    EXPECT_NEAR(Feet(motor).z, 4.f, 1e-3f);
}

TEST_F(MotorTest, CrouchingShortensTheCapsuleAroundTheSameCentre) {
    AddFloor();
    SimpleCharacterController& motor = AddCharacter({0.f, 0.01f, 0.f});
    motor.SetCrouch(true);
    EXPECT_FLOAT_EQ(motor.Controller()->Height(), 1.56f);
    EXPECT_EQ(motor.Controller()->Center(), glm::vec3(0.f, 0.9f, 0.f));
    // The ray still holds the feet at the floor: the shorter capsule hangs above it.
    Step(motor, 120);
    // With a height of 1.56 about a centre at 0.9, the capsule's bottom is 0.12 m above the feet.
    // Resting on the capsule would sink the feet to -0.12, outside this tolerance.
    EXPECT_NEAR(Feet(motor).y, 0.f, 0.08f);
    motor.SetCrouch(false);
    EXPECT_FLOAT_EQ(motor.Controller()->Height(), 1.8f);
}

TEST_F(MotorTest, LedgesAheadAreRecordedOnlyWhenClimbingIsOnAndAllowed) {
    AddFloor();
    AddBox("ledge", {0.f, 1.f, 1.2f}, {4.f, 2.f, 1.f});  // its face at z = 0.7, top at 2
    struct Case {
        const char* what;
        bool canClimb;
        bool disabled;
        bool found;
    };
    for (const Case& c :
         {Case{"climbing on", true, false, true}, Case{"climbing off", false, false, false},
          Case{"special actions disabled", true, true, false}}) {
        SCOPED_TRACE(c.what);
        SimpleCharacterController& motor = AddCharacter({0.f, 0.01f, 0.f});
        motor.configs->CanClimb = c.canClimb;
        motor.SetDisableSpecialAction(c.disabled);
        Step(motor);
        if (c.found) {
            // The cast from 1.5 m up meets the face 0.7 m ahead; the point is 0.5 m above.
            EXPECT_NEAR(motor.climbingPoint.z, 0.7f, 0.02f);
            EXPECT_NEAR(motor.climbingPoint.y, 1.5f + 0.5f, 0.25f);
        } else {
            // A point left at zero stands for no ledge found.
            EXPECT_EQ(motor.climbingPoint, glm::vec3(0.f));
        }
        EXPECT_FALSE(motor.IsClimbing()) << "the motor never starts a climb";
        // Removes this character, with a frame run after it, before the next case puts another in
        // the same place.
        engine.Destroy(&motor.GetGameObject());
        engine.RunFrame();
    }
}

TEST_F(MotorTest, SmallHelpers) {
    AddBox("crate", {2.f, 0.5f, 0.f}, {1.f, 1.f, 1.f});
    SimpleCharacterController& motor = AddCharacter({0.f, 0.f, 0.f});
    // The crate's near face is at x = 1.5. A probe 0.05 m inside it hits, one 0.15 m short of it
    // misses, and a mask of layer 3 alone doesn't see it.
    EXPECT_TRUE(motor.CheckOverlapse({1.55f, 0.5f, 0.f}, engine::kAllLayers));
    EXPECT_FALSE(motor.CheckOverlapse({1.35f, 0.5f, 0.f}, engine::kAllLayers));
    EXPECT_FALSE(motor.CheckOverlapse({1.55f, 0.5f, 0.f}, engine::LayerBit(3)));

    motor.SetFallVelocity(-50.f);
    // Only a fall faster than the configured -30 is changed: -50 is brought back to -30, while -10
    // below stays as it is.
    motor.ResetFallVelocity();
    EXPECT_FLOAT_EQ(motor.charVelocity.y, -30.f) << "slowed to the lowest allowed fall";
    motor.SetFallVelocity(-10.f);
    motor.ResetFallVelocity();
    EXPECT_FLOAT_EQ(motor.charVelocity.y, -10.f);

    motor.BackToRoot();
    EXPECT_EQ(Feet(motor), glm::vec3(0.f)) << "no root: nothing";
    engine::GameObject& anchor = engine.CreateObject("root");
    anchor.GetTransform().SetPosition({5.f, 1.f, 5.f});
    motor.root = &anchor.GetTransform();
    motor.BackToRoot();
    EXPECT_EQ(Feet(motor), glm::vec3(5.f, 1.f, 5.f));

    EXPECT_EQ(motor.GroundCastOffset(), glm::vec3(0.f, 0.13f, 0.f));
    EXPECT_FLOAT_EQ(motor.GroundCastDistance(), 1.f);
    // MotorConfig sets the ray's offset and distance but no radius, so 0.4 is what the motor
    // reports when none is given.
    EXPECT_FLOAT_EQ(motor.GroundCastRadius(), 0.4f);
}

}  // namespace
}  // namespace parkour::testing
