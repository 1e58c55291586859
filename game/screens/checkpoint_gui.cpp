/*
 * Picks one locked skin, moves its progress on and draws the result. `Open` does all of this in
 * one pass and keeps the skin in `nextSkin`, where the button handler finds it later. Without such
 * a skin the other group is shown and no progress changes.
 */
#include "screens/checkpoint_gui.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "foundation/resources.h"

namespace parkour {

void CheckPointGUIPZ::Open() {
    BasePauseGUI::Open();
    WireButtons();

    nextSkin = FindNextSkin();
    const bool hasSkin = nextSkin != nullptr;
    if (engine::GameObject* group = skinGroup.Get()) group->SetActive(hasSkin);
    if (engine::GameObject* group = noSkinGroup.Get()) group->SetActive(!hasSkin);
    if (hasSkin) ShowSkin(*nextSkin);
}

void CheckPointGUIPZ::WireButtons() {
    if (wired_) return;
    wired_ = true;
    if (engine::ui::Button* button = nextButton.Get()) {
        button->onClick.Add(*this, [this] { GetEngine().Destroy(&GetGameObject()); });
    }
    if (engine::ui::Button* button = getSkinButton.Get()) {
        button->onClick.Add(*this, [this] { GetSkin(); });
    }
}

void CheckPointGUIPZ::GetSkin() {
    if (nextSkin) nextSkin->SetIsUnlocked(true);
    GetEngine().Destroy(&GetGameObject());
    engine::Log::Message("Show Ads");
}

// A skin that has been unlocked is passed over, so the search then gives the next locked one in
// load order.
std::shared_ptr<SkinDataPZ> CheckPointGUIPZ::FindNextSkin() const {
    for (auto& skin : WLExtension::LoadAllAssets<SkinDataPZ>(GetEngine(), kSkinsFolder)) {
        if (skin && !skin->IsUnlocked() && !skin->DefaultOwned) return skin;
    }
    return nullptr;
}

void CheckPointGUIPZ::ShowSkin(SkinDataPZ& skin) {
    for (const engine::Ref<engine::ui::Image>& image : skinImages) {
        if (engine::ui::Image* shown = image.Get()) shown->sprite = skin.Avatar;
    }
    const int total = skin.TotalUnlockProgress;
    // The step comes before the drawing, so the screen shows the new value: progress 2 of 3
    // becomes 3, the text reads "3 / 3" and the unlock below runs. Progress already at the total
    // is left alone.
    if (skin.UnlockProgress() < total) skin.SetUnlockProgress(skin.UnlockProgress() + 1);

    const int progress = skin.UnlockProgress();
    const bool shortOfTotal = progress < total;
    if (engine::ui::Button* button = getSkinButton.Get()) {
        button->GetGameObject().SetActive(shortOfTotal);
        button->interactable = !shortOfTotal && !skin.IsOwned();
    }
    if (engine::ui::Image* image = skinProgressImage.Get())
        image->SetFillAmount(skin.UnlockPercent());
    if (engine::ui::Text* text = skinProgressText.Get())
        text->text = std::to_string(progress) + " / " + std::to_string(total);
    // A total of 0 unlocks without any step, since 0 is not below 0.
    if (!shortOfTotal) skin.SetIsUnlocked(true);
}

}  // namespace parkour
