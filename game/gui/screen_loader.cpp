/*
 * Instantiates a screen template and opens it, warning and returning null when the template is
 * missing.
 */
#include "gui/screen_loader.h"

#include "engine/log.h"
#include "foundation/resources.h"
#include "gui/base_gui.h"

namespace WLExtension {

engine::GameObject* OpenScreen(engine::Engine& engine, std::string_view path) {
    engine::GameObject* screen = InstantiateResource(engine, path);
    if (!screen) {
        engine::Log::Warning("Screen \"" + std::string(path) + "\" is not in the content");
        return nullptr;
    }
    // A root without the component still counts as success and is returned unopened.
    if (BaseGUI* gui = screen->GetComponent<BaseGUI>()) gui->Open();
    return screen;
}

}  // namespace WLExtension
