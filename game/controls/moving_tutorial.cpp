/*
 * Runs the drag hint as two independent parts: a coroutine moves the hand, while `Update` shows or
 * hides its object around notices. A long enough drag reported by the look panel's static event
 * sets `hasMoved` and stops both.
 */
#include "controls/moving_tutorial.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "controls/touch_panel.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "gui/screen_notice.h"

namespace parkour {

void MovingTutorialPZ::Start() {
    // The event is static and outlives this component, so the id is kept for `OnDestroy` to remove
    // the listener.
    dragListener_ =
        UITouchPanelPZ::OnChangeInput.Add(*this, [this](glm::vec2 delta) { OnDrag(delta); });
    if (hand && !paths.empty()) animRoutine = StartRoutine(HandLoop());
}

void MovingTutorialPZ::Update() {
    if (hasMoved) return;
    engine::Transform* shown = hand.Get();
    if (!shown) return;
    const bool clear = !WLExtension::ScreenNoticePZ::AnyShowing(GetEngine());
    if (shown->GetGameObject().ActiveSelf() != clear) shown->GetGameObject().SetActive(clear);
}

void MovingTutorialPZ::OnDestroy() {
    UITouchPanelPZ::OnChangeInput.Remove(dragListener_);
}

engine::Routine MovingTutorialPZ::HandLoop() {
    const std::size_t count = paths.size();
    if (count < 2) co_return;
    for (std::size_t index = 0;; index = (index + 1) % count) {
        // The points are read on every step, not once per leg: the screen's first layout (or
        // a new screen size) moves them after the loop has started.
        const auto place = [this, index, count](float t) {
            engine::Transform* moved = hand.Get();
            if (!moved) return false;
            const engine::Transform* from = paths[index].Get();
            const engine::Transform* to = paths[(index + 1) % count].Get();
            // A missing point leaves the hand where it is for that end of the leg.
            const glm::vec3 start = from ? from->Position() : moved->Position();
            // With no target point the leg has zero length, so the hand rests at `start`.
            const glm::vec3 end = to ? to->Position() : start;
            moved->SetPosition(start + (end - start) * t);
            return true;
        };
        if (!place(0.f)) co_return;
        bool waited = false;
        for (float timer = 0.f; timer < time;) {
            timer += GetTime().deltaTime;
            // With `time` 1 and frames of 0.4 s, t runs 0.4, 0.8, then 1.2 clamped to 1, so the
            // hand never overshoots.
            if (!place(std::clamp(timer / time, 0.f, 1.f))) co_return;
            co_await engine::NextFrame{};
            waited = true;
        }
        // Reached when `time` is 0 or less; without this frame wait the endless outer loop would
        // never yield.
        if (!waited) {
            if (!place(1.f)) co_return;
            co_await engine::NextFrame{};
        }
    }
}

void MovingTutorialPZ::OnDrag(glm::vec2 delta) {
    if (hasMoved || glm::length(delta) <= kDismissPixels) return;
    // Set before hiding, because `Update` would otherwise switch the hand on again.
    hasMoved = true;
    if (engine::Transform* shown = hand.Get()) shown->GetGameObject().SetActive(false);
    StopRoutine(animRoutine);
}

}  // namespace parkour
