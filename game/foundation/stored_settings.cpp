/*
 * Looks up the settings store of an engine; the variant without a parameter passes on the current
 * engine even when it is null, so one check covers both.
 */
#include "foundation/stored_settings.h"

#include "engine/assert.h"

namespace WLExtension {

engine::SettingsStore* StoredSettings(const engine::Engine* engine) {
    if (!ENGINE_ASSERT(engine != nullptr, "stored settings used with no engine running"))
        return nullptr;
    engine::SettingsStore* store = engine->Get<engine::SettingsStore>();
    ENGINE_ASSERT(store != nullptr, "the engine holds no stored settings");
    return store;
}

engine::SettingsStore* RunningStoredSettings() {
    return StoredSettings(engine::Engine::Current());
}

}  // namespace WLExtension
