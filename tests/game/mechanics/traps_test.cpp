/*
 * Checks when a trap or deadly ground kills the player, what happens to the trap afterwards, and
 * which way a door swings. Most trap tests call the contact method directly with the trap far from
 * the player, so the outcome doesn't depend on physics; the deadly ground is tested through real
 * frames and positions instead. Deaths are recorded by a listener on the fixture's player, with
 * the flag that tells whether a revive is allowed. The revive and replay events are raised by
 * hand, without a real revive or replay.
 */
#include <glm/gtc/quaternion.hpp>

#include "flow/gameplay_manager.h"
#include "mechanics/traps.h"
#include "mechanics_fixture.h"
#include "player/player.h"

namespace parkour {
namespace {

// One player at the origin, alive and on a capsule centred 1 above its feet, shared by all steps
// of a test.
struct TrapsTest : MechanicsTest {
    PlayerPZ* player = nullptr;
    std::vector<bool> deaths;  // the can-revive flag of each death

    TrapsTest() {
        engine::GameObject& object = Object("Player");
        object.AddComponent<engine::CharacterController>()->SetCenter({0, 1, 0});
        player = object.AddComponent<PlayerPZ>();
        player->OnDie.Add([this](bool canRevive) { deaths.push_back(canRevive); });
        engine.RunFrame();
    }

