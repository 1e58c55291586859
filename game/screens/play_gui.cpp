/*
 * Connects the play screen's buttons to the popup, the skin screen and the player, and the
 * settings popup's buttons to the gameplay manager. Neither class keeps a player or manager: each
 * press looks them up again and does nothing to one that is absent.
 */
#include "screens/play_gui.h"

#include "engine/ads.h"
#include "engine/engine.h"
#include "flow/gameplay_manager.h"
#include "foundation/resources.h"
#include "gui/screen_loader.h"
#include "player/player.h"

namespace parkour {

// ---- PlayGUIPZ ----------------------------------------------------------------------------

void PlayGUIPZ::Start() {
    if (engine::ui::Button* button = pauseButton.Get())
        button->onClick.Add(*this, [this] { OpenSettings(); });
    if (engine::ui::Button* button = shopButton.Get())
        button->onClick.Add(*this, [this] { OpenShop(); });
    if (engine::ui::Button* button = crouchButton.Get())
        button->onClick.Add(*this, [this] { Crouch(); });
    // The ads service is optional; without it the buttons above still work.
    if (auto* ads = GetEngine().Get<engine::ads::AdsService>()) {
        ads->ShowBanner(engine::ads::BannerPosition::Bottom, engine::ads::BannerType::SmartBanner);
        ads->ShowInterstitial();
    }
}

void PlayGUIPZ::OpenSettings() {
    // The popup is created before the interstitial is asked for, so it does not depend on an ad
    // being available.
    WLExtension::InstantiateResource(GetEngine(), kSettingsPath);
    AskForInterstitial();
}

void PlayGUIPZ::OpenShop() {
    WLExtension::OpenScreen(GetEngine(), kSkinsPath);
    AskForInterstitial();
}

void PlayGUIPZ::Crouch() {
    if (PlayerPZ* player = GetEngine().FindObjectOfType<PlayerPZ>()) player->ToggleCrouch();
}

void PlayGUIPZ::AskForInterstitial() {
    if (auto* ads = GetEngine().Get<engine::ads::AdsService>()) ads->ShowInterstitial();
}

// ---- SettingGUIPZ -------------------------------------------------------------------------

void SettingGUIPZ::SetUp() {
    BasePopupGUI::SetUp();
    if (engine::ui::Button* button = restartGameButton.Get())
        button->onClick.Add(*this, [this] { RestartGame(); });
    if (engine::ui::Button* button = cameraButton.Get())
        button->onClick.Add(*this, [this] { ToggleCamera(); });
}

void SettingGUIPZ::Open() {
    GetGameObject().SetActive(true);
}

// Hides the popup without destroying it, so its wired buttons and `isTPS` are kept for a later
// `Open`.
void SettingGUIPZ::Close() {
    GetGameObject().SetActive(false);
}

void SettingGUIPZ::RestartGame() {
    if (auto* manager = GameplayManagerPZ::Ins()) manager->RestartGame();
}

void SettingGUIPZ::ToggleCamera() {
    // Flipped before the call, so the player receives the new view: from true, one press passes
    // false and the next passes true.
    isTPS = !isTPS;
    auto* manager = GameplayManagerPZ::Ins();
    if (PlayerPZ* player = manager ? manager->Player() : nullptr) player->ToggleView(isTPS);
}

}  // namespace parkour
