/*
 * Runs the checkpoint banner: Open picks a locked skin, advances it by one step and fills the
 * widgets, then Update times how long the player runs and closes the banner. The next button, the
 * skin button and the timer all leave through CloseRunPopup.
 */
#include "screens/checkpoint_gui.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "flow/gameplay_manager.h"
#include "foundation/resources.h"
#include "player/simple_character_controller.h"
#include "screens/run_screens.h"
#include "screens/save_game_gui.h"

namespace parkour {

CheckPointGUIPZ::CheckPointGUIPZ() {
    UseFrameHooks(engine::FrameHooks::Update);
}

void CheckPointGUIPZ::Open() {
    BasePauseGUI::Open();
    WireButtons();
    CloseOtherCheckpointScreens(GetEngine(), this);
    // Each opening starts a fresh count.
    runSeconds_ = 0.f;

    nextSkin = FindNextSkin();
    const bool hasSkin = nextSkin != nullptr;
    if (engine::GameObject* group = skinGroup.Get()) group->SetActive(hasSkin);
    if (engine::GameObject* group = noSkinGroup.Get()) group->SetActive(!hasSkin);
    if (hasSkin) ShowSkin(*nextSkin);
    // A checkpoint screen due while the revive offer shows still counts its step, but the
    // offer stays the only screen.
    if (GetEngine().FindObjectOfType<SaveGameGUIPZ>()) CloseRunPopup(*this);
}

void CheckPointGUIPZ::Update() {
    if (!wired_) return;  // not opened yet
    const GameplayManagerPZ* gameplay = GameplayManagerPZ::Ins();
    const PlayerPZ* player = gameplay ? gameplay->Player() : nullptr;
    const SimpleCharacterController* motor = player ? player->Mover() : nullptr;
    // Standing still pauses the count without resetting it: two seconds of running, a stop and one
    // more second reach the default limit of three.
    if (!player || !player->IsAlive() || !motor || !motor->isMoving()) return;
    runSeconds_ += GetTime().deltaTime;
    if (runSeconds_ >= autoCloseRunSeconds) CloseRunPopup(*this);
}

// The flag keeps a second Open from adding the handlers twice, and it also tells Update that the
// screen has been opened.
void CheckPointGUIPZ::WireButtons() {
    if (wired_) return;
    wired_ = true;
    if (engine::ui::Button* button = nextButton.Get()) {
        button->onClick.Add(*this, [this] { CloseRunPopup(*this); });
    }
    if (engine::ui::Button* button = getSkinButton.Get()) {
        button->onClick.Add(*this, [this] { GetSkin(); });
    }
}

void CheckPointGUIPZ::GetSkin() {
    if (nextSkin) nextSkin->SetIsUnlocked(true);
    CloseRunPopup(*this);
    engine::Log::Message("Show Ads");
}

// The load order decides which skin comes next. A skin remains a candidate until it is unlocked,
// so successive screens can advance the same one.
std::shared_ptr<SkinDataPZ> CheckPointGUIPZ::FindNextSkin() const {
    for (auto& skin : WLExtension::LoadAllAssets<SkinDataPZ>(GetEngine(), kSkinsFolder)) {
        if (skin && !skin->IsUnlocked() && !skin->DefaultOwned) return skin;
    }
    return nullptr;
}

// With a total of 5 and progress 3, this showing stores 4 and writes "4 / 5"; the next one reaches
// 5, hides the button and unlocks the skin. A total of 0 unlocks at the first showing.
void CheckPointGUIPZ::ShowSkin(SkinDataPZ& skin) {
    for (const engine::Ref<engine::ui::Image>& image : skinImages) {
        if (engine::ui::Image* shown = image.Get()) shown->sprite = skin.Avatar;
    }
    if (SkinPreviewPZ* stage = preview.Get()) stage->Preview(&skin);
    const int total = skin.TotalUnlockProgress;
    // The test keeps progress from passing the total.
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
    // Unlocking here makes FindNextSkin pass over this skin next time.
    if (!shortOfTotal) skin.SetIsUnlocked(true);
}

}  // namespace parkour
