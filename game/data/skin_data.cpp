/*
 * Puts shop items in use and tracks the unlock progress of skins. An item reaches its list through
 * `Manager`, and the list's `UsingID` decides which item is in use; items hold no such flag
 * themselves. Owning an item ends in the list's `Use`, which sets the ID, stores it and then tells
 * the listeners. Progress and the ID in use go to the running settings store; without one,
 * progress reads 0 and is not kept, while `UsingID` still changes.
 */
#include "data/skin_data.h"

#include <algorithm>
#include <memory>

#include "foundation/stored_settings.h"

namespace parkour {

std::string AssetObjectName(const engine::Asset& asset) {
    const std::string& path = asset.AssetPath();
    const std::size_t slash = path.rfind('/');
    // "skins/Red" gives "Red"; a path without a slash is returned whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---- ShopDataPZ ---------------------------------------------------------------------------

bool ShopDataPZ::IsUsing() const {
    const ListShopDataPZ* list = Manager.Get();
    return list && list->UsingID == ID;
}

void ShopDataPZ::Use() {
    if (!IsUnlocked()) return;
    if (auto list = Manager.Lock()) list->Use(this);
}

void ShopDataPZ::Own(std::string_view placement) {
    // A listener of the ownership events may drop the last owner of this item or its list.
    const std::shared_ptr<engine::Asset> keepAlive = weak_from_this().lock();
    LockedFeatureData::Own(placement);
    // The list checks `IsUnlocked` itself, so an item still locked after the base call is not put
    // in use.
    if (auto list = Manager.Lock()) list->Use(this);
}

// ---- SkinDataPZ ---------------------------------------------------------------------------

int SkinDataPZ::UnlockProgress() const {
    const engine::SettingsStore* store = WLExtension::RunningStoredSettings();
    return store ? store->GetInt(ProgressKey(), 0) : 0;
}

void SkinDataPZ::SetUnlockProgress(int progress) {
    engine::SettingsStore* store = WLExtension::RunningStoredSettings();
    if (!store) return;
    // The inner max keeps the bounds in order, as std::clamp needs: a total of -5 gives the range
    // 0 to 0.
    store->SetInt(ProgressKey(), std::clamp(progress, 0, std::max(TotalUnlockProgress, 0)));
    store->Save();
}

float SkinDataPZ::UnlockPercent() const {
    // Avoids a division by zero; 3 steps of 4 give 0.75.
    if (TotalUnlockProgress <= 0) return 0.f;
    return static_cast<float>(UnlockProgress()) / static_cast<float>(TotalUnlockProgress);
}

bool SkinDataPZ::CanUnlock() const {
    return !IsOwned() && UnlockProgress() >= TotalUnlockProgress;
}

// ---- ListShopDataPZ -----------------------------------------------------------------------

ShopDataPZ* ListShopDataPZ::Using() const {
    return GetData(UsingID);
}

void ListShopDataPZ::Use(ShopDataPZ* data) {
    if (!data || !data->IsUnlocked()) return;
    const std::shared_ptr<engine::Asset> keepAlive = data->weak_from_this().lock();
    UsingID = data->ID;
    if (engine::SettingsStore* store = WLExtension::RunningStoredSettings()) {
        // Set and stored before the event, so a listener that asks `IsUsing` already sees the new
        // item.
        store->SetString(UsingKey(), UsingID);
        store->Save();
    }
    const std::string id = UsingID;  // a listener may put another item in use
    OnChangeUsing.Invoke(id, data);
}

ShopDataPZ* ListShopDataPZ::LockedSkin() const {
    for (const auto& entry : Datas) {
        if (ShopDataPZ* data = entry.Get(); data && !data->IsUnlocked()) return data;
    }
    return nullptr;
}

std::vector<ShopDataPZ*> ListShopDataPZ::GetCanOwnSkins() const {
    std::vector<ShopDataPZ*> found;
    for (const auto& entry : Datas) {
        if (ShopDataPZ* data = entry.Get(); data && data->IsUnlocked() && !data->IsOwned())
            found.push_back(data);
    }
    return found;
}

std::vector<ShopDataPZ*> ListShopDataPZ::OwnedSkins() const {
    std::vector<ShopDataPZ*> found;
    for (const auto& entry : Datas) {
        if (ShopDataPZ* data = entry.Get(); data && data->IsOwned()) found.push_back(data);
    }
    return found;
}

}  // namespace parkour
