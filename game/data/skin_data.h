#pragma once
/// Shop items as data: skins are alternative character models with an unlock progress.
/// This holds what the character's appearance reads; the shop's prices, progress and use of
/// items come with the skin shop.

#include "data/base_data.h"
#include "engine/template_ref.h"

namespace parkour {

class CharacterModelPZ;

/// An item of the shop: a feature with unlocked and owned flags and a price.
class ShopDataPZ : public WLExtension::LockedFeatureData {
public:
    /// Price on its reward button.
    int Price = 0;
};

/// A skin: the character model the player or a bot wears.
class SkinDataPZ : public ShopDataPZ {
public:
    /// The character model made from this skin (a template whose root carries the model).
    engine::TemplateRef<CharacterModelPZ> ModelPrefab;
    /// Progress steps that unlock the skin.
    int TotalUnlockProgress = 0;
};

}  // namespace parkour
