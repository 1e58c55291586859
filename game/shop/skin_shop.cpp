/*
 * Lists the skins, and handles selecting, granting and using them. `SkinGUIPZ::Open` loads the
 * assets and hands them to the list, whose item views are reused between displays. A tap travels
 * from the item's `OnSelected` to the list, which remembers the item, asks for a video and, on
 * success, selects it, previews it and dresses the player. The use and reward buttons bypass the
 * list and work on the item's shop data directly. Callbacks that may arrive late hold a `Ref` and
 * check it, since the screen can be destroyed meanwhile.
 */
#include "shop/skin_shop.h"

#include <algorithm>

#include "engine/ads.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/ui/rect_transform.h"
#include "foundation/resources.h"
#include "foundation/stored_settings.h"
#include "player/player.h"

namespace parkour {

namespace {

// Groups are optional in content, so an empty reference is simply skipped.
void Show(const engine::Ref<engine::GameObject>& group, bool shown) {
    if (engine::GameObject* object = group.Get()) object->SetActive(shown);
}

// Dresses the player in `skin` through the player's own skin change, which also stores the
// skin under "skin".
void DressPlayer(PlayerPZ& player, SkinDataPZ* skin) {
    player.ChangeSkin(skin);
}

}  // namespace

// ---- SkinItemPZ ---------------------------------------------------------------------------

void SkinItemPZ::Start() {
    if (engine::ui::Button* button = mainButton.Get())
        button->onClick.Add(*this, [this] { Select(); });
    if (engine::ui::Button* button = useButton.Get())
        button->onClick.Add(*this, [this] { OnClickUse(); });
    // Data may be set before or after this first frame, so both `Start` and `SetData` try to
    // listen; `ListenToUsing` lets just the first attempt through.
    if (shopData && shopData->Manager) ListenToUsing();
    if (RewardButtonPZ* reward = rewardButton.Get()) {
        reward->OnGetSucess = [item = engine::Ref<SkinItemPZ>(this)] {
            if (item) item->OwnSkin();
        };
    }
}

void SkinItemPZ::ListenToUsing() {
    if (listeningToUsing_) return;
    listeningToUsing_ = true;
    // The event is static, shared by all lists, so each item compares the ID it hears with its
    // own; that is how the item going out of use loses its mark.
    ListShopDataPZ::OnChangeUsing.Add(
        *this, [this](const std::string& id, ShopDataPZ* data) { OnChangeUsing(id, data); });
}

void SkinItemPZ::SetData(const std::shared_ptr<ShopDataPZ>& data, int /*index*/) {
    // Null data is kept too: the labels stay as they were, but the use and reward handlers then do
    // nothing.
    shopData = data;
    if (!data) return;
    // A reused item may meet its first data with a list only now.
    if (data->Manager) ListenToUsing();
    if (engine::ui::Text* text = nameText.Get()) text->text = AssetObjectName(*data);
    if (engine::ui::Image* image = avatarImage.Get())
        image->sprite = data->NameSprite.empty() ? data->Avatar : data->NameSprite;
    if (engine::ui::Image* image = bgImage.Get(); image && !data->BGSprite.empty())
        image->sprite = data->BGSprite;
    const bool unlocked = data->IsUnlocked();
    Show(lockedGroup, !unlocked);
    Show(unlockedGroup, unlocked);
    Show(usingGroup, data->IsUsing());
    if (RewardButtonPZ* reward = rewardButton.Get()) reward->GetGameObject().SetActive(!unlocked);
    // Clears the mark left by whatever this reused view showed before; the list's
    // `OnItemDisplayed` decides which view carries it.
    SetSelected(false);
}

void SkinItemPZ::Select() {
    OnSelected.Invoke(this);
}

void SkinItemPZ::OnClickUse() {
    if (!shopData || !(shopData->IsUnlocked() || shopData->IsOwned())) return;
    const std::shared_ptr<ShopDataPZ> data = shopData;  // a listener may show another item
    if (auto list = data->Manager.Lock()) list->Use(data.get());
    Show(usingGroup, true);
}

void SkinItemPZ::OnChangeUsing(const std::string& id, ShopDataPZ* /*data*/) {
    Show(usingGroup, shopData && shopData->ID == id);
}

void SkinItemPZ::OwnSkin() {
    if (!shopData || shopData->IsUnlocked()) return;
    if (shopData->IsOwned()) return;
    // This copy keeps the data alive through `Own`, even if the view is given another item
    // meanwhile.
    const std::shared_ptr<ShopDataPZ> data = shopData;
    data->Own("");
    // The view is switched by hand because owning the skin does not run `SetData` again here.
    Show(lockedGroup, false);
    Show(unlockedGroup, true);
    if (RewardButtonPZ* reward = rewardButton.Get()) reward->GetGameObject().SetActive(false);
}

void SkinItemPZ::SetSelected(bool selected) {
    isSelecting = selected;
    Show(selectedGroup, selected);
}

// ---- SkinPreviewPZ ------------------------------------------------------------------------

void SkinPreviewPZ::Preview(ShopDataPZ* skin) {
    // The cast gives null both for null input and for a shop item that is not a skin, so either
    // leaves the stage as it is.
    auto* data = dynamic_cast<SkinDataPZ*>(skin);
    engine::Transform* stage = graphic.Get();
    if (!data || !stage || !data->ModelPrefab) return;
    auto* resources = GetEngine().Get<engine::Resources>();
    if (!resources) return;
    engine::GameObject* model = resources->Instantiate(*data->ModelPrefab.Get(), stage);
    if (!model) return;  // the old model stays
    // The old model goes only once its replacement exists, so a failed creation never empties the
    // stage.
    if (engine::GameObject* old = model_.Get()) GetEngine().Destroy(old);
    model_ = model;
}

// ---- SelectSkinListPZ ---------------------------------------------------------------------

void SelectSkinListPZ::OnItemSpawned(SkinItemPZ* item) {
    // Items are reused from display to display: hearing one twice would ask for two videos.
    std::erase_if(heardItems_, [](const engine::Ref<SkinItemPZ>& heard) { return !heard; });
    if (std::any_of(heardItems_.begin(), heardItems_.end(),
                    [item](const engine::Ref<SkinItemPZ>& heard) { return heard == item; }))
        return;
    heardItems_.emplace_back(item);
    item->OnSelected.Add(*this, [this](SkinItemPZ* tapped) { OnSeleted(tapped); });
}

void SelectSkinListPZ::OnItemDisplayed(SkinItemPZ* item, int index) {
    item->SetSelected(selectingSkin == item);
    // At least one column, as the count divides the index below.
    const int perRow = std::max(columns, 1);
    auto& rect = engine::ui::RectTransform::Of(item->GetGameObject());
    rect.SetAnchor({0.f, 1.f});
    rect.SetPivot({0.f, 1.f});
    // Anchor and pivot are both top-left and y grows upwards, so rows go down as negative offsets.
    // With 3 columns and 360 by 400 cells, index 4 is column 1, row 1, placed at (360, -400).
    rect.SetAnchoredPosition({static_cast<float>(index % perRow) * cellSize.x,
                              -static_cast<float>(index / perRow) * cellSize.y});
}

void SelectSkinListPZ::OnSeleted(SkinItemPZ* item) {
    // Stored before the video is requested, because the completion reads it. Another tap before
    // the completion replaces it, so the item tapped last is the one selected.
    pendingSkinToUnlock = item;
    auto* ads = GetEngine().Get<engine::ads::AdsService>();
    if (!ads) {
        OnAdCompleted(false);  // no video can be watched
        return;
    }
    ads->ShowRewardedVideo([list = engine::Ref<SelectSkinListPZ>(this)](bool watched) {
        if (list) list->OnAdCompleted(watched);
    });
}

void SelectSkinListPZ::OnAdCompleted(bool success) {
    SkinItemPZ* pending = pendingSkinToUnlock.Get();
    // The pending item can also be gone because its view was destroyed during the video. Either
    // way the selection, preview and player stay unchanged.
    if (!success || !pending) {
        engine::Log::Message("Rewarded ad was skipped or failed. Skin not unlocked.");
        return;
    }
    // The old mark is cleared before the new one is set; in the other order, tapping the selected
    // item again would leave it unmarked.
    if (SkinItemPZ* previous = selectingSkin.Get()) previous->SetSelected(false);
    selectingSkin = pending;
    pending->SetSelected(true);
    const std::shared_ptr<ShopDataPZ> data = pending->shopData;
    if (SkinPreviewPZ* stage = preview.Get()) stage->Preview(data.get());
    // A shop item that is not a skin is still selected, but the player keeps the current look.
    if (auto* skin = dynamic_cast<SkinDataPZ*>(data.get())) {
        if (PlayerPZ* player = GetEngine().FindObjectOfType<PlayerPZ>()) DressPlayer(*player, skin);
    }
    pendingSkinToUnlock = nullptr;
}

// ---- SkinGUIPZ ----------------------------------------------------------------------------

void SkinGUIPZ::Open() {
    BasePauseGUI::Open();
    const auto skins = WLExtension::LoadAllAssets<ShopDataPZ>(GetEngine(), kSkinsFolder);
    if (skins.empty()) engine::Log::Warning("SkinGUIPZ: No skins found in Resources/Data/Skins.");
    if (SelectSkinListPZ* shown = list.Get()) {
        // An empty result is displayed as well, after the warning, and the preview then receives
        // null, which it ignores.
        shown->Display(skins);
        if (SkinPreviewPZ* stage = shown->preview.Get()) stage->Preview(WornSkin(skins));
    }
}

// The returned pointer is borrowed from `skins` and stays valid only while something still owns
// that entry.
ShopDataPZ* SkinGUIPZ::WornSkin(const std::vector<std::shared_ptr<ShopDataPZ>>& skins) const {
    const engine::SettingsStore* settings = WLExtension::StoredSettings(&GetEngine());
    const std::string id = settings ? settings->GetString("skin") : std::string();
    for (const auto& skin : skins) {
        if (skin && skin->ID == id) return skin.get();
    }
    // Nothing worn yet: the player runs in the first skin's look.
    return skins.empty() ? nullptr : skins.front().get();
}

}  // namespace parkour
