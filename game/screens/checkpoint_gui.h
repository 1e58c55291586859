#pragma once
/// The checkpoint screen: opened a second after a checkpoint's first entry, it advances the
/// unlock progress of the first skin that is still locked. It is a banner the player runs on
/// under: it closes by itself once the player has run on for a few seconds, and a newer
/// checkpoint screen or the revive offer replaces it.

#include <memory>
#include <vector>

#include "data/skin_data.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "gui/base_gui.h"
#include "shop/skin_shop.h"

namespace parkour {

/// Shows the next locked skin (the first under "datas/skins" that is neither unlocked nor
/// owned by default) one progress step further; the step that reaches the skin's total
/// unlocks it. The screen is set up by `Open` only and destroyed by its next button, by
/// `autoCloseRunSeconds` of the player running on, or by the next screen of the run.
class CheckPointGUIPZ : public WLExtension::BasePauseGUI {
public:
    CheckPointGUIPZ();

    /// Coins a checkpoint would give; not used.
    static constexpr int coinReward = 100;
    /// Where the skins are loaded from.
    static constexpr const char* kSkinsFolder = "datas/skins";

    /// Destroys the screen.
    engine::Ref<engine::ui::Button> nextButton;
    /// Marks the skin unlocked and destroys the screen; shown only while the skin is short of
    /// its total, and then not interactable.
    engine::Ref<engine::ui::Button> getSkinButton;
    /// Shown when there is a skin to progress, respectively when there is none.
    engine::Ref<engine::GameObject> skinGroup;
    engine::Ref<engine::GameObject> noSkinGroup;
    /// Images that show the skin's picture; empty entries are skipped.
    std::vector<engine::Ref<engine::ui::Image>> skinImages;
    /// Shows the skin's runner itself; may be empty.
    engine::Ref<SkinPreviewPZ> preview;
    /// Filled to the skin's share of its total.
    engine::Ref<engine::ui::Image> skinProgressImage;
    /// Shows "<progress> / <total>".
    engine::Ref<engine::ui::Text> skinProgressText;
    /// Not used.
    engine::Ref<engine::ui::Text> coinText;
    /// Not used.
    int OpenCount = 0;
    /// The skin being progressed, or null.
    std::shared_ptr<SkinDataPZ> nextSkin;
    /// Seconds of the player running (alive and moving) after which the screen closes.
    float autoCloseRunSeconds = 3.f;

    /// Set up by `Open` only, so the buttons are wired once.
    void Awake() override {}
    /// Shows the screen and advances the next locked skin (see the class comment).
    void Open() override;
    /// Counts the player's running while the screen shows.
    void Update() override;
    /// Seconds the player has run since the screen opened.
    float RunSeconds() const { return runSeconds_; }

private:
    void WireButtons();
    void GetSkin();
    /// The first skin that is neither unlocked nor owned by default, or null.
    std::shared_ptr<SkinDataPZ> FindNextSkin() const;
    void ShowSkin(SkinDataPZ& skin);

    bool wired_ = false;
    float runSeconds_ = 0.f;
};

}  // namespace parkour
