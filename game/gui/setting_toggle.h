#pragma once
/// Settings bound to a toggle button: the setting gives the start state and hears each flip.

#include "engine/component.h"
#include "engine/object.h"
#include "gui/toggle_button.h"

namespace WLExtension {

/// Base of a setting shown by the `ToggleButton` on the same object. At creation it puts the
/// toggle in the setting's start state and listens to its flips.
class SettingToggle : public engine::Component {
public:
    /// The toggle on the same object, found at creation.
    engine::Ref<ToggleButton> toggle;

    void Awake() override;
    /// The state the toggle starts in.
    virtual bool StartState() const = 0;
    /// Applies the setting after the player flipped the toggle to `value`.
    virtual void OnToggle(bool value) = 0;
};

/// The vibration setting; vibration is not used, so it starts off and a flip changes nothing.
class VibrateToggler : public SettingToggle {
public:
    /// Always false.
    bool StartState() const override { return false; }
    /// Does nothing.
    void OnToggle(bool /*value*/) override {}
};

}  // namespace WLExtension
