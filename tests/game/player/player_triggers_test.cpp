/*
 * Puts players and trigger volumes into a small engine with physics, and checks which receivers
 * hear of a contact, in what order, and which stay entries the player's trigger manager keeps. The
 * receivers write words into a journal shared with the test, so an expected order is a plain list
 * comparison. AddRunner and AddVolume build the scene, and MoveTo places the player and runs on to
 * the next fixed step, where contacts are reported. Some tests also call the manager's scans
 * directly, to tell what a scan finds from what a contact report adds.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/physics.h"
#include "engine/settings.h"
#include "player/interactable_object.h"
#include "player/kill_zone.h"
#include "player/player.h"
#include "player/player_triggers.h"
#include "rooms/world_data.h"

namespace parkour {
namespace {

using Journal = std::vector<std::string>;

/// Ground that is also an enter receiver: both write to the journal.
class Platform : public engine::Component, public IGroundObjectPZ, public IPlayerEnterTriggerPZ {
public:
    explicit Platform(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
    void OnPlayerLanded(PlayerPZ&) override { journal_->push_back("landed"); }
    // The order test counts exactly five journal entries, none of them this word, so a standing
    // call made by then would fail it.
    void OnPlayerStanding(PlayerPZ&) override { journal_->push_back("standing"); }
    // Returning false lets the landing be reported; the order test takes "landed" as the start of
    // the manager's calls.
    bool IsSkipPlayerLanded(PlayerPZ&) override { return false; }
    void OnPlayerEnter(PlayerPZ&) override { journal_->push_back("enter"); }

private:
    std::shared_ptr<Journal> journal_;
};

// The body is empty because the tests look at the manager's stay entries and not at the stay
// calls.
class Pad : public engine::Component, public IPlayerStayTriggerPZ {
public:
    void OnPlayerStay(PlayerPZ&) override {}
};

/// Notes whether the player's stay entry for this object already exists when it is used.
class Lever : public InteractableObjectPZ {
public:
    // The manager comes as a reference to the caller's pointer, so the lever reads whatever that
    // variable holds at the moment of use. The variable has to outlive any use of the lever.
    Lever(std::shared_ptr<Journal> journal, PlayerTriggerManagerPZ*& manager)
        : journal_(std::move(journal)), manager_(manager) {}

protected:
    void BeInteract(PlayerPZ&) override {
        // Asking from inside the interaction shows whether the manager stored the entry before it
        // made this call. The lever must share its object with a collider, since the result of
        // GetComponent is dereferenced.
        const bool kept = manager_->IsStaying(*GetComponent<engine::Collider>());
        journal_->push_back(kept ? "interact (kept)" : "interact (not kept)");
    }

private:
    std::shared_ptr<Journal> journal_;
    PlayerTriggerManagerPZ*& manager_;
};

// Hears of a player by two routes: the contact report on its own object, and the manager's call
// when the player carries a manager. Hence "trap" is written twice in the order test and once for
// a walker without one.
class Spikes : public PlayerTriggerPZ {
public:
    explicit Spikes(std::shared_ptr<Journal> journal) : journal_(std::move(journal)) {}
    void OnPlayerEnter(PlayerPZ&) override { journal_->push_back("trap"); }

private:
    std::shared_ptr<Journal> journal_;
};

// Plain pointers to components that live on an engine object; they are good only until that object
// is destroyed.
struct Runner {
    PlayerPZ* player;
    PlayerTriggerManagerPZ* triggers;
    engine::CharacterController* capsule;
    engine::Transform& Transform() { return player->GetTransform(); }
};

struct PlayerTriggersTest : ::testing::Test {
    // Shared with the receivers, which may still report while the engine tears down.
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    // Declared before the engine and so destroyed after it, because the engine is handed a pointer
    // to this store.
    engine::MemorySettings settings;  // the player reads its stored skin
    engine::Engine engine;
    // Initialised from the engine, so it must stay declared below it.
    engine::PhysicsWorld& world = engine.AddSubsystem<engine::PhysicsWorld>();

    // Runs before the test body, so the settings store is in place when the first player component
    // is added.
    PlayerTriggersTest() { engine.Provide<engine::SettingsStore>(&settings); }

    /// A player standing at `position` with its capsule's centre a metre up.
    Runner AddRunner(const std::string& name, const glm::vec3& position) {
        engine::GameObject& object = engine.CreateObject(name);
        object.GetTransform().SetPosition(position);
        auto* capsule = object.AddComponent<engine::CharacterController>();
        capsule->SetCenter({0, 1, 0});
        auto* player = object.AddComponent<PlayerPZ>();
        auto* triggers = object.AddComponent<PlayerTriggerManagerPZ>();
        return {player, triggers, capsule};
    }
    /// A trigger box, 2 m high, standing on the ground at `position`.
    engine::BoxCollider& AddVolume(const std::string& name, const glm::vec3& position,
                                   const glm::vec3& size = {2, 2, 2}) {
        engine::GameObject& object = engine.CreateObject(name);
        object.GetTransform().SetPosition(position);
        auto* box = object.AddComponent<engine::BoxCollider>();
        // The centre is fixed at 1 m, so a box rests on the ground only with a height of 2,
        // spanning y 0 to 2. Another height would need another centre.
        box->SetCenter({0, 1, 0});
        box->SetSize(size);
        box->SetIsTrigger(true);
        return *box;
    }
    /// Moves `runner` and runs frames until a fixed step has reported what it now touches.
    void MoveTo(Runner& runner, const glm::vec3& position) {
        runner.Transform().SetPosition(position);
        // The exact comparison is enough, as the question is only whether the fixed clock has
        // moved at all. Setting the position is a jump, so volumes between the two places are not
        // crossed.
        const double fixedTime = engine.GetTime().fixedTime;
        while (engine.GetTime().fixedTime == fixedTime) engine.RunFrame();
    }
};

TEST_F(PlayerTriggersTest, AnEnteredTriggerHearsOfThePlayerInTheFixedOrder) {
    PlayerTriggerManagerPZ* manager = nullptr;
    Runner runner = AddRunner("Player", {0, 0, 0});
    // Filled in before the lever can be used, since BeInteract dereferences it.
    manager = runner.triggers;
    engine::BoxCollider& volume = AddVolume("Everything", {0, 0, 5});
    engine::GameObject& object = volume.GetGameObject();
    // Added in another order than they are called, to show the order is the manager's.
    object.AddComponent<Spikes>(journal);
    object.AddComponent<Lever>(journal, manager);
    object.AddComponent<Pad>();
    object.AddComponent<Platform>(journal);
    // The volume covers z 4 to 6 and the player is still at z 0, so this frame passes without
    // contact.
    engine.RunFrame();

    MoveTo(runner, {0, 0, 5});
    // The trap also hears of the contact itself, before or after the manager's calls.
    const auto first = std::find(journal->begin(), journal->end(), "landed");
    // The trap's own report may fall before "landed", which leaves four entries from there on, or
    // after the manager's calls, which leaves five.
    ASSERT_LE(std::distance(first, journal->end()), 5) << ::testing::PrintToString(*journal);
    // Also guards the range below: if "landed" is missing the distance is 0, and the test stops
    // before first + 4 steps past the end.
    ASSERT_GE(std::distance(first, journal->end()), 4) << ::testing::PrintToString(*journal);
    EXPECT_EQ(Journal(first, first + 4), (Journal{"landed", "enter", "interact (kept)", "trap"}));
    EXPECT_EQ(std::count(journal->begin(), journal->end(), "trap"), 2)
        << "told by its own report and by the manager";
    EXPECT_EQ(journal->size(), 5u);
    EXPECT_TRUE(runner.triggers->IsStaying(volume));
}

TEST_F(PlayerTriggersTest, OnlyTheTriggersOwnObjectIsSearched) {
    Runner runner = AddRunner("Player", {0, 0, 0});
    engine::BoxCollider& volume = AddVolume("Parent", {0, 0, 5});
    // The collider sits on the parent while both receivers sit on this child, so a search that
    // went down the hierarchy would find them and fail the checks.
    engine::GameObject& child = engine.CreateObject("Child", &volume.GetTransform());
    child.AddComponent<Platform>(journal);
    child.AddComponent<Pad>();
    engine.RunFrame();

    MoveTo(runner, {0, 0, 5});
    EXPECT_TRUE(journal->empty());
    EXPECT_TRUE(runner.triggers->StayingTriggers().empty());
}

TEST_F(PlayerTriggersTest, AStayReceiverIsKeptOnceHoweverItIsFound) {
    Runner runner = AddRunner("Player", {0, 0, 0});
    engine::BoxCollider& pad = AddVolume("Pad", {0, 0, 5});
    pad.GetGameObject().AddComponent<Pad>();
    engine.RunFrame();

    MoveTo(runner, {0, 0, 5});
    ASSERT_EQ(runner.triggers->StayingTriggers().size(), 1u);
    runner.triggers->CheckEnterTrigger();  // the scan finds it again
    EXPECT_EQ(runner.triggers->StayingTriggers().size(), 1u);
    EXPECT_EQ(runner.triggers->StayingTriggers().front().collider.Get(), &pad);

    // Forgets the entry while the player stays where it is, so there is no new entry into the
    // volume and the scan has to find the pad by itself.
    runner.triggers->Clear();
    runner.triggers->CheckEnterTrigger();
    EXPECT_EQ(runner.triggers->StayingTriggers().size(), 1u) << "a scan finds a pad stood in";

    MoveTo(runner, {0, 0, 0});
    EXPECT_TRUE(runner.triggers->StayingTriggers().empty()) << "leaving drops the entry";
    // Going back in shows that leaving did not block a later entry.
    MoveTo(runner, {0, 0, 5});
    EXPECT_EQ(runner.triggers->StayingTriggers().size(), 1u);

    // The player still stands on the pad here, so the list is emptied by the event and not by
    // leaving.
    WorldLoadEventPZ::OnLoadWorldComplete.Invoke(nullptr);
    EXPECT_TRUE(runner.triggers->StayingTriggers().empty()) << "a new world starts afresh";
}

TEST_F(PlayerTriggersTest, TheStayScanRunsAtTheCallersPace) {
    Runner runner = AddRunner("Player", {0, 0, 5});
    // Set before the first frame, so that the first scan is already followed by the 0.5 s wait.
    runner.triggers->stayCaller.timeDelay = 0.5f;
    runner.triggers->stayCaller.fixedTime = true;
    engine.RunFrame();  // the first scan: nothing here yet
    AddVolume("Pad", {0, 0, 5}).GetGameObject().AddComponent<Pad>();
    engine.RunFrames(10);
    runner.triggers->Clear();  // what the pad's own enter report added
    engine.RunFrames(10);
    EXPECT_TRUE(runner.triggers->StayingTriggers().empty()) << "not before the delay";
    // At 60 frames a second, the 20 frames since the first scan make about 0.33 s, short of the
    // 0.5 s delay; these 15 bring it to about 0.58 s, past it.
    engine.RunFrames(15);
    EXPECT_EQ(runner.triggers->StayingTriggers().size(), 1u);
}

TEST_F(PlayerTriggersTest, ExitChecksDropEntriesTheCapsuleNoLongerMeets) {
    Runner runner = AddRunner("Player", {0, 0, 0});
    // Both boxes are centred on z 5: this one covers z 4 to 6 and the wide one z 2 to 8, so a
    // player placed at z 7 has its centre in the wide one alone.
    engine::BoxCollider& near = AddVolume("Near", {0, 0, 5}, {2, 2, 2});
    engine::BoxCollider& wide = AddVolume("Wide", {0, 0, 5}, {2, 2, 6});
    near.GetGameObject().AddComponent<Pad>();
    wide.GetGameObject().AddComponent<Pad>();
    engine.RunFrame();
    MoveTo(runner, {0, 0, 5});
    ASSERT_EQ(runner.triggers->StayingTriggers().size(), 2u);

    // Where the player would stand: only the wide pad still reaches there.
    runner.triggers->CheckExitTrigger(glm::vec3(0, 0, 7));
    ASSERT_EQ(runner.triggers->StayingTriggers().size(), 1u);
    EXPECT_EQ(runner.triggers->StayingTriggers().front().collider.Get(), &wide);

    // The check above was given a position but did not move the player, who is still at z 5, so
    // the scan brings the near pad's entry back.
    runner.triggers->CheckEnterTrigger();
    ASSERT_EQ(runner.triggers->StayingTriggers().size(), 2u);
    // Moved away with no fixed step since: the bounds test sees it, one entry per call.
    runner.Transform().SetPosition({0, 0, 20});
    // Hands the new position to the physics world without running a step, so no exit report drops
    // the entries before the checks below do.
    world.SyncTransforms();
    runner.triggers->CheckExitTrigger();
    EXPECT_EQ(runner.triggers->StayingTriggers().size(), 1u);
    runner.triggers->CheckExitTrigger();
    EXPECT_TRUE(runner.triggers->StayingTriggers().empty());
}

TEST_F(PlayerTriggersTest, AnAreaHoldsOnePlayerUntilThatPlayerLeaves) {
    Runner first = AddRunner("First", {-1, 0, 0});
    Runner second = AddRunner("Second", {1, 0, 0});
    // The box is 4 m wide and spans x -2 to 2, so runners at x -1 and x 1 are inside together.
    auto& area = *AddVolume("Area", {0, 0, 5}, {4, 2, 2})
                      .GetGameObject()
                      .AddComponent<PlayerTriggerAreaPZ>();
    area.OnTriggerPlayerEnter.Add([&](PlayerPZ& p) { journal->push_back("enter " + p.Name()); });
    area.OnTriggerPlayerExit.Add([&](PlayerPZ& p) { journal->push_back("exit " + p.Name()); });
    engine.RunFrame();

    MoveTo(first, {-1, 0, 5});
    MoveTo(second, {1, 0, 5});
    EXPECT_EQ(*journal, Journal{"enter First"}) << "the second player is ignored";
    EXPECT_EQ(area.stayingPlayer(), first.player);

    MoveTo(second, {1, 0, 0});
    EXPECT_EQ(*journal, Journal{"enter First"}) << "a player not inside cannot leave";
    MoveTo(first, {-1, 0, 0});
    EXPECT_EQ(*journal, (Journal{"enter First", "exit First"}));
    EXPECT_EQ(area.stayingPlayer(), nullptr);

    // The second player was outside when the place came free, so this is a fresh entry and not a
    // contact left over from before.
    MoveTo(second, {1, 0, 5});
    EXPECT_EQ(journal->back(), "enter Second") << "free again for the next player";
}

TEST_F(PlayerTriggersTest, APlayerTriggerMakesItsColliderATriggerAndHearsOnlyPlayers) {
    engine::GameObject& trap = engine.CreateObject("Trap");
    trap.GetTransform().SetPosition({0, 0, 5});
    // Set up by hand because AddVolume would set the trigger flag itself and hide whether Spikes
    // does it.
    auto* box = trap.AddComponent<engine::BoxCollider>();
    box->SetSize({2, 2, 2});
    trap.AddComponent<Spikes>(journal);
    EXPECT_TRUE(box->IsTrigger());

    engine::GameObject& crate = engine.CreateObject("Crate");
    crate.GetTransform().SetPosition({0, 0, 5});
    // The crate is placed at the centre of the trap's box, so the two overlap and the silence
    // cannot come from a missed contact.
    crate.AddComponent<engine::SphereCollider>();
    engine.RunFrames(3);
    EXPECT_TRUE(journal->empty()) << "a crate is no player";

    engine::GameObject& walker = engine.CreateObject("Walker");
    walker.GetTransform().SetPosition({0, -1, 5});
    walker.AddComponent<engine::CharacterController>();
    walker.AddComponent<PlayerPZ>();
    engine.RunFrames(3);
    EXPECT_EQ(*journal, Journal{"trap"}) << "a player without a trigger manager, told once";
}

// A deadly pit's floor: told twice of one contact (by itself and by the player's trigger
// manager), it kills once, with the revive offer unless it says otherwise.
TEST_F(PlayerTriggersTest, AKillZoneKillsThePlayerOnceWithItsReviveChoice) {
    for (const bool canRevive : {true, false}) {
        SCOPED_TRACE(canRevive);
        Runner runner = AddRunner("Player", {0, 0, 0});
        std::vector<bool> deaths;
        // Records each death with its argument, so a second death from the doubled report would
        // show up as a second element.
        runner.player->OnDie.Add([&deaths](bool revive) { deaths.push_back(revive); });
        engine::BoxCollider& floor = AddVolume("Deadly Floor", {0, 0, 5});
        floor.GetGameObject().AddComponent<KillZonePZ>()->canRevive = canRevive;
        engine.RunFrame();
        ASSERT_TRUE(runner.player->IsAlive());

        MoveTo(runner, {0, 0, 5});
        EXPECT_FALSE(runner.player->IsAlive());
        EXPECT_EQ(deaths, std::vector<bool>{canRevive});
        // Both passes share one engine. The old floor would otherwise still lie at z 5 and meet
        // the next runner with the first pass's revive choice.
        engine.Destroy(&runner.player->GetGameObject());
        engine.Destroy(&floor.GetGameObject());
        engine.RunFrame();
    }
}

}  // namespace
}  // namespace parkour
