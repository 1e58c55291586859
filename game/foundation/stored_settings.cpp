#include "foundation/stored_settings.h"

#include "engine/engine.h"

namespace WLExtension {

engine::SettingsStore& StoredSettings() {
    if (engine::Engine* engine = engine::Engine::Current()) return engine->Settings();
    static engine::MemorySettings fallback;
    return fallback;
}

}  // namespace WLExtension
