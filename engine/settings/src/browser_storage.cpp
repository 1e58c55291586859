// The persistent folder on IndexedDB through the file system layer (IDBFS), and the copies to
// it after each save. Everything runs on the main thread: the callbacks come from the browser's
// event loop.

#include "engine/browser_storage.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/log.h"

namespace engine::browser {
namespace {

// Filled by the page's side with why the folder is not persistent.
char g_mountProblem[512] = {};

struct MountState {
    bool started = false;
    bool done = false;
    StorageMount result;
    std::vector<std::function<void(const StorageMount&)>> waiting;
};

MountState& Mount() {
    static MountState state;
    return state;
}

// Mounts IDBFS at `folder` and fills it from IndexedDB; falls back to a plain folder in memory
// when IndexedDB is missing or refuses. Reports to parkour_storage_mounted either way.
// (JavaScript: kept out of the formatter)
// clang-format off
EM_JS(void, parkour_mount_storage, (const char* folderPtr, char* problemPtr, int problemSize), {
    var folder = UTF8ToString(folderPtr);
    var finish = function(persistent, problem) {
        if (problem) stringToUTF8(String(problem), problemPtr, problemSize);
        Module["_parkour_storage_mounted"](persistent ? 1 : 0);
    };
    try {
        FS.mkdirTree(folder);
    } catch (e) {
        finish(false, "the folder " + folder + " cannot be made: " + e);
        return;
    }
    var hasIndexedDb = false;
    try {
        hasIndexedDb = typeof indexedDB != "undefined" && indexedDB !== null;
    } catch (e) {
        // Some browsers throw on the very look when storage is turned off.
    }
    if (!hasIndexedDb) {
        finish(false, "this browser gives the page no IndexedDB");
        return;
    }
    try {
        FS.mount(IDBFS, {}, folder);
    } catch (e) {
        finish(false, "the storage cannot be mounted: " + e);
        return;
    }
    FS.syncfs(true, function(error) {
        if (!error) {
            Module["parkourStorage"] = {persistent: true, running: false, again: false};
            finish(true, "");
            return;
        }
        // Whatever IndexedDB refused, the game still needs a folder to save into.
        try {
            FS.unmount(folder);
            FS.mkdirTree(folder);
        } catch (e) {
        }
        finish(false, "IndexedDB refused to open (" + error + ")");
    });
});
// clang-format on

// One copy to IndexedDB at a time; one asked for meanwhile runs once the current one ends.
// (JavaScript: kept out of the formatter)
// clang-format off
EM_JS(void, parkour_persist_storage, (), {
    var storage = Module["parkourStorage"];
    if (!storage || !storage.persistent) return;
    if (storage.running) {
        storage.again = true;
        return;
    }
    var run = function() {
        storage.running = true;
        storage.again = false;
        FS.syncfs(false, function(error) {
            storage.running = false;
            if (error) Module["_parkour_storage_persist_failed"]();
            if (storage.again) run();
        });
    };
    run();
});
// clang-format on

// (JavaScript: kept out of the formatter)
// clang-format off
EM_JS(int, parkour_persist_pending, (), {
    var storage = Module["parkourStorage"];
    return storage && (storage.running || storage.again) ? 1 : 0;
});
// clang-format on

}  // namespace

std::filesystem::path PersistentSettingsPath(std::string_view appName) {
    return std::filesystem::path(std::string(kPersistentFolder)) / std::string(appName) /
           "settings.json";
}

void MountPersistentStorage(std::function<void(const StorageMount&)> ready) {
    MountState& state = Mount();
    if (state.done) {
        if (ready) ready(state.result);
        return;
    }
    if (ready) state.waiting.push_back(std::move(ready));
    if (state.started) return;
    state.started = true;
    parkour_mount_storage(std::string(kPersistentFolder).c_str(), g_mountProblem,
                          static_cast<int>(sizeof g_mountProblem));
}

std::string NotReadYet(const std::filesystem::path& file) {
    if (Mount().done) return {};
    const std::filesystem::path folder(std::string{kPersistentFolder});
    const std::filesystem::path absolute = file.lexically_normal();
    const auto [end, at] =
        std::mismatch(folder.begin(), folder.end(), absolute.begin(), absolute.end());
    if (end != folder.end()) return {};  // elsewhere: nothing will fill it
    return "the browser's storage is not read yet";
}

void PersistStorage() {
    parkour_persist_storage();
}

bool PersistPending() {
    return parkour_persist_pending() != 0;
}

}  // namespace engine::browser

extern "C" {

EMSCRIPTEN_KEEPALIVE void parkour_storage_mounted(int persistent) {
    using namespace engine::browser;
    MountState& state = Mount();
    state.done = true;
    state.result.persistent = persistent != 0;
    state.result.problem = state.result.persistent ? std::string() : std::string(g_mountProblem);
    if (!state.result.persistent) {
        engine::Log::Warning("Storage: " + state.result.problem +
                             "; settings are kept only until the page closes");
    }
    std::vector<std::function<void(const StorageMount&)>> waiting;
    waiting.swap(state.waiting);
    for (auto& ready : waiting) ready(state.result);
}

EMSCRIPTEN_KEEPALIVE void parkour_storage_persist_failed() {
    // The file in memory is saved; only the copy that outlives the page failed. The next save
    // tries again with everything that changed.
    engine::Log::Warning(
        "Storage: the settings could not be copied to the browser's storage; "
        "a reload may bring back the ones saved before");
}

}  // extern "C"
