#pragma once
/// The game's access to the stored settings of the running engine.

#include "engine/settings.h"

namespace WLExtension {

/// The stored settings of the engine running on this thread (a process-wide in-memory store
/// when none is running, so data code used outside a game still behaves).
engine::SettingsStore& StoredSettings();

}  // namespace WLExtension
