/*
 * Checks how content files become shared objects: loading by path, caching, resolving references,
 * listing a folder, refusing paths, unloading and reporting mistakes. The fixture reads prepared
 * files through a registry filled with the test types, while the error test writes its own files
 * to a temporary root. Assets are often compared by pointer, because one path must give one object
 * however it is reached. Where loads fail, the captured log is checked as well, since the caller
 * itself only sees null.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/type_registry.h"
#include "test_types.h"

namespace engine {
namespace {

// Text for failure messages; an empty log gives an empty string, as front() on an empty list is
// undefined.
std::string FirstLine(const LogCapture& log) {
    return log.Entries().empty() ? "" : log.Entries().front().text;
}

// The registry is declared before the resources because members are constructed in that order and
// the second takes the first. The constructor's body then adds the test types, before a test can
// load anything.
struct ResourcesTest : ::testing::Test {
    ResourcesTest() { RegisterTestTypes(registry); }

    TypeRegistry registry;
    Resources resources{FixtureRoot(), registry};
};

TEST_F(ResourcesTest, AssetsLoadOnceAndReferencesAmongThemResolveToTheSameObjects) {
    LogCapture log;
    auto first = resources.Load<WorldData>("datas/worlds/World 01");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(log.Entries().empty()) << FirstLine(log);
    EXPECT_EQ(first->AssetPath(), "datas/worlds/World 01");
    EXPECT_EQ(first->worldName, "Docks");
    EXPECT_TRUE(first->unlockedByDefault);  // a field of the registered base
    // The second load must return the cached object, not an equal copy.
    EXPECT_EQ(resources.Load<WorldData>("datas/worlds/World 01"), first);

    ASSERT_EQ(first->rooms.size(), 2u);
    EXPECT_EQ(first->rooms[0]->title, "Crates");
    EXPECT_EQ(first->rooms[1]->title, "Cranes");
    EXPECT_EQ(first->rooms[0], resources.Load<RoomData>("datas/rooms/Room A"));
    EXPECT_EQ(first->rooms[1]->world.Get(), first.get());  // back through the cycle

    auto second = first->next;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->price, 500);
    EXPECT_EQ(second->next, first);
    // A reference inside a nested struct resolves too, here to the very asset that contains it.
    EXPECT_EQ(second->stats.home, second);
    // Asking for the registered base type finds the same cached object as the derived type does.
    EXPECT_EQ(resources.Load<LockedFeatureData>("datas/worlds/World 02"), second);
}

TEST_F(ResourcesTest, MissingIsNullQuietlyAndTheWrongKindIsNullWithAnError) {
    LogCapture log;
    EXPECT_EQ(resources.Load<WorldData>("datas/worlds/World 99"), nullptr);
    EXPECT_EQ(resources.LoadTemplate("templates/None"), nullptr);
    EXPECT_FALSE(resources.Exists("datas/worlds/World 99"));
    EXPECT_TRUE(resources.Exists("datas/worlds/World 01"));
    EXPECT_TRUE(log.Entries().empty()) << FirstLine(log);

    // The file is good but holds another type, so this is an error, unlike a missing file. The
    // object itself must survive the mismatch, as the last check of this test shows.
    EXPECT_EQ(resources.Load<RoomData>("datas/worlds/World 01"), nullptr);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error,
                     "content error: datas/worlds/World 01.json: is a WorldData, not a RoomData"));
    EXPECT_EQ(resources.Load<Asset>("datas/worlds/Spawn"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "datas/worlds/Spawn.json: is an object template, not a data asset"));
    EXPECT_NE(resources.Load<WorldData>("datas/worlds/World 01"), nullptr);  // still cached
}

TEST_F(ResourcesTest, LoadAllOrdersByFileNameByteWiseAndKeepsOnlyTheType) {
    LogCapture log;
    std::vector<std::string> worlds;
    for (const auto& world : resources.LoadAll<WorldData>("datas/worlds"))
        worlds.push_back(world->worldName);
    // Files come as "World 01", "World 02", "a-side": by byte value an upper-case W (87) sorts
    // before a lower-case a (97).
    EXPECT_EQ(worlds, (std::vector<std::string>{"Docks", "Roofs", "Side"}));

    std::vector<std::string> everything;
    // The trailing slash is accepted and does not show up doubled in the asset paths.
    for (const auto& asset : resources.LoadAll<Asset>("datas/worlds/"))
        everything.push_back(asset->AssetPath());
    EXPECT_EQ(everything,
              (std::vector<std::string>{"datas/worlds/Notes", "datas/worlds/World 01",
                                        "datas/worlds/World 02", "datas/worlds/a-side"}));
    // Of the four assets listed above three are worlds, which leaves "Notes" as the one room.
    ASSERT_EQ(resources.LoadAll<RoomData>("datas/worlds").size(), 1u);
    EXPECT_TRUE(resources.LoadAll<RoomData>("datas/nowhere").empty());
    // The template and the text file in the folder are passed over without a word.
    EXPECT_TRUE(log.Entries().empty()) << FirstLine(log);
}

TEST_F(ResourcesTest, PathsThatLeaveTheContentFolderAreRefused) {
    // The target has to exist, or the loads below would give null simply because there was nothing
    // to find.
    ASSERT_TRUE(std::filesystem::exists(FixtureRoot() / "../outside.json"));
    // The length 24 counts the 21 characters of a real asset's path, the null and ".x"; without it
    // the string would end at the null and name that asset. Doubled slashes and a leading "./" are
    // refused too, although they stay inside the folder.
    const std::vector<std::string> refused = {
        "../outside",
        "datas/../../outside",
        "/etc/passwd",
        "datas\\worlds\\World 01",
        std::string("datas/worlds/World 01\0.x", 24),
        "",
        "datas//worlds/World 01",
        "./datas/worlds/World 01",
        "C:/outside",
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        LogCapture log;
        EXPECT_EQ(resources.Load<Asset>(path), nullptr);
        EXPECT_EQ(resources.LoadTemplate(path), nullptr);
        EXPECT_FALSE(resources.Exists(path));
        // One error for each of the three calls above: a refused path is reported every time,
        // unlike a broken file, which is reported once.
        EXPECT_EQ(log.Count("content error: refused resource path"), 3) << FirstLine(log);
    }
    LogCapture log;
    EXPECT_TRUE(resources.LoadAll<Asset>("..").empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "refused resource path \"..\""));
}

TEST_F(ResourcesTest, UnloadUnusedDropsWhatNothingHoldsCyclesIncluded) {
    // Weak pointers watch the worlds without keeping them alive. Each block below ends one outside
    // hold, so the unloads meet fewer holders each time: first a world, then just a room, then
    // nobody.
    std::weak_ptr<WorldData> first;
    std::weak_ptr<WorldData> second;
    {
        auto held = resources.Load<WorldData>("datas/worlds/World 01");
        first = held;
        second = held->next;
        resources.Load<Asset>("datas/worlds/Notes");
        resources.UnloadUnused();
        // Held from outside: it, and everything it reaches, stays cached.
        EXPECT_EQ(resources.Load<WorldData>("datas/worlds/World 02"), held->next);
        EXPECT_EQ(held->rooms[0]->world.Get(), held.get());
    }
    {
        auto room = resources.Load<RoomData>("datas/rooms/Room B");
        resources.UnloadUnused();
        // A room held from outside keeps what it refers to, even without owning it, so its
        // world does not vanish from under it.
        EXPECT_FALSE(first.expired());
        EXPECT_EQ(room->world.Get(), first.lock().get());
        EXPECT_EQ(resources.Load<RoomData>("datas/rooms/Room B"), room);
    }
    // The worlds refer to each other through `next`, so dropping the cache's own pointers would
    // not be enough to free them; the unload has to break the cycle.
    resources.UnloadUnused();
    // Now both worlds only held each other (and the cache): they go.
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(second.expired());

    // A fresh load reads the file again.
    auto reloaded = resources.Load<WorldData>("datas/worlds/World 01");
    ASSERT_NE(reloaded, nullptr);
    // Going through both `next` links returns to the start, so the cycle is rebuilt among the new
    // objects.
    EXPECT_EQ(reloaded->next->next, reloaded);
}

TEST(ResourceErrorsTest, BrokenAssetFilesLoadNothingAndFieldMistakesOnlyTheirField) {
    TempContent content;
    struct Case {
        const char* file;
        std::string text;
        const char* message;  // after "content error: "
    };
    // Each of these faults concerns the whole file, so no asset comes of it. "Deep" nests 200
    // arrays, above the limit of 128 that its message names.
    const std::vector<Case> broken = {
        {"BadJson", R"({"type": "RoomData", "title": })",
         "BadJson.json: invalid JSON: parse error at line 1"},
        {"Empty", "", "Empty.json: invalid JSON"},
        {"Deep", std::string(200, '[') + std::string(200, ']'),
         "Deep.json: nesting deeper than 128"},
        {"NoType", R"({"title": "x"})", R"(NoType.json: type: a data asset needs a "type" string)"},
        {"UnknownType", R"({"type": "Castle"})",
         R"(UnknownType.json: type: unknown asset type "Castle")"},
        {"Abstract", R"({"type": "LockedFeatureData"})",
         R"(Abstract.json: type: "LockedFeatureData" is abstract)"},
        {"Component", R"({"type": "Probe"})",
         R"(Component.json: type: "Probe" is not a data asset type)"},
    };
    TypeRegistry registry;
    RegisterTestTypes(registry);
    Resources resources(content.Root(), registry);
    for (const Case& c : broken) {
        SCOPED_TRACE(c.file);
        // Written before the first load of that name, because a failure is remembered and the
        // second load below must not log again.
        content.Write(std::string(c.file) + ".json", c.text);
        LogCapture log;
        EXPECT_EQ(resources.Load<Asset>(c.file), nullptr);
        EXPECT_EQ(resources.Load<Asset>(c.file), nullptr);  // reported once
        EXPECT_EQ(log.Count("content error"), 1) << FirstLine(log);
        EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("content error: ") + c.message))
            << FirstLine(log);
    }

    content.Write("Mixed.json", R"({"type": "WorldData", "worldName": "Mixed", "price": "cheap",
        "rooms": ["Nowhere", "Room", "Mixed"], "next": "Room"})");
    content.Write("Room.json", R"({"type": "RoomData", "title": "Room", "world": "Mixed"})");
    LogCapture log;
    // Both files must be in place by now: loading "Mixed" brings in "Room", which refers back to
    // "Mixed" while that is still being loaded.
    auto mixed = resources.Load<WorldData>("Mixed");
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(mixed->worldName, "Mixed");
    // Bad entries are dropped, not kept as null, so of three names only "Room" remains, now at
    // index 0. The messages below use the positions in the file, where it was rooms[1].
    ASSERT_EQ(mixed->rooms.size(), 1u);
    EXPECT_EQ(mixed->rooms[0]->world.Get(), mixed.get());
    EXPECT_EQ(mixed->next, nullptr);
    // The four are the price, rooms[0], rooms[2] and next; the valid entries add none.
    EXPECT_EQ(log.Count("content error"), 4) << FirstLine(log);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "Mixed.json: price: expected an integer, got a string"));
    EXPECT_TRUE(
        log.Contains(LogLevel::Error,
                     R"(Mixed.json: rooms[0]: dangling asset reference: no resource "Nowhere")"));
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             R"(Mixed.json: rooms[2]: "Mixed" is a WorldData, not a RoomData)"));
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             R"(Mixed.json: next: "Room" is a RoomData, not a WorldData)"));
}

}  // namespace
}  // namespace engine
