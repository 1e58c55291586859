// The player on a real collision world: the move input, the jump rules, crouching, placement
// and the actions it forwards.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/settings.h"
#include "engine/ui.h"
#include "guards/boss.h"
#include "items/items.h"
#include "motor_fixture.h"
#include "player/player.h"
#include "rooms/checkpoint.h"

namespace parkour::testing {
namespace {

using engine::input::Key;

struct PlayerMotionTest : PlayerOnFloorTest {
    float Now() const { return static_cast<float>(engine.GetTime().time); }
    float HorizontalDistance(const glm::vec3& from) const {
        const glm::vec3 d = Position() - from;
        return std::sqrt(d.x * d.x + d.z * d.z);
    }
};

// Any deflection runs at full speed, keys as a full deflection; crouching slows it.
TEST_F(PlayerMotionTest, EveryDeflectionRunsAtTheSameSpeed) {
    struct Case {
        const char* what;
        glm::vec2 stick;
        std::vector<Key> keys;
        bool crouched;
        float speed;
    };
    const Case cases[] = {
        {"full stick", {0.f, 1.f}, {}, false, 6.f},
        {"half stick", {0.f, 0.5f}, {}, false, 6.f},
        {"a touch of the stick, sideways", {0.05f, 0.02f}, {}, false, 6.f},
        {"W", {0.f, 0.f}, {Key::W}, false, 6.f},
        {"up and right arrows", {0.f, 0.f}, {Key::UpArrow, Key::RightArrow}, false, 6.f},
        {"half stick, crouched", {0.f, 0.5f}, {}, true, 3.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->SetCrouch(c.crouched);
        // The joystick value is static, so it stays held until it is set back further down.
        engine::ui::Joystick::input = c.stick;
        for (Key key : c.keys) input.QueueKeyDown(key);
        // This frame takes in the new input before the start is recorded, so all 60 measured
        // frames run at the case's speed.
        engine.RunFrame();
        const glm::vec3 start = Position();
        RunSeconds(1.f);
        // One frame at speed 6 covers 6 / 60 = 0.1, so the tolerance is about one frame of
        // running.
        EXPECT_NEAR(HorizontalDistance(start), c.speed, 0.1f);
        EXPECT_NEAR(player->moveMagnitude, c.speed, 1e-4f);
        // Keys, stick and crouch are all released, and six frames pass, so nothing held carries
        // over into the next case.
        for (Key key : c.keys) input.QueueKeyUp(key);
        engine::ui::Joystick::input = glm::vec2{0.f, 0.f};
        player->SetCrouch(false);
        RunSeconds(0.1f);
        EXPECT_FLOAT_EQ(player->moveMagnitude, 0.f) << "no input, no speed";
    }
}

// The stick is read in the camera's frame: forward is where the camera looks, flattened.
TEST_F(PlayerMotionTest, MovementIsRelativeToTheCameraAndThePlayerTurnsToIt) {
    engine::GameObject& camera = engine.CreateObject("Camera");
    // The downward pitch makes the flattening visible: without it the stick would yield just 6 *
    // cos(30°) = 5.2 units along X in the second.
    camera.GetTransform().SetEulerAngles({30.f, 90.f, 0.f});  // looking down toward +X
    player->_mcamera = &camera.GetTransform();
    engine::ui::Joystick::input = glm::vec2{0.f, 1.f};
    const glm::vec3 start = Position();
    RunSeconds(1.f);
    EXPECT_NEAR(Position().x - start.x, 6.f, 0.1f);
    EXPECT_NEAR(Position().z - start.z, 0.f, 0.01f);
    EXPECT_NEAR(glm::dot(player->GetTransform().Forward(), glm::vec3(1, 0, 0)), 1.f, 1e-3f)
        << "turned toward its running direction";
}

// Tap table: how a tap turns out from the motor's ground state, the jumps made since the last
// landing and the time since the previous tap.
TEST_F(PlayerMotionTest, TheJumpTapRules) {
    struct Case {
        const char* what;
        bool grounded;
        int countJump;
        float sincePreviousTap;
        bool jumps;
        float force;  // when it jumps
        bool high;
    };
    const Case cases[] = {
        {"first tap on the ground", true, 0, 10.f, true, 8.f, false},
        {"0.4 s after the previous tap, on the ground", true, 0, 0.4f, true, 11.f, true},
        {"exactly 0.5 s later", true, 0, 0.5f, true, 11.f, true},
        {"0.6 s later", true, 0, 0.6f, true, 8.f, false},
        {"falling off an edge, no jump yet", false, 0, 10.f, true, 8.f, false},
        {"quick second tap in the air", false, 1, 0.3f, true, 11.f, true},
        {"third jump in the air", false, 2, 0.3f, false, 0.f, false},
        {"on the ground after two jumps", true, 2, 0.3f, true, 8.f, false},
    };
    int jumps = 0;
    PlayerPZ::OnJump.Add([&] { ++jumps; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        motor->SetPosition({0.f, c.grounded ? 0.01f : 20.f, 0.f}, glm::quat(1, 0, 0, 0));
        motor->ResetVelocity();
        player->SetEnabled(true);
        engine.RunFrame();          // the motor checks the ground once
        player->SetEnabled(false);  // no more steps: only the tap acts
        ASSERT_EQ(motor->isGrounded(), c.grounded);
        player->countJump = c.countJump;
        player->lastTime = Now() - c.sincePreviousTap;
        const float before = motor->charVelocity.y;
        const int jumpsBefore = jumps;

        player->Jump();
        EXPECT_FLOAT_EQ(player->lastTime, Now()) << "every tap moves the tap time";
        EXPECT_EQ(player->HighJumpOn(), c.high);
        EXPECT_EQ(jumps - jumpsBefore, c.jumps ? 1 : 0);
        EXPECT_EQ(player->countJump, c.countJump + (c.jumps ? 1 : 0));
        EXPECT_FLOAT_EQ(motor->charVelocity.y - before, c.jumps ? c.force : 0.f);
    }
}

// Three taps 0.3 s apart from the ground, with no landing in between (the motor is not
// stepped): a normal jump, a high one, then a refusal that still moves the tap time.
TEST_F(PlayerMotionTest, ThreeQuickTapsJumpTwiceAndTheThirdIsRefused) {
    player->SetEnabled(false);
    std::vector<float> forces;
    for (int tap = 0; tap < 3; ++tap) {
        const float before = motor->charVelocity.y;
        // With the count at 0, the first tap gives 8. The second comes 0.3 s later at count 1 and
        // gives 11, and the third finds the count at 2 and adds nothing.
        player->Jump();
        forces.push_back(motor->charVelocity.y - before);
        EXPECT_FLOAT_EQ(player->lastTime, Now());
        RunSeconds(0.3f);
    }
    EXPECT_FLOAT_EQ(forces[0], 8.f);
    EXPECT_FLOAT_EQ(forces[1], 11.f);
    EXPECT_FLOAT_EQ(forces[2], 0.f);
    // The refused tap is not counted, otherwise this would be 3.
    EXPECT_EQ(player->countJump, 2);
    EXPECT_TRUE(player->DoubleJumpOn()) << "the flags of the refused tap stay";
}

TEST_F(PlayerMotionTest, ALandingResetsTheJumpCountAndTheHighJump) {
    std::vector<float> landed;
    player->OnLanded.Add([&](float v) { landed.push_back(v); });
    player->Jump();
    engine.RunFrame();
    // Right after a ground jump the ray still finds the ground, but the player is leaving it.
    EXPECT_EQ(player->countJump, 1);
    EXPECT_TRUE(landed.empty());

    RunSeconds(0.2f);
    player->Jump();  // a quick second tap: high
    EXPECT_TRUE(player->HighJumpOn());
    EXPECT_FALSE(player->IsGrounded());
    RunSeconds(3.f);
    EXPECT_TRUE(player->IsGrounded());
    EXPECT_EQ(player->countJump, 0);
    EXPECT_FALSE(player->HighJumpOn());
    EXPECT_FALSE(player->DoubleJumpOn());
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_LT(landed[0], -5.f) << "the landing reports the fall";
    EXPECT_NEAR(player->lastTimeInGround, Now(), 3.f);
}

// Jumping from the ground, with the motor running: two jumps before a landing, and a third
// tap in the air is refused, however the taps are spaced; the landing starts the count again.
TEST_F(PlayerMotionTest, AtMostTwoJumpsBeforeLanding) {
    engine::ui::Joystick::input = glm::vec2{0.f, 0.f};  // an earlier test may have left it held
    for (const float gap : {0.1f, 0.25f, 0.4f}) {
        SCOPED_TRACE(::testing::Message() << gap << " s between taps");
        // Standing, the player bobs in and out of the ground band: a jump from it.
        for (int frame = 0; frame < 60 && !player->IsGrounded(); ++frame) engine.RunFrame();
        ASSERT_TRUE(player->IsGrounded());
        int jumps = 0;
        const engine::ListenerId listener = PlayerPZ::OnJump.Add([&] { ++jumps; });
        for (int tap = 0; tap < 3; ++tap) {
            if (tap > 0) {
                RunSeconds(gap);
                ASSERT_FALSE(player->IsGrounded()) << "landed before tap " << tap;
            }
            player->Jump();
        }
        EXPECT_EQ(jumps, 2);
        EXPECT_EQ(player->countJump, 2);
        PlayerPZ::OnJump.Remove(listener);
        RunSeconds(3.f);
        EXPECT_EQ(player->countJump, 0) << "landed";
    }
}

// What the boosters switch: the speed boost's running speed, and OnMove in every frame the
// player runs (the booster manager counts the running time from it).
TEST_F(PlayerMotionTest, TheSpeedBoostRunsFasterAndEachRunningFrameRaisesOnMove) {
    int moves = 0;
    // The id is kept because OnMove is static and the fixture clears just OnJump; the listener
    // refers to a local counter and has to be removed before the test ends.
    const engine::ListenerId listener = PlayerPZ::OnMove.Add([&] { ++moves; });
    engine::ui::Joystick::input = glm::vec2{0.f, 0.f};  // an earlier test may have left it held
    RunSeconds(0.5f);
    EXPECT_EQ(moves, 0) << "standing still";
    player->speedUpMoveSpeed = 9.f;
    player->SetIsSpeedUp(true);
    engine::ui::Joystick::input = glm::vec2{0.f, 1.f};
    // This frame applies the boost and the stick before the start is recorded. It raises OnMove
    // too, which is why the count below is 1 + 60 = 61.
    engine.RunFrame();
    glm::vec3 start = Position();
    RunSeconds(1.f);
    EXPECT_NEAR(HorizontalDistance(start), 9.f, 0.1f);
    EXPECT_EQ(moves, 61);
    player->SetIsSpeedUp(false);
    engine.RunFrame();
    start = Position();
    RunSeconds(1.f);
    EXPECT_NEAR(HorizontalDistance(start), 6.f, 0.1f) << "back to the base speed";
    engine::ui::Joystick::input = glm::vec2{0.f, 0.f};
    player->Deactive();
    // The second at base speed raised OnMove as well, so the count starts afresh for the
    // deactivated player.
    moves = 0;
    input.QueueKeyDown(Key::W);
    RunSeconds(0.5f);
    input.QueueKeyUp(Key::W);
    EXPECT_EQ(moves, 0) << "not while deactivated";
    PlayerPZ::OnMove.Remove(listener);
}

// The jump boosts: every tap a high jump, and a third jump in the air.
TEST_F(PlayerMotionTest, TheJumpBoostsGiveHighJumpsAndAThirdJumpInTheAir) {
    // Without motor steps neither gravity nor a landing touches the velocity or the count between
    // taps, so each difference is purely the force of one tap.
    player->SetEnabled(false);  // no landing in between: only the taps act
    const auto forcesOfThreeTaps = [&] {
        std::vector<float> forces;
        for (int tap = 0; tap < 3; ++tap) {
            const float before = motor->charVelocity.y;
            player->Jump();
            forces.push_back(motor->charVelocity.y - before);
            // 0.7 s is beyond the 0.5 s limit, so a force of 11 can come only from the boost.
            RunSeconds(0.7f);  // slower than a quick second tap
        }
        // Does by hand what a landing would do, so the next round of three taps starts with its
        // jumps available again. The velocity keeps adding up, which does not matter as the forces
        // are differences.
        player->countJump = 0;
        return forces;
    };
    const auto expectForces = [&](const char* what, std::vector<float> want) {
        SCOPED_TRACE(what);
        const std::vector<float> forces = forcesOfThreeTaps();
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(forces[i], want[i], 1e-4f) << i;
    };
    player->SetHighJumpBoost(true);
    // This boost changes the force but not the number of jumps: the third tap is still refused.
    expectForces("high jump boost", {11.f, 11.f, 0.f});
    player->SetHighJumpBoost(false);
    player->SetDoubleJumpBoost(true);
    // Here it is the other way round: a third jump is allowed, and the force stays at the normal
    // 8.
    expectForces("double jump boost", {8.f, 8.f, 8.f});
    player->SetDoubleJumpBoost(false);
    expectForces("no boost", {8.f, 8.f, 0.f});
}

TEST_F(PlayerMotionTest, SpaceJumpsAndCCrouchesOnlyWhileActivated) {
    input.QueueKeyPress(Key::Space);
    int jumps = 0;
    PlayerPZ::OnJump.Add([&] { ++jumps; });
    engine.RunFrame();
    EXPECT_EQ(jumps, 1);
    input.QueueKeyPress(Key::C);
    engine.RunFrame();
    EXPECT_TRUE(player->isCrouching());
    EXPECT_FLOAT_EQ(motor->Controller()->Height(), 1.56f);
    // Left Control works on the same toggle as C, so it undoes the crouch that C began.
    input.QueueKeyPress(Key::LeftControl);
    engine.RunFrame();
    EXPECT_FALSE(player->isCrouching());

    player->Deactive();
    input.QueueKeyPress(Key::Space);
    input.QueueKeyPress(Key::C);
    engine.RunFrame();
    // The direct call is refused as well, so the check sits in the jump itself and not just in the
    // key handling.
    player->Jump();
    EXPECT_EQ(jumps, 1);
    EXPECT_FALSE(player->isCrouching());
    player->ToggleCrouch();
    EXPECT_TRUE(player->isCrouching()) << "crouching by call works while inactive";
}

TEST_F(PlayerMotionTest, DeathSwitchesTheCapsuleOffAndARevivePutsItBackOn) {
    CheckPointPZ::LastCheckpointPosition = glm::vec3(5.f, 0.01f, 5.f);
    player->Die(true);
    EXPECT_FALSE(motor->Controller()->Enabled());
    player->Revive();
    // The checkpoint is static, so it is put back for later tests as soon as Revive has used it.
    CheckPointPZ::LastCheckpointPosition = glm::vec3(0.f);
    EXPECT_TRUE(motor->Controller()->Enabled());
    EXPECT_TRUE(player->IsActivated());
    // Compared exactly, and before any frame runs: the player is placed on the checkpoint rather
    // than moved toward it.
    EXPECT_EQ(Position(), glm::vec3(5.f, 0.01f, 5.f));
    // With the capsule still off, the floor would have nothing to hold, so standing here for half
    // a second shows the collision works again.
    RunSeconds(0.5f);
    EXPECT_NEAR(Position().y, 0.f, 0.08f) << "standing where it revived";
}

TEST_F(PlayerMotionTest, PlacingStopsTheMotionAndLookingFacesTheTarget) {
    // Both the character's own velocity and the outside force are set, because placing has to
    // clear each of them.
    motor->charVelocity = {3.f, -4.f, 2.f};
    motor->AddEnvForce({1.f, 0.f, 0.f});
    engine::GameObject& point = engine.CreateObject("Point");
    point.GetTransform().SetPositionAndRotation({2.f, 0.01f, 2.f},
                                                engine::EulerToQuat({0.f, 180.f, 0.f}));
    player->SetPosition(nullptr, true);
    EXPECT_EQ(motor->charVelocity, glm::vec3(3.f, -4.f, 2.f)) << "an empty point does nothing";
    player->SetPosition(&point.GetTransform(), true);
    EXPECT_EQ(Position(), glm::vec3(2.f, 0.01f, 2.f));
    EXPECT_EQ(motor->charVelocity, glm::vec3(0.f));
    EXPECT_EQ(motor->envForce, glm::vec3(0.f));

    engine::GameObject& target = engine.CreateObject("Target");
    target.GetTransform().SetPosition({2.f, 7.f, 10.f});
    // The target is 7 up and 8 ahead; with the height ignored, the direction from (2, 2) to (2,
    // 10) is straight along +Z.
    player->Look(&target.GetTransform());
    EXPECT_NEAR(glm::dot(player->GetTransform().Forward(), glm::vec3(0, 0, 1)), 1.f, 1e-4f);
    // Flattened, this direction has length zero and cannot be normalised, so the previous facing
    // has to stay.
    target.GetTransform().SetPosition({2.f, 3.f, 2.f});  // straight above: nothing to face
    player->Look(&target.GetTransform());
    EXPECT_NEAR(glm::dot(player->GetTransform().Forward(), glm::vec3(0, 0, 1)), 1.f, 1e-4f);
}

TEST_F(PlayerMotionTest, ActionsReachTheBossTheItemOrTheCallback) {
    auto bossData = std::make_shared<BossDataPZ>();
    bossData->ID = "boss-1";
    engine::GameObject& bossObject = engine.CreateObject("Boss");
    auto* boss = bossObject.AddComponent<BossPZ>();
    boss->totalHP = 3;
    boss->data = bossData;
    engine::GameObject& hand = engine.CreateObject("Hand");
    engine::GameObject& itemObject = engine.CreateObject("Item");
    auto* item = itemObject.AddComponent<ItemPZ>();
    engine::GameObject& model = engine.CreateObject("Model", &itemObject.GetTransform());
    item->Mover = itemObject.AddComponent<MovingCTransformPZ>();
    item->Mover->graphic = &model.GetTransform();
    item->holdConfig.Position = {0.f, 0.1f, 0.f};
    engine.AddSubsystem<engine::tween::TweenManager>(engine);
    engine.RunFrame();

    std::vector<std::pair<int, int>> hp;
    const auto onHp =
        BossPZ::OnUpdateHP.Add([&](int current, int total) { hp.emplace_back(current, total); });
    int callbacks = 0;
    int finishes = 0;
    const auto callback = [&] { ++callbacks; };
    const auto finish = [&] { ++finishes; };
    for (int hit = 0; hit < 4; ++hit)
        player->Action(ActionType::Attack, &bossObject.GetTransform(), callback, finish);
    BossPZ::OnUpdateHP.Remove(onHp);
    EXPECT_EQ(hp, (std::vector<std::pair<int, int>>{{2, 3}, {1, 3}, {0, 3}}))
        << "the fourth hit finds a defeated boss";
    EXPECT_TRUE(bossData->IsDefeated());
    EXPECT_EQ(settings.GetInt("boss-1_DEFEATED"), 1);
    EXPECT_FALSE(bossObject.ActiveSelf());

    player->Action(ActionType::Item, &hand.GetTransform(), callback, finish);
    EXPECT_EQ(finishes, 0) << "no item on the hand";
    // The target of an item action is the item itself: it takes the hand pose where it is.
    player->Action(ActionType::Item, &itemObject.GetTransform(), callback, finish);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(item->GetTransform().Parent(), nullptr);
    EXPECT_EQ(model.GetTransform().LocalPosition(), glm::vec3(0.f, 0.1f, 0.f));
    model.GetTransform().SetLocalPosition(glm::vec3(0.f));
    player->PickUp(item, &hand.GetTransform(), finish);
    EXPECT_EQ(item->GetTransform().Parent(), &hand.GetTransform());
    EXPECT_EQ(model.GetTransform().LocalPosition(), glm::vec3(0.f, 0.1f, 0.f));
    EXPECT_EQ(finishes, 2);
    EXPECT_EQ(callbacks, 0) << "attacks and items call no callback";

    player->Action(ActionType::Click, nullptr, callback, finish);
    player->Action(ActionType::Open, nullptr, callback, finish);
    player->Action(static_cast<ActionType>(7), nullptr, callback, finish);
    EXPECT_EQ(callbacks, 2);
}

TEST_F(PlayerMotionTest, CollectingAddsOneStoredAndRecyclesTheItem) {
    auto data = std::make_shared<ItemDataPZ>();
    data->ID = "key";
    engine::GameObject& object = engine.CreateObject("Key");
    auto* item = object.AddComponent<ItemPZ>();
    player->Collect(item);
    EXPECT_TRUE(object.ActiveSelf()) << "an item without data is left alone";
    item->Data = data;
    player->Collect(item);
    // The count is held by the data and also stored under the ID followed by "_QTY", here
    // "key_QTY".
    EXPECT_EQ(data->Quantity(), 1);
    EXPECT_EQ(settings.GetInt("key_QTY"), 1);
    // The object goes back to its pool switched off instead of being destroyed, so the pointer can
    // still be read here.
    EXPECT_TRUE(item->IsInPool());
    EXPECT_FALSE(object.ActiveSelf());
    player->Collect(nullptr);
}

TEST_F(PlayerMotionTest, ADeadPlayerDoesNotAttack) {
    engine::GameObject& bossObject = engine.CreateObject("Boss");
    auto* boss = bossObject.AddComponent<BossPZ>();
    engine.RunFrame();
    player->Die(true);
    player->Attack(boss);
    player->Attack(nullptr);
    // The total is not set in this test: a BossPZ starts with 3, and neither attack may lower it.
    EXPECT_EQ(boss->CurrentHP(), 3);
}

}  // namespace
}  // namespace parkour::testing
