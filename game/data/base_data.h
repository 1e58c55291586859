#pragma once
/// The game's data assets: records with an ID, features with unlocked and owned flags kept in
/// the stored settings, and lists of data looked up by ID.

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/asset.h"
#include "engine/event.h"

namespace WLExtension {

/// A data asset with a stable text ID, a display name, a description and a picture.
class BaseData : public engine::Asset {
public:
    /// Stable identity, compared exactly (case-sensitive); the stem of the asset's stored keys.
    std::string ID;
    /// Display name (for a world, the name of its scene).
    std::string Name;
    /// Display description.
    std::string Description;
    /// Resource path of the sprite shown in lists and buttons.
    std::string Avatar;
    /// Order in lists; no meaning of its own.
    int SortPriority = 0;

    /// Whether `data` is present and carries an equal ID.
    bool HasSameID(const BaseData* data) const;
    /// Whether `data` is present and carries an equal ID.
    template <class T>
    requires std::is_base_of_v<BaseData, T>
    bool HasSameID(const engine::AssetRef<T>& data) const {
        return HasSameID(static_cast<const BaseData*>(data.Get()));
    }
    /// Whether `ID` equals `compareID`.
    bool HasSameID(std::string_view compareID) const;
};

/// A feature that is locked until unlocked and can then be owned (bought or earned). Its two
/// flags live in the stored settings under "<ID>_UNLOCKED" and "<ID>_OWNED" (int, 1 = yes);
/// the asset itself is never changed at run time.
class LockedFeatureData : public BaseData {
public:
    /// Raised with the ID when a feature becomes unlocked through `Unlock` (or `Own`).
    static inline engine::Event<const std::string&> OnUnlocked;
    /// Raised with the ID when a feature becomes owned through `Own`.
    static inline engine::Event<const std::string&> OnOwned;

    /// The unlocked state while nothing is stored.
    bool DefaultUnlocked = false;
    /// The owned state while nothing is stored.
    bool DefaultOwned = false;
    /// Unlocked when this feature becomes owned, in list order (empty entries skipped).
    std::vector<engine::AssetRef<LockedFeatureData>> FeaturesToUnlock;
    /// Owned when this feature becomes owned, in list order (empty entries skipped).
    std::vector<engine::AssetRef<LockedFeatureData>> FeaturesToOwn;

    /// Stored unlocked flag (`DefaultUnlocked` while absent); any stored value but 1 is false.
    bool IsUnlocked() const;
    /// Stores the unlocked flag and saves the stored settings at once; raises no event.
    void SetIsUnlocked(bool unlocked);
    /// Stored owned flag (`DefaultOwned` while absent); any stored value but 1 is false.
    bool IsOwned() const;
    /// Stores the owned flag and saves the stored settings at once; raises no event.
    void SetIsOwned(bool owned);

    /// Unlocks the feature and raises `OnUnlocked`; nothing when it is unlocked already.
    void Unlock();
    /// Stores not unlocked and not owned (each saved at once), overriding true defaults.
    void Lock();
    /// Unlocks (when locked) and owns the feature, then unlocks `FeaturesToUnlock` and owns
    /// `FeaturesToOwn`; nothing more when it is owned already, so cycles end. `placement` names
    /// the place in the game that granted it (unused here; for overrides).
    virtual void Own(std::string_view placement = "");
    /// Deletes both stored flags so the defaults apply again; does not save by itself.
    void ResetData();

    /// The stored key of the unlocked flag: `ID` followed by "_UNLOCKED".
    std::string UnlockedKey() const { return ID + "_UNLOCKED"; }
    /// The stored key of the owned flag: `ID` followed by "_OWNED".
    std::string OwnedKey() const { return ID + "_OWNED"; }

private:
    // True while this feature's `Own` runs its follow-ups.
    bool owning_ = false;
};

/// A data asset listing other data assets of type T (a `BaseData` type) in authored order.
template <class T>
class ListBaseData : public BaseData {
public:
    /// Authoring folder the list was filled from; not used at run time.
    std::string DataFolder;
    /// Authoring folder of the entries' pictures; not used at run time.
    std::string AvatarsFolder;
    /// The entries in authored order; empty entries are skipped by the lookups.
    std::vector<engine::AssetRef<T>> Datas;

    /// The first present entry whose ID equals `id`, or null.
    T* GetData(std::string_view id) const {
        static_assert(std::is_base_of_v<BaseData, T>, "list entries must be data assets");
        for (const auto& entry : Datas) {
            if (T* data = entry.Get(); data && data->ID == id) return data;
        }
        return nullptr;
    }
    /// Whether `GetData(id)` finds an entry.
    bool Has(std::string_view id) const { return GetData(id) != nullptr; }
};

/// An amount of one data asset (an inventory slot, a reward).
template <class T>
struct QuantityData {
    /// The data counted; may be empty.
    engine::AssetRef<T> Data;
    /// How many.
    int Quantity = 0;
};

}  // namespace WLExtension
