#include "gui/screen_notice.h"

#include <algorithm>
#include <vector>

#include "engine/game_object.h"
#include "engine/ui.h"

namespace WLExtension {

namespace {

// Below this a fading label no longer reads.
constexpr float kVisibleAlpha = 0.05f;

}  // namespace

bool ScreenNoticePZ::IsShowing() const {
    if (!IsActiveAndEnabled()) return false;
    const auto* label = GetComponent<engine::ui::Text>();
    if (!label) return true;
    return label->IsActiveAndEnabled() && !label->text.empty() &&
           label->DrawColor().a > kVisibleAlpha;
}

bool ScreenNoticePZ::AnyShowing(const engine::Engine& engine) {
    // Asked every frame by the tutorial: the list is kept so asking allocates nothing.
    thread_local std::vector<ScreenNoticePZ*> notices;
    engine.FindObjectsOfType(notices);
    return std::any_of(notices.begin(), notices.end(),
                       [](const ScreenNoticePZ* notice) { return notice->IsShowing(); });
}

}  // namespace WLExtension
