#pragma once
/// A pressable control: a click callback, an interactable flag and tints of its target
/// graphic for the pressed and disabled states.

#include <vector>

#include <glm/vec4.hpp>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/pointer.h"

namespace engine::ui {

class Graphic;

/// `onClick` fires on a press released over the button while it can be used: interactable,
/// active and enabled, and no canvas group above it switched off. Subclasses extend the
/// pointer hooks and call the button's own handling from them.
class Button : public Component,
               public PointerDownReceiver,
               public PointerUpReceiver,
               public PointerClickReceiver {
public:
    Button();
    ~Button() override;

    bool interactable = true;
    Event<> onClick;
    /// The graphic the state tints go on; when empty, the first graphic on the button's
    /// object.
    Ref<Graphic> targetGraphic;
    /// Tints (colour multipliers) of the target graphic per state.
    glm::vec4 normalColor{1.f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    /// Clicks the button from code, as a player's press and release would; false (and
    /// nothing happens) when it cannot be used right now.
    bool Click();

    /// True while it can be used (see above).
    bool IsInteractable() const;
    /// True between a pointer down on the button and its release, while it is active.
    bool IsPressed() const;
    /// Puts the tint of the current state on the target graphic (the event system does so
    /// every frame).
    void RefreshTint();
    /// The graphic the tints go on, or null.
    Graphic* TargetGraphic() const;

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnPointerClick(const PointerEventData& eventData) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool pressed_ = false;
};

namespace detail {
/// Every button of this thread, in the order they were made (see `AllCanvases`).
const std::vector<Button*>& AllButtons();
}  // namespace detail

}  // namespace engine::ui
