#pragma once
/// Worlds and rooms as data: a world lists its rooms in course order; its name is its scene.

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "data/base_data.h"
#include "engine/event.h"

namespace parkour {

class RoomDataPZ;
class StateDataPZ;
class ObstacleDataPZ;

/// A world: its rooms in course order (`Datas`); `Name` is the world's scene.
class WorldDataPZ : public WLExtension::ListBaseData<RoomDataPZ> {
public:
    /// Item, state, interaction and obstacle data of the world (carried, read by no behaviour).
    std::vector<engine::AssetRef<WLExtension::BaseData>> Items;
    std::vector<engine::AssetRef<StateDataPZ>> ItemCreators;
    std::vector<engine::AssetRef<WLExtension::BaseData>> SaveDatas;
    std::vector<engine::AssetRef<ObstacleDataPZ>> Obstacles;
    bool DefaultUnlock = false;
    bool IsUnlocked = false;
};

/// Holds the announcement of a loaded world, so that the player (below the world loader) can
/// hear it without standing on the game flow; the world loader derives from it, so it reads
/// as `WorldLoaderPZ::OnLoadWorldComplete` too.
class WorldLoadEventPZ {
public:
    /// Raised when a world's scene finished loading, with its world (may be null).
    static inline engine::Event<WorldDataPZ*> OnLoadWorldComplete;
};

/// One room of a world, closed by a checkpoint.
class RoomDataPZ : public WLExtension::LockedFeatureData {
public:
    engine::AssetRef<WorldDataPZ> World;
    glm::vec3 ScenePosition{0.f};
    glm::vec3 SceneEulerAngles{0.f};
    /// Whether the booster manager may offer the speed booster in this room.
    bool ShowSpeedBooster = false;

    /// "Worlds/<world ID>/Rooms/<room ID>" (the world part empty without a world).
    std::string ResourcePath() const;
    /// Unlocks the room's data when it is not unlocked yet.
    void Reach();
};

class StateDataPZ : public WLExtension::LockedFeatureData {};

/// Items an obstacle needs; its operations have no effect in this game.
class ObstacleDataPZ : public WLExtension::ListBaseData<WLExtension::BaseData> {
public:
    int ConsumedCount() const { return 0; }
    bool HasNeededItem() const { return false; }
    std::vector<WLExtension::BaseData*> NeededItems() const { return {}; }
    bool IsConsumed() const { return false; }
    void Consume() {}
    void ResetData() {}
};

/// Lists of worlds and rooms; their own operations have no effect.
class ListWorldDataPZ : public WLExtension::ListBaseData<WorldDataPZ> {
public:
    std::string SelectedWorldID;
};
class ListRoomDataPZ : public WLExtension::ListBaseData<RoomDataPZ> {};

}  // namespace parkour
