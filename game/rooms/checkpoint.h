#pragma once
/// Rooms and checkpoints of a loaded world: the room manager holds the checkpoints in course
/// order and chains the parkour areas; a checkpoint records the respawn position, and its
/// first entry ever turns it on, opens the checkpoint screen and announces the room.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/audio.h"
#include "engine/component.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/receivers.h"
#include "rooms/world_data.h"

namespace parkour {

class ParkourArea;
class PlayerPZ;

/// The trigger volume at the end of a room. Every entry of the player moves the respawn
/// position to its start point; the first entry ever also turns it on, plays its effect and
/// sound, opens the checkpoint screen a real second later, raises `OnReachRoom` and stores
/// its "done" key, so in later runs it starts on and only moves the respawn position.
class CheckPointPZ : public engine::Component, public engine::TriggerReceiver {
public:
    /// Real seconds from the first entry to the checkpoint screen.
    static constexpr float kScreenDelaySeconds = 1.f;
    /// The checkpoint screen's resource.
    static constexpr const char* kScreenPath = "gui/CheckPointGUIPZ";

    /// The respawn position used by a revive: the origin until a checkpoint is entered in
    /// this process; a restart does not reset it.
    static inline glm::vec3 LastCheckpointPosition{0.f};
    /// Raised on the first entry ever of a checkpoint, with its room (may be null).
    static inline engine::Event<RoomDataPZ*> OnReachRoom;
    /// Raised on every entry, before the first-entry steps (the simulator lists the
    /// checkpoints reached in a run from it).
    static inline engine::Event<CheckPointPZ&> OnEntered;

    /// The room this checkpoint closes.
    std::shared_ptr<RoomDataPZ> Data;
    /// Where the player respawns and where teleports put it.
    engine::Ref<engine::Transform> StartPoint;
    /// The effect of the first entry: switched off and on again, so what it carries starts
    /// over (a particle system that plays when enabled); may be empty.
    engine::Ref<engine::GameObject> effect;
    /// The sound of the first entry, played through the audio manager; may be empty.
    std::shared_ptr<engine::audio::AudioClip> sound;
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
    /// The player entered the volume (see the class comment).
    void OnPlayerEnter(PlayerPZ& player);

    /// Starts on when it was reached in an earlier run.
    void Start() override;
    /// A collider of the player (see `IsPlayerCollider`) entered the volume: as
    /// `OnPlayerEnter`.
    void OnTriggerEnter(engine::Collider& other) override;

private:
    /// The steps of an entry (see the class comment); the player itself is not needed.
    void Enter();
    void PlayEffect();
    /// Opens the checkpoint screen after `kScreenDelaySeconds` of real time, unless this
    /// checkpoint is gone by then (its world unloaded).
    void ScheduleScreen();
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
