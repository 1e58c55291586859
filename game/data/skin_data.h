#pragma once
/// Shop items as data: skins (alternative character models with an unlock progress) and
/// hats, and the lists that know which of their items is in use.

#include <string>
#include <string_view>
#include <vector>

#include "data/base_data.h"
#include "engine/event.h"
#include "engine/template_ref.h"

namespace WLExtension {
class RecyclableObject;
}

namespace parkour {

class CharacterModelPZ;
class ListShopDataPZ;

/// The name of a data asset's file (its resource path's last part); empty for an asset made
/// in code.
std::string AssetObjectName(const engine::Asset& asset);

/// An item of the shop: a feature with unlocked and owned flags, a price and pictures. Only
/// its derived types (skins, hats) are made.
class ShopDataPZ : public WLExtension::LockedFeatureData {
public:
    /// Picture with the item's name, resource path; shown in lists instead of `Avatar`.
    std::string NameSprite;
    /// Background picture of the list item, resource path; may be empty.
    std::string BGSprite;
    /// The list the item belongs to; may be empty.
    engine::AssetRef<ListShopDataPZ> Manager;
    /// Price on its reward button.
    int Price = 0;

    /// Whether its list has it in use.
    bool IsUsing() const;
    /// Puts the item in use in its list, when it is unlocked and has a list.
    void Use();
    /// Owns the item (unlocking it first), then puts it in use in its list: an item that
    /// becomes owned is also worn.
    void Own(std::string_view placement = "") override;

protected:
    ShopDataPZ() = default;
};

/// A skin: the character model the player or a bot wears, unlocked step by step as the
/// player reaches new checkpoints. The progress lives in the stored settings under
/// "SkinProgress_" followed by the ID.
class SkinDataPZ : public ShopDataPZ {
public:
    /// The character model made from this skin (a template whose root carries the model).
    engine::TemplateRef<CharacterModelPZ> ModelPrefab;
    /// Progress steps that unlock the skin.
    int TotalUnlockProgress = 0;

    /// Steps made so far; 0 while nothing is stored.
    int UnlockProgress() const;
    /// Stores `progress` clamped to 0 … `TotalUnlockProgress` and saves at once.
    void SetUnlockProgress(int progress);
    /// Progress as a share of the total, 0 … 1; 0 for a total of 0 or less.
    float UnlockPercent() const;
    /// Not owned, and the progress has reached the total.
    bool CanUnlock() const;

    /// The stored key of the progress: "SkinProgress_" followed by the ID.
    std::string ProgressKey() const { return "SkinProgress_" + ID; }
};

/// Where a hat sits.
enum class HatSlot { Hat = 0, Glass = 1 };

/// A hat or glasses; no behaviour wears them in this game.
class HatDataPZ : public ShopDataPZ {
public:
    HatSlot Slot = HatSlot::Hat;
    /// The hat's model template.
    engine::TemplateRef<WLExtension::RecyclableObject> ModelPrefab;
};

/// A list of shop items, one of which may be in use. The item in use lives for this game
/// run only: it is stored under "using_skin_" followed by the list's file name, but never
/// read back.
class ListShopDataPZ : public WLExtension::ListBaseData<ShopDataPZ> {
public:
    /// Raised with the ID and the item each time an item is put in use.
    static inline engine::Event<const std::string&, ShopDataPZ*> OnChangeUsing;

    /// ID of the item in use; empty at start.
    std::string UsingID;

    /// The first entry whose ID is `UsingID`, or null.
    ShopDataPZ* Using() const;
    /// Puts `data` in use: keeps its ID, stores it (saved at once) and raises
    /// `OnChangeUsing`. Nothing for an empty or locked item.
    virtual void Use(ShopDataPZ* data);
    /// The first entry that is not unlocked, or null.
    ShopDataPZ* LockedSkin() const;
    /// The entries that are unlocked and not owned, in list order.
    std::vector<ShopDataPZ*> GetCanOwnSkins() const;
    /// The entries that are owned, in list order.
    std::vector<ShopDataPZ*> OwnedSkins() const;

    /// The stored key of the item in use: "using_skin_" followed by the list's file name.
    std::string UsingKey() const { return "using_skin_" + AssetObjectName(*this); }
};

/// The shop's skins.
class ListSkinDataPZ : public WLExtension::ListBaseData<SkinDataPZ> {};

/// Helpers over shop items kept for later features.
struct ShopDataExtension {
    /// Would pick the locked items of `datas`; always empty (nothing sells items for coins).
    static std::vector<ShopDataPZ*> LockedDatas(const std::vector<ShopDataPZ*>& /*datas*/) {
        return {};
    }
};

}  // namespace parkour
