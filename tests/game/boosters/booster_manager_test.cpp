/*
 * Checks how the booster manager grants, times and ends boosters, and when it offers the shield
 * and the speed booster by itself. Tests feed it through the static events for deaths, movement
 * and reached rooms, through made-up motion readings, or by calling it directly. What it announces
 * is collected in a list of ID and on/off pairs, which the tests compare together with the
 * player's own state. The manager listens only after its first frame, which the fixture runs
 * before a test begins. A last test loads the authored boosters and checks their content.
 */
#include "boosters/booster_manager.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "booster_support.h"
#include "boosters/register_boosters.h"
#include "data/base_data.h"
#include "data/register_data.h"
#include "engine/engine_types.h"
#include "engine/resources.h"
#include "engine/type_registry.h"
#include "engine/ui.h"
#include "foundation/register_foundation.h"
#include "player/player_readings.h"
#include "rooms/checkpoint.h"

namespace parkour::testing {
namespace {

using State = std::pair<std::string, bool>;

// The state list is declared before the listener that writes to it, so it exists by the time an
// announcement can arrive.
struct BoosterManagerTest : BoosterFixture {
    BoosterManagerPZ* manager = nullptr;
    std::shared_ptr<ShieldBoosterPZ> shieldBooster = MakeBooster<ShieldBoosterPZ>("shield", 3);
    std::shared_ptr<SpeedBoosterPZ> speedBooster = MakeBooster<SpeedBoosterPZ>("speed", 3);
    std::vector<State> states;
    engine::ListenerId listener =
        BoosterManagerPZ::OnUpdateBoosterState.Add([this](BoosterPZ* booster, bool on) {
            states.emplace_back(booster ? booster->ID : "", on);
        });

    // With the values set here the shield is due at exactly two deaths and the speed booster after
    // more than 5 s of running.
    explicit BoosterManagerTest(bool withPlayer = true) {
        if (withPlayer) AddPlayer();
        speedBooster->MoveSpeed = 9.f;
        manager = engine.CreateObject("Boosters").AddComponent<BoosterManagerPZ>();
        manager->shieldBooster = shieldBooster;
        manager->speedBooster = speedBooster;
        manager->numDieToShowShield = {2};
        manager->timeToShowSpeed = {5.f};
        engine.RunFrame();  // the manager starts: it now listens
    }
    // The event is static and outlives the fixture, while the listener holds a pointer to it.
    // Without the removal, an announcement in a later test would write into a destroyed list.
    ~BoosterManagerTest() override { BoosterManagerPZ::OnUpdateBoosterState.Remove(listener); }

