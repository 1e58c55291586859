/*
 * Plays a boss fight from its first frame to defeat and replay, and checks hit points, arena door,
 * start trigger, end view, health bar, catches and the stored defeat. The tests build the arena in
 * code and run a frame so its components start. They then call Ready, TakeDamage or a trigger's
 * OnPlayerEnter directly and look at what changed. Hit point reports come through a static event
 * that the fixture records in hp. Static events outlive a test, so a listener has to be removed
 * before the variables it captures go away.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "camera/camera_view.h"
#include "engine/camera.h"
#include "engine/ui.h"
#include "flow/gameplay_manager.h"
#include "guards/boss.h"
#include "guards/boss_arena.h"
#include "guards/boss_hud.h"
#include "guards_fixture.h"
#include "mechanics/togglers.h"

namespace parkour::guards_test {
namespace {

using WLExtension::testing::Clip;
using Hp = std::pair<int, int>;

class BossTest : public GuardsTest {
protected:
    BossTest() {
        data->ID = "boss-1";
        hpListener = BossPZ::OnUpdateHP.Add(
            [this](int current, int total) { hp.emplace_back(current, total); });
    }
    // This body runs before hp and the engine in the base class are destroyed, so the listener is
    // gone while everything it touches still exists. OnReplay is emptied altogether, so no
    // subscriber from this test hears a replay in the next one.
    ~BossTest() override {
        BossPZ::OnUpdateHP.Remove(hpListener);
        GameplayManagerPZ::OnReplay.Clear();
    }

    /// A boss with its data, an arena door (a group toggler showing "Open" while open) and
    /// a start trigger; it waits for its fight unless told otherwise.
    BossPZ& AddBoss(int totalHP = 3) {
        // The boss is built but not started, so callers run a frame before using it. A second call
        // points doorOpen and startTrigger at the new arena but shares the same data, and with it
        // the ID under which a defeat is stored.
        BossPZ& boss = AddGuard<BossPZ>();
        boss.totalHP = totalHP;
        boss.nameBoss = "Warden";
        boss.data = data;
        boss.defaultReady = false;
        engine::GameObject& doorObject = engine.CreateObject("Door");
        auto* toggler = doorObject.AddComponent<GroupTogglerPZ>();
        doorOpen = &engine.CreateObject("Open");
        toggler->onGroup = doorOpen;
        auto* group = doorObject.AddComponent<TogglerGroupPZ>();
        group->toggles.push_back(toggler);
        boss.door = group;
        startTrigger = &engine.CreateObject("StartTrigger");
        // Off at first, so finding it active later proves that the fight switched it on.
        startTrigger->SetActive(false);
        boss.startTrigger = startTrigger;
        return boss;
    }

    std::shared_ptr<BossDataPZ> data = std::make_shared<BossDataPZ>();
    std::vector<Hp> hp;
    engine::ListenerId hpListener = 0;
    engine::GameObject* doorOpen = nullptr;
    engine::GameObject* startTrigger = nullptr;
};

TEST_F(BossTest, EachHitTakesOneHitPointAndTheLastDefeats) {
    struct Case {
        int totalHP;
        std::vector<Hp> expected;
    };
    // Five hits on 3 points report 2, 1 and 0, and the last two hits report nothing. A total of 0
    // or less still takes one hit: 0 goes to -1 and -2 to -3, and the boss is defeated there.
    for (const Case& c :
         {Case{3, {{2, 3}, {1, 3}, {0, 3}}}, Case{0, {{-1, 0}}}, Case{-2, {{-3, -2}}}}) {
        SCOPED_TRACE(c.totalHP);
        // The cases share the ID "boss-1". A defeat left in the settings by the previous case
        // would hide the next boss at its start.
        settings.DeleteAll();
        BossPZ& boss = AddBoss(c.totalHP);
        engine.RunFrame();
        hp.clear();
        for (int hit = 0; hit < 5; ++hit) boss.TakeDamage();
        EXPECT_EQ(hp, c.expected) << "hits after the defeat change nothing";
        EXPECT_FALSE(boss.IsAlive());
        EXPECT_FALSE(boss.CanBeAttack());
        EXPECT_TRUE(data->IsDefeated());
        EXPECT_EQ(settings.GetInt("boss-1_DEFEATED"), 1);
        EXPECT_FALSE(boss.GetGameObject().ActiveSelf());
    }
}

TEST_F(BossTest, TheFightClosesTheDoorAndTheDefeatOpensItLaterWithTheEndView) {
    engine::GameObject& cameraObject = engine.CreateObject("Camera");
    cameraObject.SetTag(engine::Camera::kMainCameraTag);
    cameraObject.AddComponent<engine::Camera>();
    engine::GameObject& views = engine.CreateObject("EndView");
    auto* point =
        engine.CreateObject("View", &views.GetTransform()).AddComponent<CameraViewPointPZ>();
    point->viewTime = 0.5f;
    int viewed = 0;
    point->OnView.Add([&] { ++viewed; });
    auto* viewGroup = views.AddComponent<CameraViewGroupPZ>();
    viewGroup->viewPoints.push_back(point);

    BossPZ& boss = AddBoss();
    // The wait is 120 frames at 60 frames a second. The checks below look after 114 frames and
    // again after 124, just before and just after the door is due.
    boss.timeWaitOpenDoor = 2.f;
    boss.dieViewGroup = viewGroup;
    // Opened by hand, so that the closed door after Ready is a visible change.
    doorOpen->SetActive(true);
    engine.RunFrame();
    std::vector<std::string> announced;
    // Both listeners capture the local list, so they are removed before the test returns. They can
    // go right after the last hit because both announcements are made inside Ready and TakeDamage,
    // without waiting for a frame.
    const auto start =
        BossPZ::OnStartAttack.Add([&](const std::string& n) { announced.push_back(n); });
    const auto end = BossPZ::OnEndAttack.Add([&] { announced.push_back("end"); });

    boss.Ready();
    EXPECT_TRUE(boss.IsReady());
    EXPECT_FALSE(doorOpen->ActiveSelf()) << "the door closed";
    EXPECT_TRUE(startTrigger->ActiveSelf());
    // The list was not cleared after the first frame, so the starting frame and Ready together
    // gave a single report.
    EXPECT_EQ(hp, (std::vector<Hp>{{3, 3}}));
    for (int hit = 0; hit < 3; ++hit) boss.TakeDamage();
    BossPZ::OnStartAttack.Remove(start);
    BossPZ::OnEndAttack.Remove(end);
    EXPECT_EQ(announced, (std::vector<std::string>{"Warden", "end"}));
    EXPECT_FALSE(startTrigger->ActiveSelf());
    EXPECT_FALSE(boss.GetGameObject().ActiveSelf());

    engine.RunFrames(60 * 2 - 6);
    EXPECT_FALSE(doorOpen->ActiveSelf()) << "still waiting";
    EXPECT_EQ(viewed, 1) << "the end view played with the boss switched off";
    engine.RunFrames(10);
    EXPECT_TRUE(doorOpen->ActiveSelf()) << "opened after the wait";
}

TEST_F(BossTest, ADefeatedBossStaysHiddenWhenTheLevelLoadsAgain) {
    settings.SetInt("boss-1_DEFEATED", 1);
    BossPZ& boss = AddBoss();
    engine.RunFrame();
    EXPECT_FALSE(boss.GetGameObject().ActiveSelf());
    settings.SetInt("boss-1_DEFEATED", 0);
    // Uses the same data and ID as the hidden boss, so the changed setting is what makes the
    // difference.
    BossPZ& again = AddBoss();
    engine.RunFrame();
    EXPECT_TRUE(again.GetGameObject().ActiveSelf()) << "only a stored 1 counts";
}

TEST_F(BossTest, ABossCatchesTwiceAStepButSoundsAndEndsTheRunOnce) {
    // One physics step per frame, so that the single frame after Ready holds a known number of
    // catches.
    engine.SetFixedDeltaTime(1.f / 60.f);
    engine.CreateObject("GameplayManager").AddComponent<GameplayManagerPZ>();
    BossPZ& boss = AddBoss();
    boss.attackResetGame = true;
    boss.attackSound = Clip(60.f);
    engine.RunFrame();
    int restarts = 0;
    const auto restart = GameplayManagerPZ::OnRestart.Add([&] { ++restarts; });
    // At distance 1 the player is inside the attack range of 1.5 that AddGuard sets. The area is
    // told of the entry by hand, so no collider has to notice the player.
    PutPlayer({1, 0, 0});
    Area(boss).OnPlayerEnter(*player);
    engine.RunFrames(3);
    EXPECT_EQ(deaths, 0) << "a waiting boss does nothing";
    boss.Ready();
    engine.RunFrame();  // one step, two catches
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(Playing(boss.attackSound), 1);
    engine.RunFrames(2);  // the run ends on the next frame; until then no second request
    GameplayManagerPZ::OnRestart.Remove(restart);
    EXPECT_EQ(restarts, 1);
}

TEST_F(BossTest, AReplaySetsTheFightUpAgain) {
    BossPZ& boss = AddBoss();
    engine.RunFrame();
    boss.Ready();
    boss.TakeDamage();
    // Door and trigger are put in the opposite of their fight state, so the replay has to set both
    // again. The boss is at 2 of 3 points here, and the replay brings it back to 3.
    doorOpen->SetActive(true);
    startTrigger->SetActive(false);
    hp.clear();
    GameplayManagerPZ::OnReplay.Invoke();
    EXPECT_EQ(boss.CurrentHP(), 3);
    EXPECT_EQ(hp, (std::vector<Hp>{{3, 3}}));
    EXPECT_FALSE(doorOpen->ActiveSelf());
    EXPECT_TRUE(startTrigger->ActiveSelf());
    EXPECT_FALSE(boss.IsReady()) << "back to its authored readiness";
}

TEST_F(BossTest, TheHealthBarShowsTheFightAndGoesAtTheDefeat) {
    engine::GameObject& barObject = engine.CreateObject("BossHPBar");
    engine::GameObject& panel = engine.CreateObject("Panel", &barObject.GetTransform());
    auto* name =
        engine.CreateObject("Name", &panel.GetTransform()).AddComponent<engine::ui::Text>();
    auto* count = engine.CreateObject("HP", &panel.GetTransform()).AddComponent<engine::ui::Text>();
    auto* fill =
        engine.CreateObject("Fill", &panel.GetTransform()).AddComponent<engine::ui::Image>();
    auto* bar = barObject.AddComponent<BossHPBarPZ>();
    bar->panel = &panel;
    bar->nameText = name;
    bar->hpText = count;
    bar->progressImage = fill;
    // One hit leaves a third of the bar to run down. After 6 frames (0.1 s) the fill is still
    // between 2/3 and 1, and after 36 frames (0.6 s) it has settled at 2/3.
    bar->updateSpeed = 1.f;
    BossPZ& boss = AddBoss();
    engine.RunFrame();
    EXPECT_FALSE(panel.ActiveSelf()) << "hidden until a fight";

    boss.Ready();
    engine.RunFrame();
    EXPECT_TRUE(panel.ActiveSelf());
    EXPECT_EQ(name->text, "Warden");
    EXPECT_EQ(count->text, "3 / 3");
    EXPECT_FLOAT_EQ(fill->FillAmount(), 1.f);

    boss.TakeDamage();
    // Read before another frame runs: the text follows the hit at once, while the fill takes its
    // time. The panel below likewise goes with the last hit.
    EXPECT_EQ(count->text, "2 / 3");
    engine.RunFrames(6);
    EXPECT_GT(fill->FillAmount(), 2.f / 3.f) << "the fill runs down";
    EXPECT_LT(fill->FillAmount(), 1.f);
    engine.RunFrames(30);
    EXPECT_NEAR(fill->FillAmount(), 2.f / 3.f, 1e-5f);

    boss.TakeDamage();
    boss.TakeDamage();
    EXPECT_EQ(count->text, "0 / 3");
    EXPECT_FALSE(panel.ActiveSelf());
}

TEST_F(BossTest, TheArenaStartsTheFightOnceAndItsItemsHitOnlyDuringIt) {
    BossPZ& boss = AddBoss();
    auto* fight = engine.CreateObject("FightTrigger").AddComponent<BossFightTriggerPZ>();
    fight->boss = &boss;
    auto* item = engine.CreateObject("AttackItem").AddComponent<BossAttackItemPZ>();
    item->boss = &boss;
    engine.RunFrame();

    // The entry is refused without using the item up, so the same item can still hit once the
    // fight has begun.
    item->OnPlayerEnter(*player);
    EXPECT_TRUE(item->GetGameObject().ActiveSelf()) << "no fight yet: the item waits";
    EXPECT_EQ(boss.CurrentHP(), 3);

    fight->OnPlayerEnter(*player);
    EXPECT_TRUE(boss.IsReady());
    // Drops the report made by Ready. A restart of the fight would report the full points again
    // and show up here.
    hp.clear();
    fight->OnPlayerEnter(*player);
    EXPECT_TRUE(hp.empty()) << "walking in again does not restart the fight";

    item->OnPlayerEnter(*player);
    EXPECT_EQ(hp, (std::vector<Hp>{{2, 3}}));
    EXPECT_FALSE(item->GetGameObject().ActiveSelf()) << "used up";
}

}  // namespace
}  // namespace parkour::guards_test
