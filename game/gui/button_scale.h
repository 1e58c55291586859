#pragma once
/// A button that grows while it is pressed and tells listeners which button was clicked.

#include <string>

#include "engine/event.h"
#include "engine/tween.h"
#include "engine/ui.h"

namespace WLExtension {

/// How a scaling button reacts to a press; not used (it always grows).
enum class ButtonScaleType { ZoomIn = 0, ZoomOut = 1 };

/// A button that scales to `zoomInScale` while pressed and back to 1 when released.
class ButtonScale : public engine::ui::Button {
public:
    /// Not read.
    bool muteClickSound = false;
    /// True from a pointer down until the pointer goes up or the object is deactivated;
    /// `OnPointerDownCallback` may clear it to keep the button from growing.
    bool isPressed = false;
    /// Scale while pressed, on all three axes.
    float zoomInScale = 1.2f;
    /// Not read.
    float zoomSpeed = 0.8f;

    /// Raised with the button object's name after every click of any scaling button.
    static inline engine::Event<std::string> OnClickButtonCallback;
    /// Run on each pointer down, after `isPressed` is set.
    engine::Event<> OnPointerDownCallback;

    /// Seconds the scale takes to reach its target.
    static constexpr float kZoomSeconds = 0.1f;

    void OnPointerDown(const engine::ui::PointerEventData& eventData) override;
    void OnPointerUp(const engine::ui::PointerEventData& eventData) override;
    void OnPointerClick(const engine::ui::PointerEventData& eventData) override;
    void OnDisable() override;

private:
    /// Replaces the scale tween under way with one to `scale`.
    void ZoomTo(float scale);

    engine::tween::Tween zoomTween_;
};

}  // namespace WLExtension
