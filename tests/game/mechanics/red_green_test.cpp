#include <cmath>
#include <memory>

#include "mechanics/red_green.h"
#include "mechanics_fixture.h"
#include "player/player.h"
#include "player/simple_character_controller.h"

namespace parkour {
namespace {

// The game with one-second phases, a play area, a doll of one group toggler and a shooter
// without a bullet template; the player stands in the area.
struct RedGreenTest : MechanicsTest {
    PlayerPZ* player = nullptr;
    SimpleCharacterController* motor = nullptr;
    PlayerTriggerAreaPZ* area = nullptr;
    RedGreenGamePZ* game = nullptr;
    // One entry for each death, holding its can-revive flag, so the length also shows how often
    // the player was killed.
    std::vector<bool> deaths;
    // Shown while the doll's toggler is open, which the tests use as the visible sign of the
    // watching phase.
    engine::GameObject& dollFace = Object("DollFace");

    RedGreenTest() {
        engine::GameObject& object = Object("Player");
        object.GetTransform().SetPosition({0, 50, 0});  // in the air: the motor falls freely
        auto* capsule = object.AddComponent<engine::CharacterController>();
        motor = object.AddComponent<SimpleCharacterController>();
        motor->controller = engine::Ref<engine::CharacterController>(capsule);
        motor->configs = std::make_shared<SCharacterControllerConfig>();
        player = object.AddComponent<PlayerPZ>();
        player->mover = engine::Ref<SimpleCharacterController>(motor);
        player->OnDie.Add([this](bool canRevive) { deaths.push_back(canRevive); });

        area = Object("PlayArea").AddComponent<PlayerTriggerAreaPZ>();
        auto* face = Object("Doll").AddComponent<GroupTogglerPZ>();
        face->onGroup = engine::Ref<engine::GameObject>(&dollFace);
        auto* doll = Object("DollGroup").AddComponent<TogglerGroupPZ>();
        doll->toggles = {engine::Ref<TogglerPZ>(face)};
        auto* shooter = Object("Shooter").AddComponent<ShooterModelPZ>();

        engine::GameObject& gameObject = Object("RedGreen");
        // Kept inactive until the phase length, area, doll and shooters are set, so the game does
        // not wake up without them.
        gameObject.SetActive(false);
        game = gameObject.AddComponent<RedGreenGamePZ>();
        game->timeWait = 1.f;
        game->playArea = engine::Ref<PlayerTriggerAreaPZ>(area);
        game->dollToggler = engine::Ref<TogglerGroupPZ>(doll);
        game->shooters = {engine::Ref<ShooterModelPZ>(shooter)};
        gameObject.SetActive(true);
        engine.RunFrame();
    }

