#include "data/register_data.h"

#include "data/base_data.h"
#include "data/data_hooks.h"
#include "data/skin_data.h"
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
    registry.Asset<parkour::ShopDataPZ>("ShopDataPZ")
        .Base<LockedFeatureData>()
        .Field("Price", &parkour::ShopDataPZ::Price);
    registry.Asset<parkour::SkinDataPZ>("SkinDataPZ")
        .Base<parkour::ShopDataPZ>()
        .Field("ModelPrefab", &parkour::SkinDataPZ::ModelPrefab)
        .Field("TotalUnlockProgress", &parkour::SkinDataPZ::TotalUnlockProgress);
    registry.Component<EngagementTrack>("EngagementTrack");
}

}  // namespace WLExtension
