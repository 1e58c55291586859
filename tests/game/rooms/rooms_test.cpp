/*
 * Tests checkpoints and the manager that orders their rooms and areas, from waking up to the
 * player's entry. The fixtures build a course while it is inactive, because waking it links the
 * areas and reads the stored keys; names, settings and references must therefore be in place
 * before it is activated. An entry then moves the respawn position, and a first entry also unlocks
 * the checkpoint, stores its key, announces the room and leads to a screen request. The respawn
 * position and the room event are static, so the entry fixture resets one and unsubscribes from
 * the other.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bots/parkour_area.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/settings.h"
#include "engine/tween.h"
#include "player/player.h"
#include "rooms/checkpoint.h"

namespace parkour {
namespace {

std::shared_ptr<RoomDataPZ> Room(const std::string& id) {
    auto room = std::make_shared<RoomDataPZ>();
    room->ID = id;
    return room;
}

struct RoomsTest : ::testing::Test {
    std::vector<std::shared_ptr<RoomDataPZ>> datas;
    engine::MemorySettings settings;  // outlives the engine
    engine::Engine engine;

    RoomsTest() { engine.Provide<engine::SettingsStore>(&settings); }

    // Returns the course still inactive, and the caller activates it once its own changes are
    // made. Room data is appended to datas, so with a second course the indices match its rooms
    // only if datas was cleared first.
    CheckPointManagerPZ& MakeCourse(int roomCount) {
        auto& course = engine.CreateObject("Course");
        course.SetActive(false);  // wire up before it wakes, as a loaded scene does
        auto* manager = course.AddComponent<CheckPointManagerPZ>();
        for (int i = 0; i < roomCount; ++i) {
            auto& object =
                engine.CreateObject("CheckPoint " + std::to_string(i), &course.GetTransform());
            auto* checkpoint = object.AddComponent<CheckPointPZ>();
            datas.push_back(Room("room_" + std::to_string(i)));
            checkpoint->Data = datas.back();
            manager->rooms.emplace_back(checkpoint);
        }
        return *manager;
    }

    // Has to be called before the course is activated, since that is when neighbouring areas are
    // linked. The order of calls is the order of the areas.
    ParkourArea* MakeArea(CheckPointManagerPZ& manager, bool withGroup) {
        auto& object = engine.CreateObject("Area", &manager.GetTransform());
        auto* area = object.AddComponent<ParkourArea>();
        if (withGroup) {
            auto& group = engine.CreateObject("AreaPointGroup", &object.GetTransform());
            area->FirstPointGroup = group.AddComponent<AreaPointGroup>();
        }
        manager.areas.emplace_back(area);
        return area;
    }
};

TEST_F(RoomsTest, NeighboursOfTheCurrentRoom) {
    auto& single = MakeCourse(1);
    single.GetGameObject().SetActive(true);
    engine.RunFrame();
    EXPECT_EQ(single.GetCurrentRoom(), single.rooms[0].Get());
    EXPECT_EQ(single.GetNextRoom(), nullptr);
    EXPECT_EQ(single.GetLastRoom(), nullptr);
    EXPECT_TRUE(single.IsLastRoom(datas[0].get()));

    // Without this, datas[0] would still be the single course's room and datas[2] the second room
    // of the new one.
    datas.clear();
    auto& course = MakeCourse(3);
    course.GetGameObject().SetActive(true);
    engine.RunFrame();
    EXPECT_EQ(course.GetNextRoom(), course.rooms[1].Get());
    EXPECT_EQ(course.GetLastRoom(), nullptr) << "the first room has none before it";
    // Makes the third room the current one. GetLastRoom means the room before the current one,
    // here rooms[1], whereas IsLastRoom asks about the end of the list.
    course.OnReachRoom(datas[2].get());
    EXPECT_EQ(course.GetNextRoom(), nullptr);
    EXPECT_EQ(course.GetLastRoom(), course.rooms[1].Get());
    EXPECT_EQ(course.FindRoom("room_1"), course.rooms[1].Get());
    EXPECT_EQ(course.FindRoom("nowhere"), nullptr);
    EXPECT_FALSE(course.IsLastRoom(datas[0].get()));
}

TEST_F(RoomsTest, EmptyListAndMissingDataAreSkipped) {
    auto& course = MakeCourse(0);
    EXPECT_FALSE(course.IsLastRoom(nullptr));
    EXPECT_TRUE(course.GetAllRoomData().empty());
    auto& other = MakeCourse(2);
    // Leaves a checkpoint in the list without data, so two rooms yield one entry.
    other.rooms[0]->Data.reset();
    EXPECT_EQ(other.GetAllRoomData().size(), 1u);
}

TEST_F(RoomsTest, ChainsFirstPointGroupsOfConsecutiveAreasSkippingMissingOnes) {
    auto& course = MakeCourse(1);
    ParkourArea* a = MakeArea(course, true);
    ParkourArea* b = MakeArea(course, false);
    ParkourArea* c = MakeArea(course, true);
    ParkourArea* d = MakeArea(course, true);
    course.GetGameObject().SetActive(true);
    // No frame has run, so the links are made during activation itself. A missing group breaks the
    // chain and is not bridged: a is not joined to c, and only the pair c and d is linked.
    EXPECT_FALSE(a->FirstPointGroup->HasNext()) << "its neighbour has no first group";
    (void)b;
    ASSERT_EQ(c->FirstPointGroup->NextGroups.size(), 1u);
    EXPECT_EQ(c->FirstPointGroup->NextGroups[0].Get(), d->FirstPointGroup.Get());
    EXPECT_FALSE(d->FirstPointGroup->HasNext());
}

TEST_F(RoomsTest, CheckpointStartsOnWhenItsKeyIsDone) {
    auto& course = MakeCourse(2);
    // The key is the checkpoint object's name followed by "Untitled". It is written before
    // activation, and for the second checkpoint alone, so the first must stay locked.
    settings.SetString(std::string("CheckPoint 1") + "Untitled", "done");
    auto& on = engine.CreateObject("On", &course.rooms[1]->GetTransform());
    course.rooms[1]->onGroup = &on;
    course.GetGameObject().SetActive(true);
    engine.RunFrame();
    EXPECT_FALSE(course.rooms[0]->isUnlocked);
    EXPECT_TRUE(course.rooms[1]->isUnlocked);
    EXPECT_TRUE(on.ActiveSelf());
}

// ---- Entering checkpoints ------------------------------------------------------------------

/// Counts how often its object is switched on.
class EnableCounter : public engine::Component {
public:
    int enables = 0;
    void OnEnable() override { ++enables; }
};

// A course whose checkpoints have start points, on and off groups and an effect; every
// reached room and every request for the checkpoint screen is journalled. There is no
// content, so a screen request shows as the log line that names the screen.
struct CheckpointEntries : RoomsTest {
    // A reference initialised in the class, so the tween subsystem exists before the constructor
    // body creates the player.
    engine::tween::TweenManager& tweens = engine.AddSubsystem<engine::tween::TweenManager>(engine);
    engine::LogCapture log;
    std::vector<std::string> reached;
    engine::ListenerId listener = 0;
    PlayerPZ* player = nullptr;

    CheckpointEntries() {
        // The position is static and would otherwise carry over from an earlier test in the same
        // process.
        CheckPointPZ::LastCheckpointPosition = glm::vec3(0.f);
        listener = CheckPointPZ::OnReachRoom.Add(
            [this](RoomDataPZ* room) { reached.push_back(room ? room->ID : "(none)"); });
        player = engine.CreateObject("Player").AddComponent<PlayerPZ>();
    }
    // The listener captures this fixture and the event outlives it, so leaving it registered would
    // make a later entry call into a destroyed object.
    ~CheckpointEntries() override { CheckPointPZ::OnReachRoom.Remove(listener); }

    CheckPointManagerPZ& MakeDressedCourse(int roomCount) {
        CheckPointManagerPZ& course = MakeCourse(roomCount);
        for (int i = 0; i < roomCount; ++i) {
            CheckPointPZ& checkpoint = *course.rooms[static_cast<std::size_t>(i)];
            auto& start = engine.CreateObject("StartPoint", &checkpoint.GetTransform());
            // The start points lie at z = 10, 20 and so on, which lets a test tell from the
            // respawn position which checkpoint set it.
            start.GetTransform().SetPosition({0.f, 0.1f, 10.f * static_cast<float>(i + 1)});
            checkpoint.StartPoint = &start.GetTransform();
            checkpoint.onGroup = &engine.CreateObject("On", &checkpoint.GetTransform());
            checkpoint.offGroup = &engine.CreateObject("Off", &checkpoint.GetTransform());
            auto& effect = engine.CreateObject("Effect", &checkpoint.GetTransform());
            // Switched off before the counter is added, so that enables starts at 0 and counts
            // only later activations.
            effect.SetActive(false);
            effect.AddComponent<EnableCounter>();
            checkpoint.effect = &effect;
        }
        course.GetGameObject().SetActive(true);
        engine.RunFrame();
        return course;
    }

    int ScreenRequests() const { return log.Count("cannot create \"gui/CheckPointGUIPZ\""); }
    static int EffectPlays(const CheckPointPZ& checkpoint) {
        return checkpoint.effect->GetComponent<EnableCounter>()->enables;
    }
};

TEST_F(CheckpointEntries, TheFirstEntryTurnsItOnAnnouncesTheRoomAndAsksForTheScreenOnce) {
    CheckPointManagerPZ& course = MakeDressedCourse(2);
    CheckPointPZ& first = *course.rooms[0];
    EXPECT_FALSE(first.onGroup->ActiveSelf());
    EXPECT_TRUE(first.offGroup->ActiveSelf());

    // The count is compared, not assumed to be zero, because setting up the course might have
    // saved already.
    const int saves = settings.SaveCount();
    first.OnPlayerEnter(*player);
    EXPECT_EQ(CheckPointPZ::LastCheckpointPosition, glm::vec3(0.f, 0.1f, 10.f));
    EXPECT_TRUE(first.isUnlocked);
    EXPECT_TRUE(first.onGroup->ActiveSelf());
    EXPECT_FALSE(first.offGroup->ActiveSelf());
    EXPECT_EQ(EffectPlays(first), 1);
    EXPECT_EQ(reached, std::vector<std::string>{"room_0"});
    EXPECT_EQ(settings.GetString("CheckPoint 0Untitled"), "done");
    EXPECT_GT(settings.SaveCount(), saves);

    // The screen follows one second of real time, even with the game paused.
    engine.SetTimeScale(0.f);
    // 58 frames are 0.97 s, just short of the second; three more make 61 and pass it.
    engine.RunFrames(58);
    EXPECT_EQ(ScreenRequests(), 0);
    engine.RunFrames(3);
    EXPECT_EQ(ScreenRequests(), 1);

    // Only the respawn position follows a second entry.
    course.rooms[1]->OnPlayerEnter(*player);
    // The second checkpoint has moved the respawn position to z = 20, so finding z = 10 again
    // proves that this repeated entry took effect.
    first.OnPlayerEnter(*player);
    EXPECT_EQ(CheckPointPZ::LastCheckpointPosition, glm::vec3(0.f, 0.1f, 10.f));
    EXPECT_EQ(reached, (std::vector<std::string>{"room_0", "room_1"}));
    EXPECT_EQ(EffectPlays(first), 1);
    // Two more seconds let the second checkpoint's screen come up, and would also reveal an extra
    // one from the repeated entry.
    engine.RunFrames(120);
    EXPECT_EQ(ScreenRequests(), 2) << "one screen for each first entry";
}

TEST_F(CheckpointEntries, ACheckpointReachedInAnEarlierRunOnlyMovesTheRespawnPosition) {
    settings.SetString("CheckPoint 1Untitled", "done");
    CheckPointManagerPZ& course = MakeDressedCourse(2);
    CheckPointPZ& done = *course.rooms[1];
    ASSERT_TRUE(done.isUnlocked);
    done.OnPlayerEnter(*player);
    EXPECT_EQ(CheckPointPZ::LastCheckpointPosition, glm::vec3(0.f, 0.1f, 20.f));
    EXPECT_TRUE(reached.empty());
    EXPECT_EQ(EffectPlays(done), 0);
    // Twice the one-second delay of a first entry, so a request that was merely late would be
    // seen.
    engine.RunFrames(120);
    EXPECT_EQ(ScreenRequests(), 0);
}

TEST_F(CheckpointEntries, TwoCheckpointsOfOneNameShareTheirKeySoBothStartOnInALaterRun) {
    CheckPointManagerPZ& course = MakeCourse(2);
    // Renamed before activation, since the name is part of the key that is looked up on waking.
    for (auto& room : course.rooms) room->GetGameObject().SetName("Twin");
    course.GetGameObject().SetActive(true);
    engine.RunFrame();
    course.rooms[0]->OnPlayerEnter(*player);
    EXPECT_FALSE(course.rooms[1]->isUnlocked) << "this run keeps its own state";
    EXPECT_EQ(settings.GetString("TwinUntitled"), "done");

    // A second course on the same engine and settings stands in for the later run: it has fresh
    // checkpoints but finds the stored key.
    CheckPointManagerPZ& later = MakeCourse(2);
    for (auto& room : later.rooms) room->GetGameObject().SetName("Twin");
    later.GetGameObject().SetActive(true);
    engine.RunFrame();
    EXPECT_TRUE(later.rooms[0]->isUnlocked);
    EXPECT_TRUE(later.rooms[1]->isUnlocked);
}

TEST_F(CheckpointEntries, ACheckpointWithoutItsOptionalPartsIsStillReached) {
    auto& object = engine.CreateObject("Bare");
    auto* bare = object.AddComponent<CheckPointPZ>();
    engine.RunFrame();
    // There is no start point, group, effect or room data here. The entry must still unlock, store
    // the key and announce a null room, which the listener records as "(none)".
    bare->OnPlayerEnter(*player);
    EXPECT_EQ(CheckPointPZ::LastCheckpointPosition, glm::vec3(0.f)) << "no start point";
    EXPECT_TRUE(bare->isUnlocked);
    EXPECT_EQ(reached, std::vector<std::string>{"(none)"});
    EXPECT_EQ(settings.GetString("BareUntitled"), "done");
}

TEST_F(CheckpointEntries, OnlyTheColliderOfThePlayerEntersTheVolume) {
    auto& physics = engine.AddSubsystem<engine::PhysicsWorld>();
    (void)physics;
    CheckPointManagerPZ& course = MakeDressedCourse(1);
    CheckPointPZ& checkpoint = *course.rooms[0];
    // Moved away from the origin, where the crate and the player start, so that nothing overlaps
    // the volume before the test moves it there.
    checkpoint.GetTransform().SetPosition({0.f, 0.f, 30.f});
    auto* volume = checkpoint.GetGameObject().AddComponent<engine::BoxCollider>();
    volume->SetSize({6.f, 3.f, 1.f});
    volume->SetIsTrigger(true);

    auto& crate = engine.CreateObject("Crate");
    crate.AddComponent<engine::BoxCollider>();
    // The collider sits on a child and the PlayerPZ component on the parent, so the checkpoint has
    // to recognise the player from a collider further down.
    auto& body = engine.CreateObject("Body", &player->GetTransform());
    body.AddComponent<engine::CapsuleCollider>();
    engine.RunFrames(2);

    crate.GetTransform().SetPosition({0.f, 0.f, 30.f});
    // Gives the physics world steps in which to notice the overlap; without them the check below
    // would pass for want of any contact.
    engine.RunFrames(2);
    EXPECT_FALSE(checkpoint.isUnlocked) << "a crate is not the player";

    player->GetTransform().SetPosition({0.f, 0.f, 30.f});  // its child collider goes along
    engine.RunFrames(2);
    EXPECT_TRUE(checkpoint.isUnlocked);
    EXPECT_EQ(reached, std::vector<std::string>{"room_0"});
}

}  // namespace
}  // namespace parkour
