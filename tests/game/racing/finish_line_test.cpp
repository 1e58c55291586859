// The finish line holding the player: where they crossed, standing on the ground.

#include <gtest/gtest.h>

#include "../player/motor_fixture.h"
#include "racing/finish_line.h"

namespace parkour::testing {
namespace {

struct FinishLineTest : PlayerOnFloorTest {
    FinishLinePZ* line = engine.CreateObject("Finish").AddComponent<FinishLinePZ>();
};

// Crossing the line at the top of a running jump: the player is held where they crossed and
// comes down to stand on the ground, rather than hanging in the air behind the results.
TEST_F(FinishLineTest, APlayerCrossingInTheAirComesDownWhereTheyCrossed) {
    motor->UpdateMoveVelocity({0.f, 0.f, 6.f});
    player->Jump();
    RunSeconds(1.f / 3.f);
    ASSERT_FALSE(motor->isGrounded());
    const glm::vec3 crossing = Position();
    ASSERT_GT(crossing.y, 1.f);

    line->OnPlayerEnter(*player);
    RunSeconds(2.f);

    EXPECT_TRUE(line->HasFinished());
    EXPECT_FALSE(player->IsActivated());
    EXPECT_TRUE(motor->isGrounded());
    EXPECT_NEAR(Position().y, 0.f, 0.1f);
    EXPECT_NEAR(Position().x, crossing.x, 0.01f);
    EXPECT_NEAR(Position().z, crossing.z, 0.01f);
}

}  // namespace
}  // namespace parkour::testing
