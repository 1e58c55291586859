/*
 * Ties a setting to its toggle button: start state in, later flips out.
 */
#include "gui/setting_toggle.h"

#include <string>

#include "engine/log.h"

namespace WLExtension {

void SettingToggle::Awake() {
    toggle = GetComponent<ToggleButton>();
    ToggleButton* found = toggle.Get();
    if (!found) {
        engine::Log::Warning("\"" + Name() +
                             "\": a setting toggle needs a ToggleButton on its object");
        return;
    }
    found->SetUp(StartState());
    // The reference is checked on each flip because the button may outlive this setting.
    found->OnToggle.Add([setting = engine::Ref<SettingToggle>(this)](bool value) {
        if (setting) setting->OnToggle(value);
    });
}

}  // namespace WLExtension
