/*
 * Follows the fight through the static boss events, which set a target fill and the texts, while
 * each frame moves the drawn fill toward that target.
 */
#include "guards/boss_hud.h"

#include <algorithm>
#include <string>

#include "engine/time.h"
#include "guards/boss.h"

namespace parkour {

BossHPBarPZ::BossHPBarPZ() {
    UseFrameHooks(engine::FrameHooks::Update);
}

// Subscribed on waking, so a bar whose panel starts hidden still hears the fight begin.
void BossHPBarPZ::Awake() {
    BossPZ::OnStartAttack.Add(*this, [this](const std::string& name) { Show(name); });
    BossPZ::OnUpdateHP.Add(*this, [this](int current, int total) { UpdateHP(current, total); });
    BossPZ::OnEndAttack.Add(*this, [this] { Close(); });
}

void BossHPBarPZ::Start() {
    // A fight may have begun between waking and this call; its bar has to stay up.
    if (!showing_) SetPanelActive(false);
}

engine::GameObject& BossHPBarPZ::Panel() const {
    engine::GameObject* authored = panel.Get();
    return authored ? *authored : GetGameObject();
}

// Hiding the bar's own object would stop its frames, so the fill is set at once then.
void BossHPBarPZ::SetPanelActive(bool active) {
    if (!active && &Panel() == &GetGameObject()) hp = targetFill_;
    Panel().SetActive(active);
}

bool BossHPBarPZ::IsShowing() const {
    return showing_;
}

void BossHPBarPZ::Show(const std::string& bossName) {
    showing_ = true;
    if (engine::ui::Text* text = nameText.Get()) text->text = bossName;
    // Ready sends the hit points before the start event, so the target already belongs to the new
    // fight and the fill doesn't run up from the last one.
    hp = targetFill_;
    SetPanelActive(true);
}

void BossHPBarPZ::Close() {
    showing_ = false;
    SetPanelActive(false);
}

void BossHPBarPZ::UpdateHP(int current, int total) {
    const int shown = std::max(current, 0);
    // 2 of 3 gives about 0.67; a total of 0 gives an empty bar instead of a division by zero.
    targetFill_ = total > 0 ? std::clamp(static_cast<float>(shown) / total, 0.f, 1.f) : 0.f;
    if (engine::ui::Text* text = hpText.Get())
        text->text = std::to_string(shown) + " / " + std::to_string(std::max(total, 0));
}

void BossHPBarPZ::Update() {
    const float step = updateSpeed * GetTime().deltaTime;
    // The min and max stop the fill at the target: with a step of 0.2, 1 goes to 0.8, then to
    // 0.67.
    if (hp < targetFill_)
        hp = std::min(hp + step, targetFill_);
    else
        hp = std::max(hp - step, targetFill_);
    // Without a positive speed the steps would never reach the target, so the fill jumps there.
    if (updateSpeed <= 0.f) hp = targetFill_;
    if (engine::ui::Image* image = progressImage.Get()) image->SetFillAmount(hp);
}

}  // namespace parkour
