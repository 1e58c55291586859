#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bots/parkour_area.h"
#include "engine/engine.h"
#include "engine/settings.h"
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

    datas.clear();
    auto& course = MakeCourse(3);
    course.GetGameObject().SetActive(true);
    engine.RunFrame();
    EXPECT_EQ(course.GetNextRoom(), course.rooms[1].Get());
    EXPECT_EQ(course.GetLastRoom(), nullptr) << "the first room has none before it";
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
    EXPECT_FALSE(a->FirstPointGroup->HasNext()) << "its neighbour has no first group";
    (void)b;
    ASSERT_EQ(c->FirstPointGroup->NextGroups.size(), 1u);
    EXPECT_EQ(c->FirstPointGroup->NextGroups[0].Get(), d->FirstPointGroup.Get());
    EXPECT_FALSE(d->FirstPointGroup->HasNext());
}

TEST_F(RoomsTest, CheckpointStartsOnWhenItsKeyIsDone) {
    auto& course = MakeCourse(2);
    settings.SetString(std::string("CheckPoint 1") + "Untitled", "done");
    auto& on = engine.CreateObject("On", &course.rooms[1]->GetTransform());
    course.rooms[1]->onGroup = &on;
    course.GetGameObject().SetActive(true);
    engine.RunFrame();
    EXPECT_FALSE(course.rooms[0]->isUnlocked);
    EXPECT_TRUE(course.rooms[1]->isUnlocked);
    EXPECT_TRUE(on.ActiveSelf());
}

}  // namespace
}  // namespace parkour
