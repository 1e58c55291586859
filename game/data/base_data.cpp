#include "data/base_data.h"

#include <memory>

#include "foundation/stored_settings.h"

namespace WLExtension {

namespace {

// A flag reads its default only while its key is absent. Anything stored that is not the
// int 1 (2, -1, a string written by an older build) reads false rather than the default.
// Data assets belong to no object, so they use the running engine's store; without one the
// read gives the default and the write is refused with a failed assert, never kept aside.
bool ReadFlag(const std::string& key, bool fallback) {
    const engine::SettingsStore* store = RunningStoredSettings();
    if (!store || !store->HasKey(key)) return fallback;
    return store->GetInt(key, 0) == 1;
}

void WriteFlag(const std::string& key, bool value) {
    engine::SettingsStore* store = RunningStoredSettings();
    if (!store) return;
    store->SetInt(key, value ? 1 : 0);
    store->Save();
}

}  // namespace

bool BaseData::HasSameID(const BaseData* data) const {
    return data != nullptr && HasSameID(data->ID);
}

bool BaseData::HasSameID(std::string_view compareID) const {
    return ID == compareID;
}

bool LockedFeatureData::IsUnlocked() const {
    return ReadFlag(UnlockedKey(), DefaultUnlocked);
}

void LockedFeatureData::SetIsUnlocked(bool unlocked) {
    WriteFlag(UnlockedKey(), unlocked);
}

bool LockedFeatureData::IsOwned() const {
    return ReadFlag(OwnedKey(), DefaultOwned);
}

void LockedFeatureData::SetIsOwned(bool owned) {
    WriteFlag(OwnedKey(), owned);
}

void LockedFeatureData::Unlock() {
    if (IsUnlocked()) return;
    SetIsUnlocked(true);
    OnUnlocked.Invoke(ID);
}

void LockedFeatureData::Lock() {
    SetIsUnlocked(false);
    SetIsOwned(false);
}

void LockedFeatureData::Own(std::string_view /*placement*/) {
    // A listener may drop the last owner of this asset; keep it alive until we are done.
    const std::shared_ptr<engine::Asset> keepAlive = weak_from_this().lock();

    // The stored owned flag normally ends cycles; this also ends them when the store refuses
    // the writes (a key it cannot hold), instead of recursing until the stack runs out.
    if (owning_) return;
    if (!IsUnlocked()) Unlock();
    if (IsOwned()) return;
    owning_ = true;
    struct ClearOnExit {
        bool& flag;
        ~ClearOnExit() { flag = false; }
    } clearOnExit{owning_};
    // Stored before the follow-ups run, so a chain that leads back here stops at once.
    SetIsOwned(true);
    OnOwned.Invoke(ID);

    // Indexed, and each target held while it runs, so a listener that changes the lists or
    // drops a follow-up cannot leave us reading freed memory.
    for (std::size_t i = 0; i < FeaturesToUnlock.size(); ++i) {
        if (auto feature = FeaturesToUnlock[i].Lock()) feature->Unlock();
    }
    for (std::size_t i = 0; i < FeaturesToOwn.size(); ++i) {
        if (auto feature = FeaturesToOwn[i].Lock()) feature->Own("");
    }
}

void LockedFeatureData::ResetData() {
    engine::SettingsStore* store = RunningStoredSettings();
    if (!store) return;
    store->DeleteKey(UnlockedKey());
    store->DeleteKey(OwnedKey());
}

}  // namespace WLExtension
