// Stored settings against a game killed while it saves: a child process saves in a loop and is
// killed at random moments, again and again. Every reload must give a whole store, the old or
// the new one, and interrupted saves must not leave their temporary files piling up.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "case_folder.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

int TemporaryFilesIn(const fs::path& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        count += entry.path().filename().string().rfind("settings.json.tmp-", 0) == 0;
    }
    return count;
}

// The child: loads the store as the game does at start, then saves a growing counter for
// ever, each save a consistent set of keys. Tells `ready` once its first save is done.
[[noreturn]] void SaveForever(const fs::path& file, int ready) {
    FileSettings settings(file);
    const std::string bulk(48 * 1024, 'b');  // a bigger file, so more kills land mid-write
    for (int saves = settings.GetInt("saves");;) {
        ++saves;
        settings.SetInt("saves", saves);
        settings.SetString("check", "save " + std::to_string(saves));
        settings.SetString("bulk", bulk);
        if (!settings.Save()) ::_exit(1);
        if (ready >= 0) {
            const bool told = ::write(ready, "r", 1) == 1;
            ::close(ready);
            ready = -1;
            if (!told) ::_exit(1);
        }
    }
}

TEST(SettingsCrash, EveryReloadAfterAKillMidSaveGivesAWholeOldOrNewStore) {
    const fs::path folder = parkour::test::CaseFolder();
    const fs::path file = folder / "settings.json";

    const unsigned seed = std::random_device{}();
    RecordProperty("seed", static_cast<int>(seed));
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> killAfterMicroseconds(0, 15000);

    // A few seconds of kills: enough to land in every step of a save many times over.
    const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int kills = 0;
    int lastSaves = 0;
    int mostLeftovers = 0;
    while (std::chrono::steady_clock::now() < stop) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            SaveForever(file, ready[1]);
        }
        ::close(ready[1]);
        char byte = 0;
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(killAfterMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(started) << "the saving process stopped before its first save";
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process failed to save";
        ++kills;

        mostLeftovers = std::max(mostLeftovers, TemporaryFilesIn(folder));
        LogCapture log;
        const FileSettings reloaded(file);
        ASSERT_EQ(reloaded.GetLoadStatus(), FileSettings::LoadStatus::Loaded) << "kill " << kills;
        const int saves = reloaded.GetInt("saves");
        // The old store or a newer one, never older, and never a mix of two saves.
        ASSERT_GE(saves, lastSaves) << "kill " << kills;
        ASSERT_EQ(reloaded.GetString("check"), "save " + std::to_string(saves));
        ASSERT_EQ(reloaded.GetString("bulk").size(), 48u * 1024);
        ASSERT_EQ(reloaded.Count(), 3u);
        EXPECT_TRUE(log.Entries().empty());
        EXPECT_EQ(TemporaryFilesIn(folder), 0) << "loading removes what the killed save left";
        lastSaves = saves;
    }
    RecordProperty("kills", kills);
    RecordProperty("saves", lastSaves);
    // Only the save that was running when the process died can leave a file behind.
    EXPECT_LE(mostLeftovers, 1);
    EXPECT_GE(lastSaves, kills) << "each child finished at least its first save";
}

}  // namespace
}  // namespace engine
