// The finish line holding the player: where they crossed, standing on the ground.

#include <memory>

#include <gtest/gtest.h>

#include "../player/motor_fixture.h"
#include "engine/settings.h"
#include "player/player.h"
#include "racing/finish_line.h"

namespace parkour::testing {
namespace {

struct FinishLineTest : MotorTest {
    engine::MemorySettings settings;
    SimpleCharacterController* motor = nullptr;
    PlayerPZ* player = nullptr;
    FinishLinePZ* line = nullptr;

    FinishLineTest() {
        engine.Provide<engine::SettingsStore>(&settings);
        AddFloor();
        engine::GameObject& object = engine.CreateObject("Player");
        motor = &AddCharacter({0.f, 0.01f, 0.f}, &object);
        player = object.AddComponent<PlayerPZ>();
        player->configs = std::make_shared<PlayerConfigPZ>();
        player->configs->BaseMoveSpeed = 6.f;
        player->configs->JumpForce = 8.f;
        player->mover = motor;
        line = engine.CreateObject("Finish").AddComponent<FinishLinePZ>();
        engine.RunFrame();
        player->SetIsActivated(true);
        engine.RunFrame();
    }
    ~FinishLineTest() override { PlayerPZ::OnJump.Clear(); }

    void RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) engine.RunFrame();
    }
    glm::vec3 Position() const { return player->GetTransform().Position(); }
};

// Crossing the line at the top of a running jump: the player is held where they crossed and
// comes down to stand on the ground, rather than hanging in the air behind the results.
TEST_F(FinishLineTest, APlayerCrossingInTheAirComesDownWhereTheyCrossed) {
    motor->UpdateMoveVelocity({0.f, 0.f, 6.f});
    player->Jump();
    RunFrames(20);
    ASSERT_FALSE(motor->isGrounded());
    const glm::vec3 crossing = Position();
    ASSERT_GT(crossing.y, 1.f);

    line->OnPlayerEnter(*player);
    RunFrames(120);

    EXPECT_TRUE(line->HasFinished());
    EXPECT_FALSE(player->IsActivated());
    EXPECT_TRUE(motor->isGrounded());
    EXPECT_NEAR(Position().y, 0.f, 0.1f);
    EXPECT_NEAR(Position().x, crossing.x, 0.01f);
    EXPECT_NEAR(Position().z, crossing.z, 0.01f);
}

}  // namespace
}  // namespace parkour::testing
