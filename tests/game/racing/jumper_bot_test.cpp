#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/log.h"
#include "racing_fixture.h"

namespace parkour {
namespace {

class JumperBotTest : public racing_test::RacingFixture {
protected:
    JumperBotTest() {
        bot = MakeBot();
        bot->controller->Agent()->updatePosition =
            false;  // the crossings below happen away from links
        bot->climbLadderSpeed = 0.5f;
        bot->climbJumpTime = 0.2f;
        bot->timeClimb = 0.3f;
        bot->climbStartOffset = {0, 1, 0.5f};
        bot->controller->baseJumpTime = 0.1f;
        bot->controller->jumpLookSpeed = 10.f;
        bot->controller->OnFinishJump = [this] { ++landings; };
        engine.RunFrame();  // the bot starts and takes over the controller's links
        link = &engine.CreateObject("Link");
    }
    glm::vec3 Position() const { return bot->GetTransform().Position(); }
    std::function<void()> Finish() {
        return [this] {
            ++finishes;
            bot->controller->CompleteOffMeshLink();  // as the controller's own completion does
        };
    }

    JumperBotPZ* bot = nullptr;
    engine::GameObject* link = nullptr;
    int landings = 0;
    int finishes = 0;
};

TEST_F(JumperBotTest, ALadderWithoutAStartHeightGoesStraightToItsEnd) {
    link->SetTag("Ladder");
    bot->climbLadderStartTime = 0.f;
    bot->DoOffMeshLink({0, 3, 1}, link, Finish());
    EXPECT_TRUE(bot->IsDoingOffMeshLink());
    engine.RunFrames(15);  // a quarter of a second: on the way along the only move
    EXPECT_GT(Position().y, 0.5f);
    EXPECT_LT(Position().y, 2.9f);
    EXPECT_FALSE(bot->controller->isJumping()) << "a ladder is not a jump";
    // 15 + 20 = 35 frames, about 0.58 s, by which the single move has to be over.
    engine.RunFrames(20);
    EXPECT_NEAR(glm::distance(Position(), glm::vec3(0, 3, 1)), 0.f, 1e-4f);
    EXPECT_FALSE(bot->IsDoingOffMeshLink());
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(landings, 1);
}

TEST_F(JumperBotTest, ALadderRisesFirstAndAClimbGoesThroughItsClimbPoint) {
    link->SetTag("Ladder");
    bot->climbLadderStartTime = 1.f;  // 1 m up in 1 s
    bot->DoOffMeshLink({0, 2, 1}, link, Finish());
    engine.RunFrames(57);
    EXPECT_NEAR(Position().y, 1.f, 0.1f) << "straight up first";
    EXPECT_NEAR(Position().z, 0.f, 1e-4f);
    engine.RunFrames(44);
    EXPECT_NEAR(glm::distance(Position(), glm::vec3(0, 2, 1)), 0.f, 1e-4f);

    link->SetTag("Climb");
    // The climb starts where the ladder ended, at (0, 2, 1), and adding climbStartOffset gives the
    // climb point (0, 3, 1.5). The 12 frames match the 0.2 s of climbJumpTime; the 30 after them
    // exceed the 0.3 s of timeClimb.
    bot->DoOffMeshLink({0, 2, 3}, link, Finish());
    engine.RunFrames(12);  // near the climb point: 1 m up, 0.5 m on
    EXPECT_NEAR(glm::distance(Position(), glm::vec3(0, 3, 1.5f)), 0.f, 0.3f);
    engine.RunFrames(30);
    EXPECT_NEAR(glm::distance(Position(), glm::vec3(0, 2, 3)), 0.f, 1e-4f);
    EXPECT_EQ(finishes, 2);
}

TEST_F(JumperBotTest, ASecondLinkDuringACrossingIsIgnored) {
    link->SetTag("Climb");
    bot->DoOffMeshLink({0, 1, 2}, link, Finish());
    // Were this call accepted, the end position or the count of finishes below would differ.
    bot->DoOffMeshLink({9, 9, 9}, link, Finish());
    engine.RunFrames(60);
    EXPECT_NEAR(glm::distance(Position(), glm::vec3(0, 1, 2)), 0.f, 1e-4f);
    EXPECT_EQ(finishes, 1);
}

TEST_F(JumperBotTest, AJumpLandsTwiceOverAndALinkWithoutObjectJumpsWithAWarning) {
    link->SetTag("Untagged");
    bot->DoOffMeshLink({0, 0, 4}, link, Finish());
    engine.RunFrame();
    EXPECT_TRUE(bot->controller->isJumping());
    engine.RunFrames(60);
    EXPECT_NEAR(glm::distance(Position(), glm::vec3(0, 0, 4)), 0.f, 1e-4f);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(landings, 2) << "the finish and the landing each complete the link";
    EXPECT_FALSE(bot->IsDoingOffMeshLink());

    engine::LogCapture log;
    // The bot now stands at z = 4, so this is another 4 m jump, but with no object whose tag could
    // be read.
    bot->DoOffMeshLink({0, 0, 8}, nullptr, Finish());
    engine.RunFrames(60);
    EXPECT_NEAR(Position().z, 8.f, 1e-3f);
    bool warned = false;
    for (const auto& entry : log.Snapshot())
        warned |= entry.text.find("OffMeshLink's GameObject is null. Using default jump.") !=
                  std::string::npos;
    EXPECT_TRUE(warned);
}

// A jump over a link takes the controller's jump time and half a second more, after its turn
// (one frame here): 0.6 s with the 0.1 s set above, so a bot lands neither early nor late.
TEST_F(JumperBotTest, AJumpOverALinkTakesTheJumpTimeAndHalfASecond) {
    bot->controller->jumpLookSpeed = 0.f;  // turned at once
    link->SetTag("Untagged");
    bot->DoOffMeshLink({0, 0, 4}, link, Finish());
    engine.RunFrames(33);  // 0.55 s
    EXPECT_TRUE(bot->controller->isJumping());
    EXPECT_EQ(finishes, 0);
    EXPECT_GT(Position().z, 3.5f) << "near the end of the jump";
    EXPECT_LT(Position().z, 4.f - 1e-4f);
    engine.RunFrames(9);  // 0.7 s
    EXPECT_FALSE(bot->controller->isJumping());
    EXPECT_EQ(finishes, 1);
    EXPECT_NEAR(Position().z, 4.f, 1e-4f);
}

TEST_F(JumperBotTest, StoppingTheCrossingClearsTheBotsFlag) {
    link->SetTag("Untagged");
    bot->DoOffMeshLink({0, 0, 4}, link, Finish());
    // No frame has run since the start, so the call itself has to clear both flags.
    bot->StopOffMeshLink();
    EXPECT_FALSE(bot->IsDoingOffMeshLink());
    EXPECT_FALSE(bot->controller->isJumping());
}

}  // namespace
}  // namespace parkour
