/*
 * Registers the shared data assets first and then the shop types built on them. Each asset lists
 * the fields it adds and names its parent through Base, so a skin reaches ID by way of ShopDataPZ,
 * LockedFeatureData and BaseData.
 */
#include "data/register_data.h"

#include "data/base_data.h"
#include "data/data_hooks.h"
#include "data/skin_data.h"
#include "engine/type_registry.h"

namespace WLExtension {
namespace {

void RegisterShopDataTypes(engine::TypeRegistry& registry) {
    using namespace parkour;
    registry.Enum<HatSlot>({{"Hat", HatSlot::Hat}, {"Glass", HatSlot::Glass}});
    registry.Asset<ShopDataPZ>("ShopDataPZ")
        .Base<LockedFeatureData>()
        .Field("NameSprite", &ShopDataPZ::NameSprite)
        .Field("BGSprite", &ShopDataPZ::BGSprite)
        .Field("Manager", &ShopDataPZ::Manager)
        .Field("Price", &ShopDataPZ::Price);
    registry.Asset<SkinDataPZ>("SkinDataPZ")
        .Base<ShopDataPZ>()
        .Field("ModelPrefab", &SkinDataPZ::ModelPrefab)
        .Field("TotalUnlockProgress", &SkinDataPZ::TotalUnlockProgress);
    registry.Asset<HatDataPZ>("HatDataPZ")
        .Base<ShopDataPZ>()
        .Field("Slot", &HatDataPZ::Slot)
        .Field("ModelPrefab", &HatDataPZ::ModelPrefab);
    // The base given here is BaseData, not another list type, so the folder and entry fields are
    // bound again for each list.
    registry.Asset<ListShopDataPZ>("ListShopDataPZ")
        .Base<BaseData>()
        .Field("DataFolder", &ListShopDataPZ::DataFolder)
        .Field("AvatarsFolder", &ListShopDataPZ::AvatarsFolder)
        .Field("Datas", &ListShopDataPZ::Datas);
    registry.Asset<ListSkinDataPZ>("ListSkinDataPZ")
        .Base<BaseData>()
        .Field("DataFolder", &ListSkinDataPZ::DataFolder)
        .Field("AvatarsFolder", &ListSkinDataPZ::AvatarsFolder)
        .Field("Datas", &ListSkinDataPZ::Datas);
}

}  // namespace

void RegisterDataTypes(engine::TypeRegistry& registry) {
    // ID is also the stem of the stored flags: "cat" saves under "cat_UNLOCKED" and "cat_OWNED",
    // so changing an authored ID leaves the player's saved state behind under the old keys.
    registry.Asset<BaseData>("BaseData")
        .Field("ID", &BaseData::ID)
        .Field("Name", &BaseData::Name)
        .Field("Description", &BaseData::Description)
        .Field("Avatar", &BaseData::Avatar)
        .Field("SortPriority", &BaseData::SortPriority);
    // The two defaults count only while no flag is stored, so editing them does not alter features
    // a player has already unlocked or owned.
    registry.Asset<LockedFeatureData>("LockedFeatureData")
        .Base<BaseData>()
        .Field("DefaultUnlocked", &LockedFeatureData::DefaultUnlocked)
        .Field("DefaultOwned", &LockedFeatureData::DefaultOwned)
        .Field("FeaturesToUnlock", &LockedFeatureData::FeaturesToUnlock)
        .Field("FeaturesToOwn", &LockedFeatureData::FeaturesToOwn);
    registry.Component<EngagementTrack>("EngagementTrack");
    // Called last so that BaseData and LockedFeatureData are already registered when the shop
    // types name them as bases.
    RegisterShopDataTypes(registry);
}

}  // namespace WLExtension