    // Raises only the event that the manager counts; the player object itself is not killed.
    static void Die() { PlayerPZ::OnDead.Invoke(); }
    /// Readings of the player: one falling at `down` m/s, then one on the ground.
    void Land(float down) {
        PlayerMotionPZ motion;
        motion.velocity.y = down;
        manager->CheckFallHelp(motion);
        manager->CheckFallHelp(Grounded());
    }
    // Falls 1 m/s faster than the limit, so a limit of 10 gives a velocity of -11. It reads the
    // limit at the time of the call, so a test has to set its own limit first.
    void LandHard() { Land(-(manager->fallVelocityHelp + 1.f)); }
    static PlayerMotionPZ Grounded() {
        PlayerMotionPZ motion;
        motion.grounded = true;
        motion.velocity.y = 0.1f;  // the motor's lift while it stands
        return motion;
    }
};

// TEST_F builds its fixture without arguments, so leaving out the player takes a type of its own.
struct NoPlayerTest : BoosterManagerTest {
    NoPlayerTest() : BoosterManagerTest(false) {}
};

TEST_F(BoosterManagerTest, AHardLandingAfterTheListedDeathCountStartsTheShieldOnce) {
    manager->fallVelocityHelp = 10.f;
    LandHard();
    EXPECT_TRUE(states.empty()) << "no death yet, and 0 is not listed";
    Die();
    LandHard();
    EXPECT_TRUE(states.empty()) << "one death is not listed";

    Die();
    LandHard();
    EXPECT_EQ(states, (std::vector<State>{{"shield", true}}));
    EXPECT_TRUE(player->IsInvincible());
    EXPECT_TRUE(manager->IsBoosting(shieldBooster.get()));
    LandHard();
    EXPECT_EQ(states.size(), 1u) << "offered once until the next death";
}

TEST_F(BoosterManagerTest, OnlyALandingFromAFallFasterThanTheLimitCounts) {
    manager->fallVelocityHelp = 10.f;
    Die();
    Die();
    PlayerMotionPZ falling;
    falling.velocity.y = -30.f;
    manager->CheckFallHelp(falling);
    EXPECT_FALSE(manager->isGetShield) << "still in the air";
    manager->CheckFallHelp(Grounded());
    EXPECT_TRUE(manager->isGetShield);

    // Clearing the flag allows another offer without a new death; the count stays at two, so from
    // here on only the fall decides.
    manager->isGetShield = false;
    manager->CheckFallHelp(Grounded());
    EXPECT_FALSE(manager->isGetShield) << "a landing counts once";
    Land(-10.f);  // the limit itself is no hard fall
    Land(-2.f);
    EXPECT_FALSE(manager->isGetShield);
    // Read within the landing step, the last reading in the air has slowed already: the
    // fastest fall before it counts.
    falling.velocity.y = -11.f;
    manager->CheckFallHelp(falling);
    falling.velocity.y = -7.f;
    manager->CheckFallHelp(falling);
    manager->CheckFallHelp(Grounded());
    EXPECT_TRUE(manager->isGetShield) << "fell at 11 m/s before the landing step";

    manager->isGetShield = false;
    PlayerMotionPZ slidingDown = Grounded();
    slidingDown.velocity.y = -11.f;
    manager->CheckFallHelp(slidingDown);
    EXPECT_TRUE(manager->isGetShield) << "on the ground and still moving down that fast";
}

// Without the restart, the death before the room and the one after it would make two, and the
// first landing would already start the shield.
TEST_F(BoosterManagerTest, ReachingARoomStartsTheDeathCountOver) {
    auto room = std::make_shared<RoomDataPZ>();
    room->ID = "room_2";
    Die();
    CheckPointPZ::OnReachRoom.Invoke(room.get());
    EXPECT_EQ(manager->currentRoom.Get(), room.get());
    Die();
    LandHard();
    EXPECT_TRUE(states.empty()) << "one death in this room";
    Die();
    LandHard();
    EXPECT_EQ(states, (std::vector<State>{{"shield", true}}));
}

// Three calls give two answers: false with no deaths, true at two deaths, and no call at all once
// the shield has been offered.
TEST_F(BoosterManagerTest, TheShieldCallbackLearnsTheOutcomeButNotOnceOffered) {
    std::vector<bool> answers;
    const auto record = [&](bool offered) { answers.push_back(offered); };
    manager->CheckShowShield(record);
    Die();
    Die();
    manager->CheckShowShield(record);
    manager->CheckShowShield(record);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

TEST_F(BoosterManagerTest, ARunningBoosterIsNeitherRestartedNorExtended) {
    manager->UseBooster(speedBooster);
    RunSeconds(2.f);
    manager->UseBooster(speedBooster);
    EXPECT_EQ(states, (std::vector<State>{{"speed", true}}));
    // Now 3.1 s after the first grant. A restart at 2 s would have kept the booster on until 5 s,
    // and adding its time until 6 s.
    RunSeconds(1.1f);
    EXPECT_EQ(states, (std::vector<State>{{"speed", true}, {"speed", false}}))
        << "ends three seconds after the first grant";
    EXPECT_TRUE(manager->RunningBoosterIDs().empty());
    // An empty booster is ignored, so the list keeps its two entries.
    manager->UseBooster(nullptr);
    EXPECT_EQ(states.size(), 2u);
}

// The grant still announces the start and switches the player at once; the end waits for the next
// frame, so listeners get both states in order.
TEST_F(BoosterManagerTest, ABoosterWithoutTimeEndsOnTheNextFrame) {
    auto instant = MakeBooster<HighJumpBoosterPZ>("instant", 0);
    manager->UseBooster(instant);
    EXPECT_EQ(states, (std::vector<State>{{"instant", true}}));
    EXPECT_TRUE(player->HighJumpOn());
    engine.RunFrame();
    EXPECT_EQ(states, (std::vector<State>{{"instant", true}, {"instant", false}}));
    EXPECT_FALSE(player->HighJumpOn());
}

TEST_F(NoPlayerTest, WithoutAPlayerAGrantRaisesNothingAndRecordsNoID) {
    manager->UseBooster(speedBooster);
    // Longer than the booster's 3 s, so a late end without a start would show up in the list too.
    RunSeconds(4.f);
    EXPECT_TRUE(states.empty());
    EXPECT_FALSE(manager->IsBoosting(speedBooster.get()));
    EXPECT_TRUE(manager->RunningBoosterIDs().empty());
}

TEST_F(BoosterManagerTest, EachBoosterSwitchesThePlayerForItsTimeOnly) {
    auto highJump = MakeBooster<HighJumpBoosterPZ>("high", 2);
    auto doubleJump = MakeBooster<DoubleJumpBoosterPZ>("double", 2);
    speedBooster->TimeUse = 2;
    shieldBooster->TimeUse = 2;
    const PlayerConfigPZ& configs = *player->configs;
    const struct {
        std::shared_ptr<BoosterPZ> booster;
        std::function<bool()> switchedOn;
    } cases[] = {
        {speedBooster, [&] { return player->IsSpeedUp() && player->targetMoveSpeed() == 9.f; }},
        {shieldBooster, [&] { return player->IsInvincible() && shield->ActiveSelf(); }},
        {highJump,
         [&] {
             return player->HighJumpOn() && player->JumpForce() == configs.HighJumpForce &&
                    ReadPlayerMotion(*player).jumpBoost;
         }},
        {doubleJump,
         [&] {
             return player->DoubleJumpOn() && player->maxJumpCount() == 3 &&
                    ReadPlayerMotion(*player).jumpBoost;
         }},
    };
    // The cases share one player and run one after another. Each is checked off before its grant,
    // on at 1.9 s and off again at 2.1 s, either side of its 2 s, so a booster that left its
    // switch on would also disturb what follows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.booster->ID);
        EXPECT_FALSE(c.switchedOn());
        manager->UseBooster(c.booster);
        RunSeconds(1.9f);
        EXPECT_TRUE(c.switchedOn());
        RunSeconds(0.2f);
        EXPECT_FALSE(c.switchedOn());
    }
    EXPECT_EQ(player->targetMoveSpeed(), configs.BaseMoveSpeed);
    EXPECT_EQ(player->maxJumpCount(), 2);
}

// The offering case has to stay last: no frame runs in the loop, so a started booster would still
// be running in the cases after it.
TEST_F(BoosterManagerTest, TheSpeedOfferNeedsAnAllowingRoomAndEnoughRunning) {
    auto slow = std::make_shared<RoomDataPZ>();
    auto allowing = std::make_shared<RoomDataPZ>();
    allowing->ShowSpeedBooster = true;
    const struct {
        RoomDataPZ* room;
        float ran;
        bool offered;
    } cases[] = {
        {nullptr, 9.f, false},
        {slow.get(), 9.f, false},
        {allowing.get(), 5.f, false},  // the threshold must be passed, not met
        {allowing.get(), 5.5f, true},
    };
    for (const auto& c : cases) {
        CheckPointPZ::OnReachRoom.Invoke(c.room);
        manager->timePlayerMove = c.ran;
        manager->CheckShowSpeed();
        EXPECT_EQ(manager->IsBoosting(speedBooster.get()), c.offered) << c.ran;
    }
    EXPECT_TRUE(player->IsSpeedUp());
}

TEST_F(BoosterManagerTest, RunningInAnAllowingRoomOffersTheSpeedOnceUntilTheNextDeath) {
    auto allowing = std::make_shared<RoomDataPZ>();
    allowing->ShowSpeedBooster = true;
    CheckPointPZ::OnReachRoom.Invoke(allowing.get());
    // The offer comes after about 5 s of the 6 s run. With its usual 3 s the booster would still
    // be on at the end, and the second entry in the list would be missing.
    speedBooster->TimeUse = 1;
    for (int frame = 0; frame < 6 * 60; ++frame) {
        // The frame comes first and the move event after it, as the running time grows by one
        // frame's length per event: 360 events at 60 frames per second make about 6 s.
        engine.RunFrame();
        PlayerPZ::OnMove.Invoke();  // what the player raises in each frame it runs
    }
    EXPECT_NEAR(manager->timePlayerMove, 6.f, 0.05f);
    EXPECT_EQ(states, (std::vector<State>{{"speed", true}, {"speed", false}}));
    Die();
    engine.RunFrame();
    // A single event adds only a sixtieth of a second, so this offer can come only from the
    // running time kept from before the death.
    PlayerPZ::OnMove.Invoke();
    EXPECT_EQ(states.size(), 3u) << "the moving time counts on after a death";
}

// The authored boosters: each loads, names its picture under the booster icons by its ID,
// and that picture exists.
TEST(BoosterContent, EveryBoosterHasItsIconUnderTheBoosterFolder) {
    engine::TypeRegistry registry;
    engine::RegisterEngineTypes(registry);
    WLExtension::RegisterFoundationTypes(registry);
    WLExtension::RegisterDataTypes(registry);
    RegisterBoostersTypes(registry);
    engine::Resources resources(PARKOUR_CONTENT_DIR, registry);
    engine::ui::SpriteLibrary sprites(PARKOUR_CONTENT_DIR);

    const auto list = resources.Load<ListBoosterPZ>("datas/boosters/Boosters");
    ASSERT_NE(list, nullptr);
    // Adding or removing an authored booster means changing this number.
    ASSERT_EQ(list->Datas.size(), 5u);
    for (const auto& entry : list->Datas) {
        const BoosterPZ* booster = entry.Get();
        ASSERT_NE(booster, nullptr);
        // The folder and the ID are joined with nothing in between, so the folder constant has to
        // bring its own separator.
        EXPECT_EQ(booster->Avatar, BoosterManagerPZ::kIconFolder + booster->ID);
        EXPECT_NE(sprites.Load(booster->Avatar), nullptr) << booster->Avatar;
        // A booster with a time of 0 would end on the frame after its grant.
        EXPECT_GT(booster->TimeUse, 0) << booster->ID;
    }
    // The cast gives null for an empty result as well as for a booster of another type, so the
    // next check covers both.
    const auto* speed = dynamic_cast<const SpeedBoosterPZ*>(list->GetData("booster_speed"));
    ASSERT_NE(speed, nullptr);
    // Compared with the default player config: at or below its base speed, the booster would not
    // make the player faster.
    EXPECT_GT(speed->MoveSpeed, PlayerConfigPZ().BaseMoveSpeed);
}

}  // namespace
}  // namespace parkour::testing
