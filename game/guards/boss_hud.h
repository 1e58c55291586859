#pragma once
/// The boss's health bar on the play screen: it appears when a fight starts, shows the boss's
/// name and hit points, runs its fill down with each hit and goes at the defeat.

#include "engine/component.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "gui/gui_anim.h"

namespace parkour {

class BossHPBarPZ : public engine::Component {
public:
    engine::Ref<engine::ui::Text> nameText;
    /// Filled to the share of hit points left.
    engine::Ref<engine::ui::Image> progressImage;
    /// Hit points as "2 / 3"; optional.
    engine::Ref<engine::ui::Text> hpText;
    /// What shows and hides; the bar's own object when not authored.
    engine::Ref<engine::GameObject> panel;
    /// Share of the bar the fill moves per second toward the hit points left.
    float updateSpeed = 2.f;
    /// Authored; the bar shows and hides without it.
    engine::Ref<WLExtension::BaseGraphicAnim> anim;
    /// The fill as drawn, 0 to 1.
    float hp = 1.f;

    BossHPBarPZ();

    /// Shows the bar, full, under `bossName`.
    void Show(const std::string& bossName);
    void Close();
    /// Sets the hit points shown; the fill follows at `updateSpeed`.
    void UpdateHP(int current, int total);
    bool IsShowing() const;
    /// The share of hit points left, where the fill is heading.
    float TargetFill() const { return targetFill_; }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::GameObject& Panel() const;
    void SetPanelActive(bool active);

    float targetFill_ = 1.f;
    bool showing_ = false;
};

}  // namespace parkour
