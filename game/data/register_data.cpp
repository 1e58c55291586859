#include "data/register_data.h"

#include "data/base_data.h"
#include "data/data_hooks.h"
#include "data/shop_data.h"
#include "engine/type_registry.h"

namespace WLExtension {

void RegisterDataTypes(engine::TypeRegistry& registry) {
    registry.Asset<BaseData>("BaseData")
        .Field("ID", &BaseData::ID)
        .Field("Name", &BaseData::Name)
        .Field("Description", &BaseData::Description)
        .Field("Avatar", &BaseData::Avatar)
        .Field("SortPriority", &BaseData::SortPriority);
    registry.Asset<LockedFeatureData>("LockedFeatureData")
        .Base<BaseData>()
        .Field("DefaultUnlocked", &LockedFeatureData::DefaultUnlocked)
        .Field("DefaultOwned", &LockedFeatureData::DefaultOwned)
        .Field("FeaturesToUnlock", &LockedFeatureData::FeaturesToUnlock)
        .Field("FeaturesToOwn", &LockedFeatureData::FeaturesToOwn);
    registry.Component<EngagementTrack>("EngagementTrack");
    using parkour::ShopDataPZ;
    using parkour::SkinDataPZ;
    registry.Asset<ShopDataPZ>("ShopDataPZ")
        .Base<LockedFeatureData>()
        .Field("NameSprite", &ShopDataPZ::NameSprite)
        .Field("BGSprite", &ShopDataPZ::BGSprite)
        .Field("Price", &ShopDataPZ::Price);
    registry.Asset<SkinDataPZ>("SkinDataPZ")
        .Base<ShopDataPZ>()
        .Field("ModelPrefab", &SkinDataPZ::ModelPrefab)
        .Field("TotalUnlockProgress", &SkinDataPZ::TotalUnlockProgress);
}

}  // namespace WLExtension
