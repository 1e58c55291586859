#pragma once
/// Screen-space interface components: canvases, images with fill, text labels and buttons.
/// Layout uses the object's transform: local position in canvas pixels from the anchor.

#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/pointer.h"

namespace engine::ui {

/// Root of a screen; draws its subtree over the 3D view, higher `sortOrder` on top.
class Canvas : public Component {
public:
    int sortOrder = 0;
};

/// Where a widget sits on its canvas: anchor in [0,1]² of the parent rectangle, size in pixels.
class RectTransform : public Component {
public:
    glm::vec2 anchor{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 size{100.f, 100.f};
};

enum class FillMethod { Horizontal, Vertical, Radial360 };

/// A coloured or textured rectangle; a filled image shows only `fillAmount` of itself.
class Image : public Component {
public:
    /// Resource path of the picture; empty draws a plain rectangle.
    std::string sprite;
    glm::vec4 color{1.f};
    bool filled = false;
    FillMethod fillMethod = FillMethod::Horizontal;

    /// [Limits: 0..1 when drawn; the stored value is kept as set]
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount) { fillAmount_ = amount; }

private:
    float fillAmount_ = 1.f;
};

/// A line of text.
class Text : public Component {
public:
    std::string text;
    int fontSize = 24;
    glm::vec4 color{1.f};
};

/// A pressable control. `onClick` fires on a press released over the button while it is
/// interactable, active and enabled. Subclasses extend the pointer hooks and call the
/// button's own handling from them.
class Button : public Component,
               public PointerDownReceiver,
               public PointerUpReceiver,
               public PointerClickReceiver {
public:
    bool interactable = true;
    Event<> onClick;

    /// Presses the button as a player would; false (and nothing happens) when it cannot be
    /// pressed right now.
    bool Click();

    /// True between a pointer down on the button and its release.
    bool IsPressed() const { return pressed_; }

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnPointerClick(const PointerEventData& eventData) override;

private:
    bool pressed_ = false;
};

}  // namespace engine::ui
