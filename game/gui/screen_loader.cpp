/*
 * Opens a screen by resource path, reusing a hidden kept screen before instantiating its template.
 * New screens that ask to be kept are listed per thread, and later calls search that list first. A
 * kept screen that is still active is passed over, so opening its path again makes a second one.
 */
#include "gui/screen_loader.h"

#include <string>
#include <vector>

#include "engine/log.h"
#include "foundation/resources.h"
#include "gui/base_gui.h"

namespace WLExtension {

namespace {

struct KeptScreen {
    std::string path;
    engine::Ref<BaseGUI> gui;
};

// The screens kept when hidden, by resource path; a handful at most.
std::vector<KeptScreen>& KeptScreens() {
    thread_local std::vector<KeptScreen> kept;
    return kept;
}

BaseGUI* HiddenKeptScreen(const engine::Engine& engine, std::string_view path) {
    for (const KeptScreen& kept : KeptScreens()) {
        BaseGUI* gui = kept.gui.Get();
        // The list is shared by engines on this thread, so a path match alone is not enough.
        if (kept.path == path && gui && &gui->GetEngine() == &engine &&
            !gui->GetGameObject().ActiveSelf())
            return gui;
    }
    return nullptr;
}

void Keep(std::string_view path, BaseGUI& gui) {
    auto& kept = KeptScreens();
    // Dropping empty references before each addition stops them from piling up.
    std::erase_if(kept, [&](const KeptScreen& screen) { return !screen.gui; });
    kept.push_back({std::string(path), engine::Ref<BaseGUI>(&gui)});
}

}  // namespace

engine::GameObject* OpenScreen(engine::Engine& engine, std::string_view path) {
    if (BaseGUI* hidden = HiddenKeptScreen(engine, path)) {
        hidden->Open();
        return &hidden->GetGameObject();
    }
    engine::GameObject* screen = InstantiateResource(engine, path);
    if (!screen) {
        engine::Log::Warning("Screen \"" + std::string(path) + "\" is not in the content");
        return nullptr;
    }
    if (BaseGUI* gui = screen->GetComponent<BaseGUI>()) {
        if (gui->KeptWhenHidden()) Keep(path, *gui);
        gui->Open();
    }
    return screen;
}

}  // namespace WLExtension
