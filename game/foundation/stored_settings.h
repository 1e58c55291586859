#pragma once
/// The game's access to the stored settings: the `SettingsStore` service of an engine.

#include "engine/engine.h"
#include "engine/settings.h"

namespace WLExtension {

/// The stored settings `engine` holds (components pass their own `GetEngine()`). When there
/// is no engine, or it holds no store, an assert fails and null is returned: a value written
/// then would be lost, so the game never falls back to a store of its own.
engine::SettingsStore* StoredSettings(const engine::Engine* engine);

/// For data assets only (items, skins, worlds, interactables, bosses): they belong to no
/// object, are shared by every scene and outlive them, so they have no engine of their own to
/// pass. The stored settings of the engine running on this thread, with the same assert when
/// there are none. Components pass their engine to `StoredSettings` instead.
engine::SettingsStore* RunningStoredSettings();

}  // namespace WLExtension
