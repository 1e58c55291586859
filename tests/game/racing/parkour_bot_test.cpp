/*
 * Puts bots on small routes built in code and checks how they start, finish, die, revive and
 * choose their configuration. A test that steps a bot along a route first places point groups
 * along z, links them, sets the area's first group and calls BuildLevel; after that the bot gets
 * its area and is started. Frames are stepped by hand at 60 to the second, so waits and falls are
 * checked by counting them: 30 frames are half a second. Range, suicide and configuration are
 * tested by calling the bot directly, and the area numbering needs no bot or course.
 */
#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/log.h"
#include "engine/random.h"
#include "racing_fixture.h"

namespace parkour {
namespace {

using racing_test::RacingFixture;

// CalculateIndex turns a player's stage into the first and last area for a bot. The start is the
// stage less the first number, not below the third; the end is the start plus the second number,
// not past the last area.
TEST(ParkourAreaManagerTest, RangesFromThePlayersStage) {
    engine::Engine engine;
    auto* manager = engine.CreateObject("Areas").AddComponent<ParkourAreaManager>();
    std::vector<ParkourArea*> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(engine.CreateObject("Area").AddComponent<ParkourArea>());
    struct Case {
        int areas, stage;
        BotStartConfig config;
        AreaIndex expected;
    };
    // For stage 5 with {2, 3, 0} the start is 5 - 2 = 3 and the end 3 + 3 = 6. For stage 1 with
    // {4, 2, 2} the start would be -3, is raised to 2, and the end follows from the raised start:
    // 2 + 2 = 4. For stage 9 the end of 14 is cut to 9.
    const Case cases[] = {
        {10, 0, {2, 3, 0}, {0, 3}}, {2, 0, {2, 3, 0}, {0, 1}},   {10, 5, {2, 3, 0}, {3, 6}},
        {10, 1, {4, 2, 2}, {2, 4}},  // raised to the lowest start allowed
        {10, 9, {0, 5, 0}, {9, 9}}, {0, 0, {0, 1, 0}, {-1, -1}},  // no areas: every end lands on
                                                                  // the upper bound
    };
    for (const Case& c : cases) {
        manager->SetArea(std::vector<ParkourArea*>(ten.begin(), ten.begin() + c.areas));
        EXPECT_EQ(manager->CalculateIndex(c.stage, c.config), c.expected)
            << c.areas << " areas, stage " << c.stage;
    }
    // A duplicate leaves no gap in the numbering.
    manager->SetArea({ten[0], ten[1], ten[0], ten[2]});
    // Four entries hold three different areas, so the last one is numbered 2 although it stands at
    // position 3 of the list.
    EXPECT_EQ(manager->TotalArea(), 3);
    EXPECT_EQ(ten[2]->Index(), 2);
    EXPECT_EQ(manager->GetArea(3), nullptr);
    EXPECT_EQ(manager->GetArea(-1), nullptr);
    // The full range runs from FirstAreaIndex to the last area, here 1 to 2 with three areas.
    manager->FirstAreaIndex = 1;
    EXPECT_EQ(manager->TestFullIndex(), AreaIndex(1, 2));
}

class ParkourBotTest : public RacingFixture {};

TEST_F(ParkourBotTest, ABotRunsTheRouteGroupByGroupAndSwitchesOffAtItsEnd) {
    AreaPointGroup* first = Group("First", 2, {-2, 0, 2});
    // Two points at x -3 and 3: either may become the target, so the checks below look at z alone.
    AreaPointGroup* second = Group("Second", 12, {-3, 3});
    AreaPointGroup* last = Group("Last", 24);
    Link(first, second);
    Link(second, last);
    area->FirstPointGroup = first;
    BuildLevel();
    JumperBotPZ* bot = MakeBot();
    bot->SetCurrentArea(area);
    bot->StartNewArea(true);
    // The only successor is both the first target and where the bot is put.
    EXPECT_EQ(bot->CurrentPointGroup(), second);
    EXPECT_NEAR(bot->GetTransform().Position().z, 12.f, 0.3f);
    ASSERT_NE(bot->moveTarget(), nullptr);
    EXPECT_NEAR(bot->moveTarget()->Position().z, 12.f, 0.01f);
    EXPECT_TRUE(bot->IsAlive());
    EXPECT_TRUE(bot->IsConnected());
    EXPECT_EQ(bot->controller->MaxSpeed(), ParkourBot::kRunSpeed);
    // The cap of 900 frames is 15 seconds for the 12 m from the second group to the last; a bot
    // that gets stuck ends the loop there and fails the next check.
    for (int i = 0; i < 900 && bot->GetGameObject().ActiveSelf(); ++i) engine.RunFrame();
    EXPECT_FALSE(bot->GetGameObject().ActiveSelf()) << "the route's end switches the bot off";
    EXPECT_TRUE(bot->HasFinished());
    EXPECT_NEAR(bot->GetTransform().Position().z, 24.f, 1.f);
}

TEST_F(ParkourBotTest, AFirstGroupWithoutSuccessorSwitchesTheBotOffUnplaced) {
    area->FirstPointGroup = Group("Alone", 20);
    BuildLevel();
    JumperBotPZ* bot = MakeBot();
    // A position away from the group at z 20 and from the origin, so that a bot moved by mistake
    // would show.
    bot->GetTransform().SetPosition({0, 0, 5});
    bot->SetCurrentArea(area);
    bot->StartNewArea(true);
    EXPECT_FALSE(bot->GetGameObject().ActiveSelf());
    EXPECT_EQ(bot->CurrentPointGroup(), nullptr);
    EXPECT_EQ(bot->GetTransform().Position(), glm::vec3(0, 0, 5));
}

// Neither a missing area nor an area without a first group may crash the start or leave the bot
// half started: it stays unconnected and not alive.
TEST_F(ParkourBotTest, WithoutAFirstGroupABotStaysInert) {
    JumperBotPZ* bot = MakeBot();
    bot->StartNewArea(true);  // no area at all
    bot->SetCurrentArea(area);
    bot->StartNewArea(true);  // an area without a first group
    EXPECT_FALSE(bot->IsAlive());
    EXPECT_FALSE(bot->IsConnected());
}

// The limit itself counts as reached: with range 0 the exact position passes and a millimetre more
// does not, and with range 1 a target exactly 1 m away passes.
TEST_F(ParkourBotTest, ATargetCountsAsReachedWithinTheRangeOnly) {
    JumperBotPZ* bot = MakeBot();
    bot->GetTransform().SetPosition({1, 0, 1});
    bot->reachTargetRange = 0.f;
    EXPECT_TRUE(bot->IsReachTarget({1, 0, 1}));
    EXPECT_FALSE(bot->IsReachTarget({1, 0, 1.001f}));
    bot->reachTargetRange = 1.f;
    EXPECT_TRUE(bot->IsReachTarget({1, 0, 2}));
}

// Notes the machine's frame number at each logic step, so a test can compare the rhythm with exact
// numbers.
struct CountingLogic : BaseState<ParkourBot> {
    std::vector<int> frames;
    void HandleLogic() override { frames.push_back(Owner()->GetStateMachine().FrameCount()); }
};

TEST_F(ParkourBotTest, LogicStepsComeEveryThirdFrameCountedFromCreation) {
    AreaPointGroup* first = Group("First", 2);
    Link(first, Group("Far", 50));
    area->FirstPointGroup = first;
    BuildLevel();
    JumperBotPZ* bot = MakeBot();
    auto& logic = bot->GetStateMachine().AddState<CountingLogic>();
    bot->SetCurrentArea(area);
    bot->StartNewArea(false);
    engine.RunFrames(2);
    // Entering on frame 2 tells the two ways of counting apart: steps counted from the entry would
    // come on 5 and 8, while those counted from the machine's creation come on 3, 6 and 9. Eight
    // more frames end at 10, before the next step at 12.
    bot->GetStateMachine().ChangeState<CountingLogic>();  // entered on the machine's frame 2
    engine.RunFrames(8);
    EXPECT_EQ(logic.frames, (std::vector<int>{3, 6, 9}));
}

TEST_F(ParkourBotTest, DeathsUpToMaxDieFallAndReviveThenTheBotLeaves) {
    AreaPointGroup* first = Group("First", 2);
    Link(first, Group("Far", 50));
    area->FirstPointGroup = first;
    BuildLevel();
    // With maxDie 0 or 1 the first death is already the last: the bot does not fall but
    // disconnects, waits and then announces that it leaves.
    for (int maxDie : {0, 1}) {
        JumperBotPZ* bot = MakeBot();
        bot->maxDie = maxDie;
        // Half a second is 30 frames, so the callback must still be silent after 20 and have come
        // after 40.
        bot->timeWaitDisconnect = 0.5f;
        ParkourBot* left = nullptr;
        bot->OnDisconnect = [&](ParkourBot* b) { left = b; };
        bot->SetCurrentArea(area);
        // Entered in the area's list by hand, so that the check after the death can see the bot
        // being taken out of it.
        area->Connect(bot);
        bot->StartNewArea(false);
        engine.RunFrames(2);
        const glm::vec3 at = bot->GetTransform().Position();
        bot->Die();
        EXPECT_FALSE(bot->IsConnected()) << "maxDie " << maxDie;
        EXPECT_TRUE(area->ConnectedBots().empty());
        engine.RunFrames(20);
        EXPECT_EQ(left, nullptr) << "announced only after the wait";
        EXPECT_NEAR(glm::distance(bot->GetTransform().Position(), at), 0.f, 0.05f) << "no fall";
        engine.RunFrames(20);
        EXPECT_EQ(left, bot);
        // OnDisconnect refers to this pass's local variable, so the bot must not outlive the pass
        // and call it later.
        engine.Destroy(&bot->GetGameObject());
    }
    JumperBotPZ* bot = MakeBot();
    // With a limit of 2 the first death still leaves a life: the bot falls and comes back.
    bot->maxDie = 2;
    bot->SetCurrentArea(area);
    bot->StartNewArea(false);
    engine.RunFrames(2);
    const float y = bot->GetTransform().Position().y;
    bot->Die();
    bot->Die();  // already dead: nothing
    EXPECT_EQ(bot->DieCount(), 1);
    EXPECT_FALSE(bot->IsAlive());
    // The fixture's suicideDepth is 4 m, so half way is 2 m below the start. The 30 frames after
    // it bring the total to 0.8 s, enough for the fall to end and the bot to revive.
    engine.RunFrames(18);  // 0.3 s: half way down
    EXPECT_NEAR(bot->GetTransform().Position().y, y - 2.f, 0.3f);
    engine.RunFrames(30);
    EXPECT_TRUE(bot->IsAlive()) << "revived after the fall";
    EXPECT_TRUE(bot->IsConnected());
    EXPECT_FALSE(bot->IsSuiciding());
}

TEST_F(ParkourBotTest, ASecondSuicideWhileOneRunsIsIgnored) {
    JumperBotPZ* bot = MakeBot();
    bot->GetTransform().SetPosition({0, 0, 0});
    int finished = 0;
    // The two callbacks add different amounts, so the sum tells which ran: 1 for the crash alone,
    // 11 if the ignored fall had finished too.
    bot->CrashSuicide([&] { ++finished; }, 3.f);
    bot->FallSuicide([&] { finished += 10; });
    EXPECT_TRUE(bot->IsSuiciding());
    engine.RunFrames(30);
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(glm::distance(bot->GetTransform().Position(), glm::vec3(0, 0, 3)), 0.f, 1e-4f);
}

TEST_F(ParkourBotTest, ConfigurationsByChance) {
    JumperBotPZ* bot = MakeBot();
    bot->testConfig.MoveSpeed = 1;
    bot->goingBackConfig.MoveSpeed = 2;
    EXPECT_EQ(bot->Configs(), &bot->testConfig) << "a bot starts with its test configuration";
    bot->UpdateConfigs();
    EXPECT_EQ(bot->Configs(), &bot->goingBackConfig) << "both lists empty";

    // The first entry whose threshold exceeds the draw wins, whatever follows it; the higher
    // list goes by DieRatio, the lower by RestRatio.
    bot->HigherConfigs = {{0.f, 2.f, 3}, {1.5f, 0.f, 4}, {2.f, 0.f, 5}};
    // A threshold of 0 never exceeds a draw from 0 to 1 and 1.5 always does, so chance cannot
    // change the result. The higher list's first entry is passed over in spite of its RestRatio of
    // 2, and its second wins before the third is looked at.
    bot->LowerConfigs = {{2.f, 0.f, 6}, {0.f, 1.5f, 7}};
    bot->UpdateConfigs();
    EXPECT_EQ(bot->Configs(), &bot->HigherConfigs[1]);
    // No DieRatio in the higher list can win now, so the choice falls through to the lower list,
    // where the first entry has a RestRatio of 0 and the second wins.
    bot->HigherConfigs = {{0.f, 2.f, 3}};
    bot->UpdateConfigs();
    EXPECT_EQ(bot->Configs(), &bot->LowerConfigs[1]);

    bot->Connect({0, 2}, false);
    EXPECT_EQ(bot->TestType(), ParkourTestType::Suicide);
    EXPECT_EQ(bot->CurrentAreaIndex, AreaIndex(0, 2));
    bot->Connect({1, 1}, true);
    EXPECT_EQ(bot->TestType(), ParkourTestType::PathFinding);
    // Both lists are still filled and would give a lower entry again; a path-finding bot takes the
    // test configuration regardless of them.
    bot->UpdateConfigs();
    EXPECT_EQ(bot->Configs(), &bot->testConfig);
    // The priority is checked by its range, 10 to 79, and not by a value.
    const int priority = bot->controller->Agent()->avoidancePriority;
    EXPECT_GE(priority, 10);
    EXPECT_LE(priority, 79);
}

TEST_F(ParkourBotTest, SuicidePointsComeFromTheCurrentGroupInFront) {
    AreaPointGroup* first = Group("First", 2);
    AreaPointGroup* second = Group("Second", 10);
    Link(first, second);
    area->FirstPointGroup = first;
    engine::GameObject& ahead = engine.CreateObject("Ahead");
    ahead.GetTransform().SetPosition({0, 0, 20});
    engine::GameObject& own = engine.CreateObject("Own");
    auto* aheadPoint = ahead.AddComponent<BotSuicidePoint>();
    second->SuicidePoints = {aheadPoint, own.AddComponent<BotSuicidePoint>()};
    JumperBotPZ* bot = MakeBot();
    EXPECT_EQ(bot->GetSuicidePoint(), nullptr) << "no group yet";
    bot->SetCurrentArea(area);
    bot->StartNewArea(true);  // placed in the second group, facing +Z
    // Moved only after the start, because the bot's place is not known before. A point at the
    // bot's own position is not in front of it, so the one at z 20 is chosen.
    own.GetTransform().SetPosition(bot->GetTransform().Position());
    EXPECT_EQ(bot->GetSuicidePoint(), aheadPoint);
}

}  // namespace
}  // namespace parkour
