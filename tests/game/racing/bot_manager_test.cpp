/*
 * Runs the bot manager on the game's loaded content and a course laid out in code, and checks how
 * bots arrive, take over an idle bot's place and skin, are ranked and are announced. The fixture's
 * constructor builds the route and fixes the delay between bots; a test then calls Initialize and
 * steps frames, often through RunUntilBots, until enough bots exist. Rankings are computed from
 * those bots by calling UpdateRank by hand. Frame counts stand for time at 60 frames a second, so
 * a change to a delay must be matched in them.
 */
#include <algorithm>
#include <set>
#include <utility>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "data/skin_data.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/type_registry.h"
#include "engine/ui/graphic.h"
#include "flow/gameplay_manager.h"
#include "player/character_graphic.h"
#include "player/character_model.h"
#include "player/player.h"
#include "racing/bot_manager.h"
#include "racing/idle_player_bot.h"
#include "racing/race_ranking.h"
#include "racing_fixture.h"
#include "register_types.h"

namespace parkour {
namespace {

// The game's own bot template on the flat course: three areas in a row, the first with a
// route of three groups.
class BotManagerTest : public racing_test::RacingFixture {
protected:
    BotManagerTest() : resources(PARKOUR_CONTENT_DIR, Registry()) {
        engine.Provide<engine::Resources>(&resources);
        // The number after the name is the group's z and the list holds the x of its points:
        // Second lies at z 12 with points at x -3 and 3, which later checks rely on.
        AreaPointGroup* first = Group("First", 2, {-2, 0, 2});
        second = Group("Second", 12, {-3, 3});
        Link(first, second);
        Link(second, Group("Third", 50));
        area->FirstPointGroup = first;
        engine::GameObject& managers = engine.CreateObject("Managers");
        areas = managers.AddComponent<ParkourAreaManager>();
        areas->SetArea({area, engine.CreateObject("Area 2").AddComponent<ParkourArea>(),
                        engine.CreateObject("Area 3").AddComponent<ParkourArea>()});
        bots = managers.AddComponent<ParkourBotManager>();
        bots->botPrefab = engine::TemplateRef<ParkourBot>(resources.LoadTemplate("bots/JumperBot"));
        bots->NameDatas = resources.Load<NameDatas>("datas/NameDatas");
        bots->maxBotNum = 8;
        // Equal limits leave no spread, so the delay is exactly 0.5 s, or 30 frames, and tests can
        // count on it.
        bots->createDelayer.timeDelayMin = bots->createDelayer.timeDelayMax = 0.5f;
        // The middle number is the one that differs. It comes back as the bot's
        // CurrentAreaIndex.End, which is how a test recognises the configuration a bot was given.
        bots->startConfigs = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
        // Comes last, once the route, the areas and the manager's settings are complete.
        BuildLevel();
    }
    static const engine::TypeRegistry& Registry() {
        // Filled on the first call and then shared by all fixtures, so the types are registered
        // once per program run.
        static engine::TypeRegistry* registry = [] {
            auto* r = new engine::TypeRegistry;  // lives as long as the test program
            app::RegisterAllTypes(*r);
            return r;
        }();
        return *registry;
    }
    // Gives an empty string for a null bot, another kind of bot, a missing graphic or a missing
    // model, so callers can compare names without checking first.
    static std::string ModelName(const ParkourBot* bot) {
        const auto* jumper = dynamic_cast<const JumperBotPZ*>(bot);
        const CharacterModelPZ* model =
            jumper && jumper->graphic ? jumper->graphic->Model() : nullptr;
        return model ? model->Name() : "";
    }
    void RunUntilBots(std::size_t count) {
        // The limit of 600 frames, 10 s, makes a manager that creates no bots fail instead of
        // hanging the test. Eight bots need seven delays, 3.5 s, which fits well inside it.
        for (int i = 0; i < 600 && bots->CreatedBots().size() < count; ++i) engine.RunFrame();
        ASSERT_EQ(bots->CreatedBots().size(), count);
    }

