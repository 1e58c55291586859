#pragma once
/// The browser's persistent storage, for the web build: a folder of the in-memory file system
/// kept in IndexedDB, so that what the game saves there (its settings file) outlives the page.
/// The folder is filled from IndexedDB once, before the game starts, and every save copies the
/// folder's changes back. Only the web build defines these.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine::browser {

/// Where the persistent folder is mounted.
inline constexpr std::string_view kPersistentFolder = "/persistent";

/// "/persistent/<app>/settings.json": the settings file of the web build.
std::filesystem::path PersistentSettingsPath(std::string_view appName);

/// What mounting found.
struct StorageMount {
    /// True when the folder is kept in IndexedDB; false when the browser has none to give
    /// (private windows of some browsers, storage turned off, Node): the folder then lives in
    /// memory and the settings last as long as the page.
    bool persistent = false;
    /// Why it is not persistent; empty when it is.
    std::string problem;
};

/// Mounts the persistent folder and reads what IndexedDB holds into it. `ready` is called
/// once, from the browser's event loop, when the folder can be read: start the game there (a
/// settings file read before it would look absent). Falls back to a folder in memory, with the
/// reason logged, when IndexedDB cannot be used. Called a second time, it only calls `ready`.
void MountPersistentStorage(std::function<void(const StorageMount&)> ready);

/// Copies the persistent folder's changes to IndexedDB in the background (the file system
/// layer writes them in one transaction, so IndexedDB holds the folder as it was before or
/// after, never half of it). A copy asked for while one runs follows it once. Nothing happens
/// before the folder is mounted persistently.
void PersistStorage();

/// Why `file` cannot be read yet: it lies in the persistent folder and IndexedDB has not filled
/// it (a store made then would find no file and save its defaults over the player's). Empty
/// when it can be read.
std::string NotReadYet(const std::filesystem::path& file);

/// True while a copy to IndexedDB runs or waits (for tests and the page's unload).
bool PersistPending();

}  // namespace engine::browser