    /// One step of the motor at a walk or standing; the inactive player leaves it alone.
    void Walk(bool moving) {
        motor->charVelocity.x = moving ? 3.f : 0.f;
        motor->UpdateMovement();
        ASSERT_EQ(motor->isMoving(), moving);
    }
};

TEST_F(RedGreenTest, MovingAsTheDollTurnsIsShotOnceAndStandingStillIsSafe) {
    area->OnPlayerEnter(*player);
    Walk(false);
    // 66 frames, just beyond the 60 of the first phase.
    RunSeconds(1.1f);  // into the watching phase
    EXPECT_TRUE(game->isCheckingKill);
    EXPECT_TRUE(dollFace.ActiveSelf());
    EXPECT_TRUE(player->IsAlive()) << "standing still survives";

    Walk(true);
    engine.RunFrames(2);
    EXPECT_FALSE(player->IsAlive()) << "a shooter without bullets still kills";
    // A single death, and one that offers no revive. The test brings the player back by calling
    // Revive itself.
    EXPECT_EQ(deaths, std::vector<bool>{false});
    EXPECT_TRUE(game->isAttacked);

    player->Revive();
    // Switched off so that the player does not overrule the speed that Walk gives the motor.
    player->SetIsActivated(false);
    Walk(true);
    engine.RunFrames(10);
    EXPECT_TRUE(player->IsAlive()) << "one attack per watching phase";
    // About 78 frames have passed, so 60 more cross the end of the watching phase near frame 120.
    // That clears both flags, and the next watching phase can attack again.
    RunSeconds(1.f);
    EXPECT_FALSE(game->isCheckingKill);
    EXPECT_FALSE(game->isAttacked);
    EXPECT_FALSE(dollFace.ActiveSelf());
}

TEST_F(RedGreenTest, OutsideTheAreaMovingIsSafe) {
    Walk(true);
    // 90 frames end in the middle of the watching phase, so the player is moving while watched and
    // lives only because it is outside the area.
    RunSeconds(1.5f);
    EXPECT_TRUE(player->IsAlive());
    area->OnPlayerEnter(*player);
    // Enter and exit arrive with no frame between them, so the game's next check finds the area
    // empty.
    area->OnPlayerExit(*player);
    engine.RunFrames(5);
    EXPECT_TRUE(player->IsAlive()) << "left the area before moving";
}

TEST_F(RedGreenTest, BulletsFlyAtTheirSpeedAndRecycleOnTime) {
    engine::GameObject& object = Object("Bullet");
    object.AddComponent<engine::Rigidbody>();
    auto* bullet = object.AddComponent<BasicBulletPZ>();
    bullet->speed = 10.f;
    bullet->timeRecyle = 0.5f;
    // The vector gives only the direction: its length of 30 is replaced by the speed of 10.
    bullet->Move({0, 0, 30});
    EXPECT_EQ(object.GetComponent<engine::Rigidbody>()->velocity, glm::vec3(0, 0, 10));
    RunSeconds(0.4f);
    EXPECT_FALSE(bullet->IsInPool());
    // 24 frames and then 12 more make 36, passing the recycle time of 0.5 s at frame 30.
    RunSeconds(0.2f);
    EXPECT_TRUE(bullet->IsInPool());
}

// The warning takes the end of the safe phase and never moves the watch: with phases of one
// second, the watch still starts at 1 s and 3 s, whatever the warning's lead.
TEST_F(RedGreenTest, TheWarningShowsInTheLastPartOfTheSafePhaseOnly) {
    struct Case {
        float readyTime;
        float shownFrom;  // seconds into the safe phase; 1 for never
    };
    for (const Case c : {Case{0.3f, 0.7f}, Case{0.f, 1.f}, Case{-1.f, 1.f}, Case{5.f, 0.f}}) {
        SCOPED_TRACE(c.readyTime);
        engine::GameObject& sign = Object("Get Ready");
        engine::GameObject& object = Object("Timed Game");
        object.SetActive(false);
        auto* timed = object.AddComponent<RedGreenGamePZ>();
        timed->timeWait = 1.f;
        timed->readyTime = c.readyTime;
        timed->readyWarning = engine::Ref<engine::GameObject>(&sign);
        object.SetActive(true);
        sign.SetActive(false);
        // Samples every tenth of a second over two cycles, each in the middle of its tenth.
        for (int tenth = 0; tenth < 40; ++tenth) {
            engine.RunFrames(tenth == 0 ? 3 : 6);
            const float intoCycle = std::fmod(tenth / 10.f + 0.05f, 2.f);
            const bool watching = intoCycle >= 1.f;
            EXPECT_EQ(timed->isCheckingKill, watching) << tenth;
            EXPECT_EQ(sign.ActiveSelf(), !watching && intoCycle >= c.shownFrom) << tenth;
        }
        engine.Destroy(&object);
        engine.RunFrame();
    }
}

// The red-light screen is shown to a player near the field only, whichever way it left.
TEST_F(RedGreenTest, TheScreenShowsOnlyWhileThePlayerIsInItsArea) {
    engine::GameObject& screen = Object("Screen");
    auto* near = Object("Near").AddComponent<PlayerTriggerAreaPZ>();
    auto* shower = Object("Shower").AddComponent<ShowWhilePlayerInAreaPZ>();
    shower->area = engine::Ref<PlayerTriggerAreaPZ>(near);
    shower->target = engine::Ref<engine::GameObject>(&screen);
    engine.RunFrame();
    EXPECT_FALSE(screen.ActiveSelf()) << "hidden from the start";
    near->OnPlayerEnter(*player);
    engine.RunFrame();
    EXPECT_TRUE(screen.ActiveSelf());
    near->OnPlayerExit(*player);
    engine.RunFrame();
    EXPECT_FALSE(screen.ActiveSelf());

    near->OnPlayerEnter(*player);
    engine.RunFrame();
    // The other way to leave: the player is destroyed while inside and no exit is reported, so the
    // area itself must stop counting it.
    engine.Destroy(&player->GetGameObject());
    engine.RunFrames(2);  // destroyed at the end of the first
    EXPECT_FALSE(screen.ActiveSelf()) << "a player gone is no longer near";
}

}  // namespace
}  // namespace parkour