    // Makes a separate trap at each call. The tests place it 20 or more along z, out of the
    // player's reach, so that only their direct calls count as contact.
    TrapPZ& Trap(const glm::vec3& position) {
        engine::GameObject& object = Object("Spikes");
        object.GetTransform().SetPosition(position);
        object.AddComponent<engine::BoxCollider>();
        return *object.AddComponent<TrapPZ>();
    }
};

TEST_F(TrapsTest, AnInvinciblePlayerIsUntouched) {
    TrapPZ& trap = Trap({0, 0, 20});
    trap.disapearAfterAffect = true;
    player->SetIsInvincible(true);
    trap.OnPlayerEnter(*player);
    EXPECT_TRUE(player->IsAlive());
    EXPECT_TRUE(deaths.empty());
    EXPECT_TRUE(trap.GetGameObject().ActiveSelf()) << "an untouched trap stays";
}

TEST_F(TrapsTest, ForceDieTakesTheReviveAwayAndASecondReportDoesNothing) {
    for (bool forceDie : {false, true}) {
        SCOPED_TRACE(forceDie ? "forced" : "revivable");
        deaths.clear();
        // The player is shared by both rounds and is dead after the first, so it has to be revived
        // before it can die again.
        if (!player->IsAlive()) player->Revive();
        TrapPZ& trap = Trap({0, 0, 20});
        trap.forceDie = forceDie;
        trap.disapearAfterAffect = true;
        trap.OnPlayerEnter(*player);
        trap.OnPlayerEnter(*player);  // the same contact from the player's own report
        EXPECT_FALSE(player->IsAlive());
        // Exactly one entry proves that the second report added no death. Its value is the
        // opposite of `forceDie`: false gives a revivable death (true), true gives a final one
        // (false).
        EXPECT_EQ(deaths, std::vector<bool>{!forceDie});
        EXPECT_FALSE(trap.GetGameObject().ActiveSelf());
    }
}

TEST_F(TrapsTest, ARemovingTrapIsGoneAfterAnyRevive) {
    TrapPZ& trap = Trap({0, 0, 20});
    trap.disapearAfterAffect = true;
    TrapPZ& stays = Trap({0, 0, 30});
    // The event is raised without any death or contact, so the flag alone decides which trap goes.
    PlayerPZ::OnRevive.Invoke();
    EXPECT_FALSE(trap.GetGameObject().ActiveSelf());
    EXPECT_TRUE(stays.GetGameObject().ActiveSelf());
}

TEST_F(TrapsTest, DeadlyGroundKillsOnABrushOfItsBounds) {
    engine::GameObject& lava = Object("Lava");
    lava.GetTransform().SetPosition({0, 0, 5});
    auto* box = lava.AddComponent<engine::BoxCollider>();
    // Two deep around z = 5, so the near edge is at z = 4. The player's centre is later put at
    // 3.6, leaving 0.4 for the capsule's side to cover.
    box->SetSize({2, 0.2f, 2});
    lava.AddComponent<TrapGroundPZ>();
    engine.RunFrames(2);
    EXPECT_TRUE(player->IsAlive()) << "far away";
    // The capsule's side just reaches the lava's edge, without landing on it.
    player->GetTransform().SetPosition({0, 0, 3.6f});
    engine.RunFrames(2);
    EXPECT_FALSE(player->IsAlive());
    EXPECT_EQ(deaths, std::vector<bool>{true});
}

TEST_F(TrapsTest, ADoorSwingsAwayFromTheSideItIsTouchedFrom) {
    struct Case {
        float agentX;
        bool reverse;
        float swing;
    };
    // A positive x swings +90 degrees, anything else -90, and `reverse` flips the sign. The last
    // case pins the border: x = 0 counts with the negative side.
    const Case cases[] = {{1.f, false, 90.f},
                          {-1.f, false, -90.f},
                          {1.f, true, -90.f},
                          {-1.f, true, 90.f},
                          {0.f, false, -90.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "agent x " << c.agentX << " reverse " << c.reverse);
        auto* door = Object("Door").AddComponent<DoorPZ>();
        door->reverseAngle = c.reverse;
        const glm::quat expected = glm::angleAxis(glm::radians(c.swing), glm::vec3(0, 1, 0));
        // A quaternion and its negative are the same rotation, hence the absolute value. The limit
        // allows about 1.6 degrees of error, while a swing to the wrong side gives a product of 0.
        EXPECT_GT(std::abs(glm::dot(door->OpenRotation({c.agentX, 0, 0}), expected)), 0.9999f);
    }
}

TEST_F(TrapsTest, ADoorOpensOnceFromThePlayerAndClosesOnAReplay) {
    auto* door = Object("Door").AddComponent<DoorPZ>();
    door->openTime = 0.5f;
    engine.RunFrame();
    player->GetTransform().SetPosition({2, 0, 0});
    door->Interact(*player);
    RunSeconds(0.25f);
    // From this side a new swing would go to -90 degrees, so ending at +90 shows that the second
    // touch was ignored.
    player->GetTransform().SetPosition({-2, 0, 0});
    door->Interact(*player);  // touched again while opening: no new swing
    // Brings the total to 0.75 s, well past the 0.5 s swing.
    RunSeconds(0.5f);
    const glm::quat open = glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0));
    EXPECT_GT(std::abs(glm::dot(door->GetTransform().Rotation(), open)), 0.9999f);
    EXPECT_TRUE(door->isOpen);

    GameplayManagerPZ::OnReplay.Invoke();
    EXPECT_FALSE(door->isOpen);
    // `w` is the cosine of half the angle, so a value near 1 means the door is back at no
    // rotation. No frame ran since the replay: it closes at once.
    EXPECT_GT(std::abs(door->GetTransform().Rotation().w), 0.9999f);
    door->Interact(*player);
    // The flag is set as soon as the swing starts, before any frame has moved the door.
    EXPECT_TRUE(door->isOpen) << "a replayed door opens again";

    door->SetState(true);  // the door as its own agent swings the negative way
    const glm::quat self = glm::angleAxis(glm::radians(-90.f), glm::vec3(0, 1, 0));
    // No frame runs in between, so `SetState` puts the door in its final pose at once, even with a
    // swing just begun. Its own position is x = 0, the border case of the test above.
    EXPECT_GT(std::abs(glm::dot(door->GetTransform().Rotation(), self)), 0.9999f);
}

}  // namespace
}  // namespace parkour