    engine::Resources resources;
    AreaPointGroup* second = nullptr;
    ParkourAreaManager* areas = nullptr;
    ParkourBotManager* bots = nullptr;
};

TEST_F(BotManagerTest, BotsComeOneByOneUpToTheMaximumEachConfigurationOnceFromTheBag) {
    auto profile = std::make_shared<ProfileData>("Player", 0, true, engine.GetTime().time);
    std::vector<std::pair<std::string, bool>> notices;
    // The event belongs to the class and not to one manager. The handler goes in before Initialize
    // so that the first bot is heard too: three bots must give three notices.
    ParkourBotManager::OnConnectNotify.Add(
        *bots, [&](const std::string& name, bool connect) { notices.emplace_back(name, connect); });
    engine.RunFrames(5);
    EXPECT_TRUE(bots->CreatedBots().empty()) << "nothing before the manager starts";
    bots->Initialize(profile);
    engine.RunFrame();
    ASSERT_EQ(bots->CreatedBots().size(), 1u) << "the first attempt is due at once";
    // A third of a second, still inside the 0.5 s delay.
    engine.RunFrames(20);
    EXPECT_EQ(bots->CreatedBots().size(), 1u) << "the next one waits for the delay";
    RunUntilBots(3);
    // A set drops duplicates, so a configuration drawn twice would leave fewer than three values
    // and fail the comparison.
    std::set<int> ends;
    for (const auto& bot : bots->CreatedBots()) {
        EXPECT_EQ(bot->Profile, profile) << "bots share the player's profile";
        EXPECT_EQ(bot->CurrentArea(), area);
        ends.insert(bot->CurrentAreaIndex.End);
    }
    EXPECT_EQ(ends, (std::set<int>{0, 1, 2})) << "each start configuration once";
    // Three draws empty the bag, yet five more bots arrive later in this test, so an empty bag
    // must not stop the manager.
    EXPECT_EQ(bots->Bag().size(), 0u);
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_NE(notices[0].first, notices[1].first) << "names are not repeated while others are free";
    EXPECT_TRUE(notices[0].second);
    // A bot that leaves the race is announced too, once its wait is over.
    ParkourBot* leaving = bots->CreatedBots()[0].Get();
    ASSERT_TRUE(leaving->GetGameObject().ActiveSelf());
    // With a limit of one, the single death below is the bot's last, and it leaves the race.
    leaving->maxDie = 1;
    leaving->Die();
    // Other bots may join during these 70 frames, about 1.17 s, while the next check reads only
    // the newest notice. The wait has to end after the leaving notice and before another join, so
    // changing either delay can upset it.
    engine.RunFrames(70);
    EXPECT_EQ(notices.back(), std::make_pair(leaving->DisplayName, false));
    RunUntilBots(8);
    // More than six delays, time enough for a ninth bot to appear if the limit failed or the bot
    // that left were replaced.
    engine.RunFrames(200);
    EXPECT_EQ(bots->CreatedBots().size(), 8u);
    EXPECT_EQ(area->ConnectedBots().size(), 7u) << "all but the one that left";
}

TEST_F(BotManagerTest, NoBotWithAMaximumOfZeroOrASkippedFirstArea) {
    bots->maxBotNum = 0;
    bots->Initialize(std::make_shared<ProfileData>("Player", 0, true, engine.GetTime().time));
    // Two seconds are four delays, so the empty list is not just the result of looking too early.
    engine.RunFrames(120);
    EXPECT_TRUE(bots->CreatedBots().empty());
    // The limit goes back up so that the skipped area is what keeps bots away in the second half.
    bots->maxBotNum = 8;
    area->Skip = true;
    engine.RunFrames(120);
    EXPECT_TRUE(bots->CreatedBots().empty());
}

TEST_F(BotManagerTest, AnIdleBotHandsItsPlaceAndSkinToTheFirstBot) {
    engine.CreateObject("Skins").AddComponent<JumperBotManagerPZ>();
    engine.RunFrame();  // the skins load when it starts
    ASSERT_NE(JumperBotManagerPZ::Ins(), nullptr);
    ASSERT_FALSE(JumperBotManagerPZ::Ins()->SkinDatas().empty());
    engine::GameObject& idleObject = engine.CreateObject("Idle");
    // No route point lies within 4 m of this place, so a bot found here must have taken it from
    // the idle bot.
    idleObject.GetTransform().SetPosition({5, 0, 5});
    auto* idle = idleObject.AddComponent<IdlePlayerBotPZ>();
    idle->randomSkin = resources.Load<SkinDataPZ>("datas/skins/Skin 04");
    ASSERT_NE(idle->randomSkin, nullptr);
    // The expected name is read from the skin's own template, so renaming the model in the content
    // does not break the test.
    const std::string idleModel = idle->randomSkin->ModelPrefab.Get()->Root().value("name", "");

    bots->Initialize(std::make_shared<ProfileData>("Player", 0, true, engine.GetTime().time));
    RunUntilBots(1);
    const ParkourBot* first = bots->CreatedBots()[0].Get();
    EXPECT_FALSE(idleObject.ActiveSelf());
    EXPECT_NEAR(glm::distance(first->GetTransform().Position(), glm::vec3(5, 0, 5)), 0.f, 0.3f);
    RunUntilBots(2);
    const ParkourBot* next = bots->CreatedBots()[1].Get();
    // Read after the second bot has arrived, so it also shows that the first one keeps the model
    // it was handed.
    EXPECT_EQ(ModelName(first), idleModel);
    EXPECT_NEAR(next->GetTransform().Position().z, 12.f, 1.5f) << "a point of the target group";
    EXPECT_FALSE(ModelName(next).empty());
}

TEST_F(BotManagerTest, WithoutSkinsNoModelChangesNotEvenToAnIdleBotsSkin) {
    engine::GameObject& idleObject = engine.CreateObject("Idle");
    // This idle bot has a skin to pass on, but no JumperBotManagerPZ has been added as in the test
    // above, so the new bot must keep its template's model.
    auto* idle = idleObject.AddComponent<IdlePlayerBotPZ>();
    idle->randomSkin = resources.Load<SkinDataPZ>("datas/skins/Skin 04");
    bots->Initialize(std::make_shared<ProfileData>("Player", 0, true, engine.GetTime().time));
    RunUntilBots(1);
    EXPECT_EQ(ModelName(bots->CreatedBots()[0].Get()), "Runner Red") << "the template's look";

    // Created before the bare engine runs, so that what is logged during its frame is captured.
    engine::LogCapture log;
    engine::Engine bare;  // no content at all
    bare.CreateObject("Skins").AddComponent<JumperBotManagerPZ>();
    bare.RunFrame();
    bool reported = false;
    for (const auto& entry : log.Snapshot())
        reported |=
            entry.text.find("No SkinDataPZ found in Resources/datas/skins") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST(RaceProgressTest, FurtherAlongMeansALaterAreaThenADeeperGroupThenNearerItsTarget) {
    struct Case {
        // The values stand for area, group depth, distance to the target, finished and finishing
        // time, in that order; a smaller RaceProgress is further behind.
        RaceProgress behind, ahead;
        const char* what;
    };
    // In the first two cases the lesser criteria point the other way: {0, 5, 1} is deeper and
    // nearer than {1, 0, 9}, yet loses on area. Comparing the criteria in the wrong order would
    // therefore fail.
    const Case cases[] = {
        {{0, 5, 1.f, false}, {1, 0, 9.f, false}, "a later area wins over depth"},
        {{1, 2, 1.f, false}, {1, 3, 9.f, false}, "a deeper group wins over distance"},
        {{1, 3, 4.f, false}, {1, 3, 2.f, false}, "nearer the target group"},
        {{2, 9, 0.f, false}, {0, 0, 9.f, true}, "a finished bot is ahead of everyone running"},
        {{2, 9, 0.f, true, 40.f}, {0, 0, 9.f, true, 35.f}, "finishers rank by finishing time"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.behind < c.ahead) << c.what;
        EXPECT_FALSE(c.ahead < c.behind) << c.what;
    }
    // Sorting needs a strict order, in which nothing comes before itself. A comparison that let
    // equal values through would still pass the cases above.
    const RaceProgress level{1, 1, 1.f, false};
    EXPECT_FALSE(level < level);
}

TEST_F(BotManagerTest, TheRankingFollowsTheRouteAndAnnouncesOnlyAChangedOrder) {
    RouteMap route;
    // Only the first area is mapped, so its index is 0, and depth counts the links from its first
    // group: First is 0, Second is 1.
    route.Build({area});
    EXPECT_EQ(route.DepthOf(area->FirstPointGroup.Get()), 0);
    EXPECT_EQ(route.DepthOf(second), 1);
    EXPECT_EQ(route.AreaOf(second), 0);
    // Second has a point at (3, 0, 12), 1 m from here, while First at z 2 is at least 9 m away.
    EXPECT_EQ(route.NearestGroup({3, 0, 11}), second);

    bots->Initialize(std::make_shared<ProfileData>("Player", 0, true, engine.GetTime().time));
    RunUntilBots(2);
    auto* ranking = engine.CreateObject("Ranking").AddComponent<RankUI>();
    int announced = 0;
    bots->OnUpdateRank.Add(*ranking, [&] { ++announced; });
    ranking->UpdateRank();
    ASSERT_EQ(ranking->Entries().size(), 2u) << "no player in this world";
    // Written as "not behind" and not as "ahead", so two bots with equal progress pass as well.
    EXPECT_FALSE(ranking->Entries()[0].progress < ranking->Entries()[1].progress);
    EXPECT_EQ(announced, 1);
    // No frame runs between the two calls, so the bots have not moved and the order cannot differ.
    ranking->UpdateRank();
    EXPECT_EQ(announced, 1) << "the same order again";
}

// With more racers than lines, a player ranked below the lines still sees a line of their own,
// under the leaders and with their true place.
TEST_F(BotManagerTest, APlayerRankedBelowTheShownLinesSeesTheirOwnLineWithTheirPlace) {
    bots->Initialize(std::make_shared<ProfileData>("Player", 0, true, engine.GetTime().time));
    RunUntilBots(8);
    engine::GameObject& runner = engine.CreateObject("Player");
    runner.GetTransform().SetPosition({0, 0, -20});  // far behind every bot at the start
    engine.CreateObject("Gameplay").AddComponent<GameplayManagerPZ>()->player =
        runner.AddComponent<PlayerPZ>();
    auto* ranking = engine.CreateObject("Ranking").AddComponent<RankUI>();
    ranking->rankText = engine.CreateObject("Lines").AddComponent<engine::ui::Text>();
    // Eight bots and the player make nine entries for five lines, so places 6 to 8 are left out
    // and the player's line comes sixth.
    ranking->maxLines = 5;
    ranking->UpdateRank();

    ASSERT_EQ(ranking->Entries().size(), 9u);
    ASSERT_TRUE(ranking->Entries().back().isPlayer) << "the player is last";
    const std::string& text = ranking->rankText->text;
    // Six lines are joined by five breaks, with none after the last.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << "five leaders and the player:\n"
                                                             << text;
    EXPECT_TRUE(text.starts_with("1. " + ranking->Entries()[0].name)) << text;
    EXPECT_TRUE(text.ends_with("\n9. You")) << text;
    EXPECT_EQ(text.find("6. "), std::string::npos) << text;
}

// A join notice shows for its time, fades, and is gone once the fade has ended.
TEST_F(BotManagerTest, TheJoinNoticeGoesAwayWhenItsFadeEnds) {
    engine::GameObject& object = engine.CreateObject("Notice");
    auto* label = object.AddComponent<engine::ui::Text>();
    auto* notice = object.AddComponent<ConnectText>();
    notice->text = label;
    // One second shown and half a second of fading put the end 1.5 s after Show.
    notice->timeShow = 1.f;
    notice->timeFade = 0.5f;
    engine.RunFrame();
    notice->Show("Robin", true);
    EXPECT_EQ(label->text, "Robin joined the race");

    const auto runFor = [this](float seconds) {
        // The cast cuts off the fraction, so adding 0.5 rounds to the nearest frame: 0.35 s gives
        // 21 frames even if the product falls just below 21.
        engine.RunFrames(static_cast<int>(seconds * 60.f + 0.5f));
    };
    // Halfway through the fade, which runs from 1 s to 1.5 s, so the text must still be set.
    runFor(1.25f);
    EXPECT_EQ(label->text, "Robin joined the race") << "fading";
    EXPECT_TRUE(notice->IsShowing());
    // Brings the total to 96 frames, 1.6 s, just past the end of the fade.
    runFor(0.35f);
    EXPECT_EQ(label->text, "") << "the fade has ended";
    EXPECT_FALSE(notice->IsShowing());
}

}  // namespace
}  // namespace parkour
