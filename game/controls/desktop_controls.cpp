/*
 * Polls the keyboard each frame so that Escape clicks the pause button and the first movement key
 * hides the touch hints. Without an input service it does nothing.
 */
#include "controls/desktop_controls.h"

#include "controls/move_input.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"

namespace parkour {
namespace {

bool IsSelfOrBelow(const engine::GameObject* hit, const engine::GameObject& object) {
    for (; hit; hit = hit->Parent()) {
        if (hit == &object) return true;
    }
    return false;
}

}  // namespace

void DesktopControlsPZ::Update() {
    const auto* input = GetEngine().Get<engine::input::Input>();
    if (!input) return;
    if (input->GetKeyDown(engine::input::Key::Escape)) PressPause();
    // Once hintsHidden_ is set the keys are no longer read here, and nothing in this class clears
    // it.
    if (!hintsHidden_ && MoveInputPZ::KeyDirection(*input) != glm::vec2(0.f)) HideKeyHints();
}

void DesktopControlsPZ::HideKeyHints() {
    hintsHidden_ = true;
    for (const engine::Ref<engine::GameObject>& hint : keyHints) {
        if (engine::GameObject* shown = hint.Get()) shown->SetActive(false);
    }
}

bool DesktopControlsPZ::PressPause() {
    engine::ui::Button* button = pauseButton.Get();
    auto* events = GetEngine().Get<engine::ui::EventSystem>();
    if (!button || !events) {
        // The flag limits the warning to one per component, however often Escape is pressed.
        if (!reportedMissing_)
            engine::Log::Warning("Escape: \"" + Name() + "\" has no pause button to press");
        reportedMissing_ = true;
        return false;
    }
    if (!button->IsInteractable()) return false;
    const glm::vec2 centre =
        events->ScreenCenter(engine::ui::RectTransform::Of(button->GetGameObject()));
    // The raycast may hit a child of the button, such as its label, so the hit's parents are
    // searched too. A hit elsewhere, or none, means the button cannot be reached by a tap.
    if (!IsSelfOrBelow(events->Raycast(centre), button->GetGameObject())) return false;
    return button->Click();
}

}  // namespace parkour
