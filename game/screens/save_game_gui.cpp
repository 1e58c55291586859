#include "screens/save_game_gui.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "flow/gameplay_manager.h"
#include "player/player.h"
#include "screens/run_screens.h"

namespace parkour {

// ---- SaveGameGUIPZ ------------------------------------------------------------------------

void SaveGameGUIPZ::Open() {
    BasePauseGUI::Open();
    // The offer is the one screen left: nothing of the run stays open beneath it.
    CloseRunPopupsBut(GetEngine(), this);
    if (opened_) return;  // a second Open only shows the offer: one countdown, one decision
    opened_ = true;
    if (!wired_) {
        wired_ = true;
        if (engine::ui::Button* button = acceptButton.Get())
            button->onClick.Add(*this, [this] { OnClickReviveButton(); });
        if (engine::ui::Button* button = noThanksButton.Get())
            button->onClick.Add(*this, [this] { OnClickNoThanksButton(); });
    }

    engine::ui::Image* image = progressImage.Get();
    if (image) image->SetFillAmount(0.f);
    progressTween = engine::tween::Value(
                        0.f, 1.f, timeWait,
                        [fill = engine::Ref<engine::ui::Image>(image)](float value) {
                            if (fill) fill->SetFillAmount(value);
                        },
                        this)
                        .OnComplete([this] { Deny(); });
}

// The first caller gets true and each later one false, so a caller must act only on true.
bool SaveGameGUIPZ::TakeDecision() {
    if (decided_) return false;
    decided_ = true;
    return true;
}

void SaveGameGUIPZ::OnClickReviveButton() {
    progressTween.Kill();
    if (TakeDecision()) Accept();
}

void SaveGameGUIPZ::OnClickNoThanksButton() {
    progressTween.Kill();
    // `Deny` takes the decision itself; taking it here as well would make `Deny` return without
    // restarting.
    Deny();
}

void SaveGameGUIPZ::HideForNextTime() {
    progressTween.Kill();
    opened_ = false;
    decided_ = false;
    GetGameObject().SetActive(false);
}

void SaveGameGUIPZ::Deny() {
    // The countdown's end calls this too; after a revive or a first refusal it changes nothing.
    if (!TakeDecision()) return;
    if (auto* manager = GameplayManagerPZ::Ins()) manager->RestartGame();
}

// ---- ReviveGUIPZ --------------------------------------------------------------------------

void ReviveGUIPZ::Accept() {
    engine::Log::Message("ads");
    if (PlayerPZ* player = GetEngine().FindObjectOfType<PlayerPZ>()) player->Revive();
    HideForNextTime();
}

}  // namespace parkour
