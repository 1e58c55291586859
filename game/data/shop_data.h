#pragma once
/// Things the shop offers: skins (alternative character models) and hats. They are unlockable
/// features kept under "datas/skins".

#include <string>

#include "data/base_data.h"
#include "engine/template_ref.h"

namespace parkour {

class CharacterModelPZ;

/// An item of the shop.
class ShopDataPZ : public WLExtension::LockedFeatureData {
public:
    /// Resource path of a picture with the item's name, shown instead of the avatar; may be empty.
    std::string NameSprite;
    /// Resource path of the list item's background picture; may be empty.
    std::string BGSprite;
    int Price = 0;
};

/// A skin: the character model the player (or a bot) wears.
class SkinDataPZ : public ShopDataPZ {
public:
    /// The character model's template (its root carries the model); an empty one leaves the
    /// current model on.
    engine::TemplateRef<CharacterModelPZ> ModelPrefab;
    /// Progress steps that unlock the skin.
    int TotalUnlockProgress = 0;
};

}  // namespace parkour
