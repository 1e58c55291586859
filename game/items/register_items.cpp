/*
 * Pairs text names with the structs, enums, assets and components of the carried items, their
 * storage and its UI, through one pass of calls on the registry it is given. Types with registered
 * settings chain one call per field, joining a name to a member pointer; the rest give little more
 * than their type name. The function keeps no state, so what it sets up lives in the registry. The
 * compiler checks the member pointers but not the strings: renaming a member breaks the build,
 * while an edited string silently changes the registered name.
 */
#include "items/register_items.h"

#include "engine/type_registry.h"
#include "foundation/recyclable_object.h"
#include "items/items.h"

namespace parkour {

void RegisterItemsTypes(engine::TypeRegistry& registry) {
    registry.Struct<TransformConfigs>("TransformConfigs")
        .Field("Position", &TransformConfigs::Position)
        .Field("Angle", &TransformConfigs::Angle)
        .Field("Scale", &TransformConfigs::Scale);
    registry.Enum<CarryType>({{"Normal", CarryType::Normal}, {"Rocket", CarryType::Rocket}});
    registry.Enum<ItemSlot>({{"Hand", ItemSlot::Hand}, {"Shoudler", ItemSlot::Shoudler}});
    // The parent type is given as a template argument, so unlike the names around it, it is
    // checked at compile time.
    registry.Asset<ItemDataPZ>("ItemDataPZ")
        .Base<WLExtension::BaseData>()
        .Field("Prefab", &ItemDataPZ::Prefab)
        .Field("Holdable", &ItemDataPZ::Holdable)
        .Field("InfinityQuantity", &ItemDataPZ::InfinityQuantity);
    registry.Component<MovingCTransformPZ>("MovingCTransformPZ")
        .Field("graphic", &MovingCTransformPZ::graphic);
    // Field names need not match the members' spelling: "CarryType" is bound to `carryType`, while
    // "Slot" and "Data" match exactly. Take the name from the string here, not from the class.
    registry.Component<ItemPZ>("ItemPZ")
        .Base<WLExtension::RecyclableObject>()
        .Field("CarryType", &ItemPZ::carryType)
        .Field("Slot", &ItemPZ::Slot)
        .Field("Data", &ItemPZ::Data)
        .Field("Mover", &ItemPZ::Mover)
        .Field("Replace", &ItemPZ::Replace)
        .Field("freeConfig", &ItemPZ::freeConfig)
        .Field("holdConfig", &ItemPZ::holdConfig)
        .Field("backPackConfig", &ItemPZ::backPackConfig)
        .Field("attachments", &ItemPZ::attachments);
    registry.Enum<StorageType>(
        {{"Inventory", StorageType::Inventory}, {"Backpack", StorageType::Backpack}});
    registry.Enum<ItemType>({{"Consumable", ItemType::Consumable}, {"Weapon", ItemType::Weapon}});
    registry.Asset<ListItemDataPZ>("ListItemDataPZ")
        .Base<WLExtension::BaseData>()
        .Field("DataFolder", &ListItemDataPZ::DataFolder)
        .Field("AvatarsFolder", &ListItemDataPZ::AvatarsFolder)
        .Field("Datas", &ListItemDataPZ::Datas)
        .Field("HoldingID", &ListItemDataPZ::HoldingID);
    registry.Asset<InventoryData>("InventoryData").Base<WLExtension::BaseData>();
    // From here to `CollectItemObstaclePZ` the components are registered by name alone. A member
    // added to one of them is not registered as a field until a `Field` call for it is chained
    // here.
    registry.Component<LimitedInventory>("LimitedInventory");
    registry.Component<TemporaryInventory>("TemporaryInventory");
    registry.Component<ListTemporaryInventory>("ListTemporaryInventory");
    registry.Component<InventoryBar>("InventoryBar");
    registry.Component<LimitedInventoryBar>("LimitedInventoryBar");
    registry.Component<InventoryUIPZ>("InventoryUIPZ");
    registry.Component<InventoryItemUIPZ>("InventoryItemUIPZ");
    registry.Component<ItemIconPZ>("ItemIconPZ");
    registry.Component<CoinPZ>("CoinPZ");
    registry.Component<CollectItemObstaclePZ>("CollectItemObstaclePZ");
    registry.Component<ItemHolderPZ>("ItemHolderPZ").Field("slot", &ItemHolderPZ::slot);
    registry.Component<BackPackPZ>("BackPackPZ")
        .Field("slot", &BackPackPZ::slot)
        .Field("distance", &BackPackPZ::distance);
    // `holder` is the reference an item pickup follows to find the hand before it gives a holdable
    // item to the storage.
    registry.Component<StorageManagerPZ>("StorageManagerPZ")
        .Field("backpack", &StorageManagerPZ::backpack)
        .Field("holder", &StorageManagerPZ::holder);
}

}  // namespace parkour
