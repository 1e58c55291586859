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
    registry.Enum<ItemSlot>({{"Hand", ItemSlot::Hand}, {"Shoudler", ItemSlot::Shoudler}});
    registry.Asset<ItemDataPZ>("ItemDataPZ")
        .Base<WLExtension::BaseData>()
        .Field("Prefab", &ItemDataPZ::Prefab)
        .Field("Holdable", &ItemDataPZ::Holdable)
        .Field("InfinityQuantity", &ItemDataPZ::InfinityQuantity);
    registry.Component<MovingCTransformPZ>("MovingCTransformPZ")
        .Field("graphic", &MovingCTransformPZ::graphic);
    registry.Component<ItemPZ>("ItemPZ")
        .Base<WLExtension::RecyclableObject>()
        .Field("Slot", &ItemPZ::Slot)
        .Field("Data", &ItemPZ::Data)
        .Field("Mover", &ItemPZ::Mover)
        .Field("Replace", &ItemPZ::Replace)
        .Field("freeConfig", &ItemPZ::freeConfig)
        .Field("holdConfig", &ItemPZ::holdConfig)
        .Field("backPackConfig", &ItemPZ::backPackConfig);
    registry.Component<StorageManagerPZ>("StorageManagerPZ");
}

}  // namespace parkour
