/*
 * Describes the room types to the engine's registry in one pass, pairing string names with member
 * pointers. The data types come first, registered as assets, followed by the scene types,
 * registered as components. The function keeps no state of its own, and a type or field left out
 * here is not described by it.
 */
#include "rooms/register_rooms.h"

#include "bots/parkour_area.h"
#include "engine/type_registry.h"
#include "rooms/checkpoint.h"
#include "rooms/room_hooks.h"
#include "rooms/world_data.h"

namespace parkour {

void RegisterRoomsTypes(engine::TypeRegistry& registry) {
    using WLExtension::BaseData;
    using WLExtension::LockedFeatureData;
    // `Base<BaseData>()` links to the shared base, so the chain names only what is listed for
    // worlds themselves.
    registry.Asset<WorldDataPZ>("WorldDataPZ")
        .Base<BaseData>()
        .Field("DataFolder", &WorldDataPZ::DataFolder)
        .Field("AvatarsFolder", &WorldDataPZ::AvatarsFolder)
        .Field("Datas", &WorldDataPZ::Datas)
        .Field("Items", &WorldDataPZ::Items)
        .Field("ItemCreators", &WorldDataPZ::ItemCreators)
        .Field("SaveDatas", &WorldDataPZ::SaveDatas)
        .Field("Obstacles", &WorldDataPZ::Obstacles)
        .Field("DefaultUnlock", &WorldDataPZ::DefaultUnlock)
        .Field("IsUnlocked", &WorldDataPZ::IsUnlocked);
    registry.Asset<RoomDataPZ>("RoomDataPZ")
        .Base<LockedFeatureData>()
        .Field("World", &RoomDataPZ::World)
        .Field("ScenePosition", &RoomDataPZ::ScenePosition)
        .Field("SceneEulerAngles", &RoomDataPZ::SceneEulerAngles)
        .Field("ShowSpeedBooster", &RoomDataPZ::ShowSpeedBooster);
    // Adds no fields of its own to those of its base.
    registry.Asset<StateDataPZ>("StateDataPZ").Base<LockedFeatureData>();
    registry.Asset<ObstacleDataPZ>("ObstacleDataPZ")
        .Base<BaseData>()
        .Field("Datas", &ObstacleDataPZ::Datas);
    registry.Asset<ListWorldDataPZ>("ListWorldDataPZ")
        .Base<BaseData>()
        .Field("Datas", &ListWorldDataPZ::Datas)
        .Field("SelectedWorldID", &ListWorldDataPZ::SelectedWorldID);
    registry.Asset<ListRoomDataPZ>("ListRoomDataPZ")
        .Base<BaseData>()
        .Field("Datas", &ListRoomDataPZ::Datas);

    // `isUnlocked` is public but left out on purpose of its use: `Start` overwrites it from the
    // stored settings, so an authored value would not last. The respawn position and the events
    // are static and belong to no single checkpoint.
    registry.Component<CheckPointPZ>("CheckPointPZ")
        .Field("Data", &CheckPointPZ::Data)
        .Field("StartPoint", &CheckPointPZ::StartPoint)
        .Field("effect", &CheckPointPZ::effect)
        .Field("sound", &CheckPointPZ::sound)
        .Field("onGroup", &CheckPointPZ::onGroup)
        .Field("offGroup", &CheckPointPZ::offGroup)
        .Field("main", &CheckPointPZ::main)
        .Field("rotateMain", &CheckPointPZ::rotateMain);
    // The order of both lists matters: neighbouring rooms are found by index, and each area is
    // linked to the one after it.
    registry.Component<CheckPointManagerPZ>("CheckPointManagerPZ")
        .Field("rooms", &CheckPointManagerPZ::rooms)
        .Field("areas", &CheckPointManagerPZ::areas);

    registry.Component<EndGatePZ>("EndGatePZ");
    registry.Component<CarEndGamePZ>("CarEndGamePZ")
        .Field("Point", &CarEndGamePZ::Point)
        .Field("viewPoint", &CarEndGamePZ::viewPoint)
        .Field("wheelRotators", &CarEndGamePZ::wheelRotators)
        .Field("yoyoAnimation", &CarEndGamePZ::yoyoAnimation);
    registry.Component<CheckPointItemPZ>("CheckPointItemPZ")
        .Field("teleportButton", &CheckPointItemPZ::teleportButton)
        .Field("nameText", &CheckPointItemPZ::nameText);
    // Both fields come from the `ListItemView` base, since the class body is empty.
    registry.Component<ListCheckPointItemPZ>("ListCheckPointItemPZ")
        .Field("itemTemplate", &ListCheckPointItemPZ::itemTemplate)
        .Field("itemParent", &ListCheckPointItemPZ::itemParent);
    // These two have no members, so their names are all there is to register.
    registry.Component<MapEditPZ>("MapEditPZ");
    registry.Component<WorldEditPZ>("WorldEditPZ");
}

}  // namespace parkour
