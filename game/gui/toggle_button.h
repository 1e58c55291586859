#pragma once
/// A two-state button whose pictures and titles follow its state.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "gui/button_scale.h"

namespace WLExtension {

/// One visual part of a toggle: a picture and a title for each state. Either may be absent.
struct ToggleConfigs {
    /// The image that shows the state's picture.
    engine::Ref<engine::ui::Image> MainImage;
    /// Resize the image to its picture's own size whenever the picture changes.
    bool SetNativeSize = false;
    /// Picture while off, resource path.
    std::string DisableSprite;
    /// Picture while on, resource path.
    std::string ActiveSprite;
    /// The label that shows the state's title.
    engine::Ref<engine::ui::Text> TitleText;
    /// Title while off.
    std::string DisableTitle;
    /// Title while on.
    std::string ActiveTitle;
};

/// A button with an on and an off state. Clicks of the scaling button on the same object flip
/// it; without one it changes only through `SetUp`.
class ToggleButton : public engine::Component {
public:
    /// The visual parts, refreshed in order.
    std::vector<ToggleConfigs> configs;
    /// The scaling button on the same object, found on the first frame.
    engine::Ref<ButtonScale> button;
    /// The current state.
    bool isActive = false;
    /// Run with the new state after each click.
    engine::Event<bool> OnToggle;
    /// Raised with the toggle object's name and the new state after each click of any toggle.
    static inline engine::Event<std::string, bool> OnToggleCallback;

    /// Hooks the click of the scaling button on the same object, then refreshes the look.
    void Start() override;
    /// Flips the state, refreshes the look, runs `OnToggle`, then raises `OnToggleCallback`.
    void OnClick();
    /// Sets the state and refreshes the look, without callbacks.
    void SetUp(bool active);
    /// Shows each part's picture and title for the current state.
    void RefreshLook();
};

/// Resizes the image's rectangle to its picture's own size. The interface does not know the
/// sizes of pictures yet, so the rectangle keeps its authored size for now.
void SetImageNativeSize(engine::ui::Image& image);

}  // namespace WLExtension
