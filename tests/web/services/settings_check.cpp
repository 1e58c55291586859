// The web build's stored settings: the persistent folder mounts (in memory where the browser,
// or Node, has no IndexedDB), saves land there atomically, a damaged file gets the defaults
// and is moved aside, and in a browser a second load of the page finds what the first saved.
//
// Run by run_checks.sh, in Node and in headless Chromium. Prints "PASS settings" or the first
// failure, and hands the result to the page's test hook when there is one.

#include <emscripten/emscripten.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "check_report.h"
#include "engine/browser_storage.h"
#include "engine/settings.h"

namespace {

namespace fs = std::filesystem;
using engine::FileSettings;
using parkour::webcheck::Check;
using parkour::webcheck::Report;

// (JavaScript: kept out of the formatter)
// clang-format off
EM_JS(int, parkour_check_second_load, (), {
    return typeof location != "undefined" && location.search.indexOf("second") >= 0 ? 1 : 0;
});
// clang-format on

// (JavaScript: kept out of the formatter)
// clang-format off
EM_JS(void, parkour_check_reload, (), { location.replace(location.href + "&second"); });
// clang-format on

// Walked with error codes, as the engine walks it.
bool NoTemporaryFilesBeside(const fs::path& file) {
    std::error_code error;
    fs::directory_iterator entry(file.parent_path(), error);
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        if (entry->path().filename().string().find(".tmp-") != std::string::npos) return false;
    }
    return !error;
}

// Saving, loading again and a damaged file, all within one page.
bool CheckSavesAndDamage(const fs::path& file) {
    {
        FileSettings settings(file);
        if (!Check(settings.GetLoadStatus() == FileSettings::LoadStatus::Absent,
                   "a first run finds no settings file"))
            return false;
        settings.SetString("skin", "Red");
        settings.SetInt("checkpoint", 3);
        settings.SetInt("mute_SFX", 1);
        if (!Check(settings.Save(), "the first save is written") ||
            !Check(NoTemporaryFilesBeside(file), "a save leaves no temporary file"))
            return false;
    }
    {
        FileSettings settings(file);
        if (!Check(settings.GetLoadStatus() == FileSettings::LoadStatus::Loaded &&
                       settings.GetString("skin") == "Red" && settings.GetInt("checkpoint") == 3,
                   "the saved settings load again"))
            return false;
    }
    const fs::path damagedFile = file.parent_path() / "damaged.json";
    std::ofstream(damagedFile) << "{\"skin\": \"Red\", ";
    FileSettings damaged(damagedFile);
    std::error_code error;
    return Check(damaged.GetLoadStatus() == FileSettings::LoadStatus::MovedAside &&
                     damaged.Count() == 0 && fs::exists(damagedFile.string() + ".damaged-1", error),
                 "a damaged file gives the defaults and is moved aside");
}

void WaitForPersistThenReload(void*) {
    if (engine::browser::PersistPending()) {
        emscripten_async_call(WaitForPersistThenReload, nullptr, 20);
        return;
    }
    parkour_check_reload();
}

void Mounted(const engine::browser::StorageMount& mount) {
    const fs::path file = engine::browser::PersistentSettingsPath("parkour-check");
    if (parkour_check_second_load()) {
        std::cout << "the page loads a second time" << std::endl;
        FileSettings settings(file);
        Report(Check(mount.persistent, "the second load has persistent storage") &&
                   Check(settings.GetLoadStatus() == FileSettings::LoadStatus::Loaded &&
                             settings.GetString("skin") == "Red" &&
                             settings.GetInt("checkpoint") == 3 && settings.GetInt("mute_SFX") == 1,
                         "a reload keeps the skin, the checkpoint and the mute switch"),
               "settings");
        return;
    }
    if (!CheckSavesAndDamage(file)) {
        Report(false, "settings");
        return;
    }
    if (!mount.persistent) {
        // Node, or a browser without IndexedDB: the folder in memory is all there is.
        std::cout << "note: no persistent storage here (" << mount.problem << ")\n";
        Report(true, "settings");
        return;
    }
    WaitForPersistThenReload(nullptr);
}

}  // namespace

int main() {
    {
        // Made before IndexedDB filled the folder, a store would save its defaults over the
        // player's file: it reads nothing and saves nothing.
        FileSettings early(engine::browser::PersistentSettingsPath("parkour-check"));
        early.SetString("skin", "Default");
        if (!Check(early.GetLoadStatus() == FileSettings::LoadStatus::Unreadable && !early.Save(),
                   "a store made before the storage is read saves nothing")) {
            Report(false, "settings");
            return 0;
        }
    }
    if (!Check(engine::DefaultSettingsPath("parkour-check") ==
                   engine::browser::PersistentSettingsPath("parkour-check"),
               "the default settings file is the persistent one")) {
        Report(false, "settings");
        return 0;
    }
    engine::browser::MountPersistentStorage(Mounted);
    return 0;
}
