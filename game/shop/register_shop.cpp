/*
 * Ties the skin screen's classes and their authored members to the names used by the content
 * loader, which must match the content exactly.
 */
#include "shop/register_shop.h"

#include "engine/type_registry.h"
#include "shop/skin_shop.h"

namespace parkour {

void RegisterShopTypes(engine::TypeRegistry& registry) {
    // Only authored parts are listed; `shopData` and `isSelecting` are set by the code when an
    // item is shown or selected.
    registry.Component<SkinItemPZ>("SkinItemPZ")
        .Field("avatarImage", &SkinItemPZ::avatarImage)
        .Field("bgImage", &SkinItemPZ::bgImage)
        .Field("bgSprites", &SkinItemPZ::bgSprites)
        .Field("nameText", &SkinItemPZ::nameText)
        .Field("lockedGroup", &SkinItemPZ::lockedGroup)
        .Field("unlockedGroup", &SkinItemPZ::unlockedGroup)
        .Field("usingGroup", &SkinItemPZ::usingGroup)
        .Field("selectedGroup", &SkinItemPZ::selectedGroup)
        .Field("mainButton", &SkinItemPZ::mainButton)
        .Field("useButton", &SkinItemPZ::useButton)
        .Field("rewardButton", &SkinItemPZ::rewardButton);
    registry.Component<SkinPreviewPZ>("SkinPreviewPZ").Field("graphic", &SkinPreviewPZ::graphic);
    // The selected and the waiting item are left out, as they change with taps and videos.
    registry.Component<SelectSkinListPZ>("SelectSkinListPZ")
        .Field("itemTemplate", &SelectSkinListPZ::itemTemplate)
        .Field("itemParent", &SelectSkinListPZ::itemParent)
        .Field("preview", &SelectSkinListPZ::preview)
        .Field("columns", &SelectSkinListPZ::columns)
        .Field("cellSize", &SelectSkinListPZ::cellSize);
    // The screen's only field of its own is the list that `Open` fills.
    registry.Component<SkinGUIPZ>("SkinGUIPZ")
        .Base<WLExtension::BasePauseGUI>()
        .Field("list", &SkinGUIPZ::list);
}

}  // namespace parkour
