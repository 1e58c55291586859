#pragma once
/// Rooms and checkpoints of a loaded world: the room manager holds the checkpoints in course
/// order and chains the parkour areas; a checkpoint records the respawn position.

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "rooms/world_data.h"

namespace parkour {

class ParkourArea;
class PlayerPZ;

/// The trigger volume at the end of a room.
class CheckPointPZ : public engine::Component {
public:
    /// The respawn position used by a revive: the origin until a checkpoint is entered in
    /// this process; a restart does not reset it.
    static inline glm::vec3 LastCheckpointPosition{0.f};
    /// Raised on the first entry ever of a checkpoint.
    static inline engine::Event<RoomDataPZ*> OnReachRoom;

    /// The room this checkpoint closes.
    std::shared_ptr<RoomDataPZ> Data;
    /// Where the player respawns and where teleports put it.
    engine::Ref<engine::Transform> StartPoint;
    engine::Ref<engine::GameObject> onGroup;
    engine::Ref<engine::GameObject> offGroup;
    engine::Ref<engine::Transform> main;
    bool rotateMain = false;
    /// Reached, now or in an earlier run.
    bool isUnlocked = false;

    /// Both datas present with equal IDs.
    bool IsMine(const RoomDataPZ* data) const;
    bool IsMine(std::string_view landID) const;
    /// Shows the on or off look.
    void Toggle(bool on);
    /// The stored key of this checkpoint: its object name followed by the active scene's name.
    std::string DoneKey() const;

    /// Starts on when it was reached in an earlier run.
    void Start() override;
};

/// The course of a world: its checkpoints and parkour areas in course order.
class CheckPointManagerPZ : public engine::Component {
public:
    std::vector<engine::Ref<CheckPointPZ>> rooms;
    std::vector<engine::Ref<ParkourArea>> areas;

    CheckPointPZ* FindRoom(std::string_view landID) const;
    CheckPointPZ* GetCurrentRoom() const { return currentRoom_.Get(); }
    /// The room after the current one; null when it is the last or not in the list.
    CheckPointPZ* GetNextRoom() const;
    /// The room before the current one; null when it is the first or not in the list.
    CheckPointPZ* GetLastRoom() const;
    CheckPointPZ* GetRoom(const RoomDataPZ* data) const;
    bool IsLastRoom(const RoomDataPZ* data) const;
    std::vector<RoomDataPZ*> GetAllRoomData() const;
    /// Makes the room of `roomData` the current room and turns it on, when it is one of these.
    void OnReachRoom(const RoomDataPZ* roomData);

    /// Links each area's first point group to the next area's.
    void Awake() override;
    /// The first room becomes the current room.
    void Start() override;
    void OnDestroy() override { rooms.clear(); }

private:
    int IndexOfCurrent() const;
    engine::Ref<CheckPointPZ> currentRoom_;
};

}  // namespace parkour
