/*
 * Exercises FileSettings against real files and checks four things side by side: the values in
 * memory, the bytes on disk, the names left in the folder and the messages logged. Loading happens
 * in the store's constructor, so a test reloads by building another store on the same path, and
 * whatever should be found there must be written first. A LogCapture has to exist before the step
 * whose messages it checks. Some tests change state of the whole process, such as the file size
 * limit or the working folder, and hold that change in a scoped object that puts it back.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "case_folder.h"
#include "engine/log.h"
#include "engine/settings.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Gives an empty string when the file cannot be opened, so a missing file reads the same as an
// empty one. The "Empty" damaged case therefore needs its folder listing to prove that the moved
// copy exists.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces any earlier content. The stream closes on return, so the bytes are flushed before a
// store opens the file.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Names in `folder`, sorted: shows stray temporary files and moved-aside copies.
std::vector<std::string> FilesIn(const fs::path& folder) {
    // Goes one level deep only, and lists subfolders and links by name as well as files.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// How the log names a file.
std::string Quoted(const fs::path& path) {
    std::string quoted = "\"";
    quoted.append(path.string()).append("\"");
    return quoted;
}

// Takes the path by value so the caller's copy is untouched. `+=` adds no separator, so
// "settings.json" becomes "settings.json.damaged-1"; `/=` would name a child of it.
fs::path WithSuffix(fs::path path, const std::string& suffix) {
    path += suffix;
    return path;
}

// Each test works in its case's own folder.
class FileSettingsTest : public ::testing::Test {
protected:
    // Only builds the path of the file. A test that wants something there has to put it there
    // itself.
    FileSettingsTest() {
        folder_ = parkour::test::CaseFolder();
        file_ = folder_ / "settings.json";
    }

    // Several tests that loop over cases wipe and recreate this folder for each one, so a listing
    // shows only what the current case left.
    fs::path folder_;
    fs::path file_;
};

TEST_F(FileSettingsTest, ValuesSurviveSaveAndReload) {
    // Holds UTF-8 characters of two, three and four bytes, to cover each multi-byte length.
    const std::string unicode = "Zo\xc3\xab \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8f\x83";
    // Quote, newline, tab and backslash each need escaping inside a JSON string.
    const std::string awkward = "say \"hi\"\n\tback\\slash";
    LogCapture log;
    {
        FileSettings settings(file_);
        settings.SetString("name", unicode);
        settings.SetString("motto", awkward);
        settings.SetString("empty", "");
        settings.SetInt("coins", 1234);
        settings.SetInt("lowest", std::numeric_limits<int>::min());
        settings.SetInt("highest", std::numeric_limits<int>::max());
        // 0.1f has no exact binary form, so the saved text needs enough digits to parse back to
        // the same float. The checks after the reload use exact equality, not a tolerance.
        settings.SetFloat("volume", 0.1f);
        settings.SetFloat("whole", 2.0f);
        settings.SetFloat("tiny", -1.17549435e-38f);
        settings.SetFloat("huge", std::numeric_limits<float>::max());
        // Keys are case-sensitive: these two are separate entries and both count towards the 12
        // expected below.
        settings.SetInt("Level", 1);
        settings.SetInt("level", 2);
        ASSERT_TRUE(settings.Save());
    }
    // A finished save must leave no temporary file beside the real one.
    EXPECT_EQ(FilesIn(folder_), std::vector<std::string>{"settings.json"});

    const FileSettings loaded(file_);
    EXPECT_EQ(loaded.Path(), file_);
    EXPECT_EQ(loaded.Count(), 12u);
    EXPECT_EQ(loaded.GetString("name"), unicode);
    EXPECT_EQ(loaded.GetString("motto"), awkward);
    EXPECT_TRUE(loaded.HasKey("empty"));
    // The fallback differs from the stored value, so this tells a stored empty string from a
    // missing key.
    EXPECT_EQ(loaded.GetString("empty", "fallback"), "");
    EXPECT_EQ(loaded.GetInt("coins"), 1234);
    EXPECT_EQ(loaded.GetInt("lowest"), std::numeric_limits<int>::min());
    EXPECT_EQ(loaded.GetInt("highest"), std::numeric_limits<int>::max());
    EXPECT_EQ(loaded.GetFloat("volume"), 0.1f);
    EXPECT_EQ(loaded.GetFloat("tiny"), -1.17549435e-38f);
    EXPECT_EQ(loaded.GetFloat("huge"), std::numeric_limits<float>::max());
    // 2.0 must come back as a float, not an int.
    EXPECT_EQ(loaded.GetFloat("whole"), 2.0f);
    // Asking for a float as an int yields the fallback. Had 2.0f been written as "2", it would
    // reload as an int and this would return 2.
    EXPECT_EQ(loaded.GetInt("whole", -1), -1);
    EXPECT_EQ(loaded.GetInt("Level"), 1);
    EXPECT_EQ(loaded.GetInt("level"), 2);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(FileSettingsTest, FileIsOneSortedIndentedObjectThatSavesTheSameEachTime) {
    FileSettings settings(file_);
    // "b" is set before "a" so that the expected text proves sorting rather than insertion order.
    // The floats pin the number format too: 2.0f keeps its fraction and 0.1f is written as 0.1.
    settings.SetInt("b", 1);
    settings.SetString("a", "x");
    settings.SetFloat("c", 2.0f);
    settings.SetFloat("d", 0.1f);
    ASSERT_TRUE(settings.Save());
    const std::string expected =
        "{\n  \"a\": \"x\",\n  \"b\": 1,\n  \"c\": 2.0,\n  \"d\": 0.1\n}\n";
    EXPECT_EQ(ReadText(file_), expected);

    // Loads the file into a temporary store and saves it unchanged; the bytes must match, so a
    // load and save cycle causes no drift.
    ASSERT_TRUE(FileSettings(file_).Save());
    EXPECT_EQ(ReadText(file_), expected);
}

// Each block opens its own store, so it sees only what the block before it got onto the disk.
TEST_F(FileSettingsTest, DeletionsAreSaved) {
    {
        FileSettings settings(file_);
        settings.SetInt("coins", 1);
        settings.SetInt("best", 2);
        ASSERT_TRUE(settings.Save());
    }
    {
        FileSettings settings(file_);
        settings.DeleteKey("coins");
        ASSERT_TRUE(settings.Save());
    }
    {
        FileSettings settings(file_);
        EXPECT_EQ(settings.Keys(), std::vector<std::string>{"best"});
        settings.DeleteAll();
        ASSERT_TRUE(settings.Save());
    }
    EXPECT_EQ(FileSettings(file_).Count(), 0u);
    // Saving an empty store writes an empty object; it does not delete the file.
    EXPECT_EQ(ReadText(file_), "{}\n");
}

TEST_F(FileSettingsTest, AbsentFileLoadsEmptyQuietlyAndSaveMakesItsFolder) {
    // Two folder levels are missing, so the save has to create the whole chain and not just the
    // last one.
    const fs::path nested = folder_ / "new" / "deeper" / "settings.json";
    LogCapture log;
    FileSettings settings(nested);
    EXPECT_EQ(settings.Count(), 0u);
    EXPECT_FALSE(fs::exists(nested.parent_path()));  // Loading alone writes nothing.

    settings.SetInt("coins", 5);
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(FileSettings(nested).GetInt("coins"), 5);
    EXPECT_EQ(FilesIn(nested.parent_path()), std::vector<std::string>{"settings.json"});
    EXPECT_TRUE(log.Entries().empty());
}

// One kind of unusable content, with text that the logged error has to contain. The name also
// becomes the test's name suffix, so it must be unique and made of letters, digits or underscores.
struct DamagedCase {
    const char* name;
    // A std::string because content may hold a NUL. "NulByte" passes its length explicitly: 13
    // characters of JSON, the NUL and "junk" make 18 bytes, which puts the NUL at column 14 as its
    // message says.
    std::string content;
    const char* problem;  // what the error must say was wrong
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// DamagedCase. Without it, a failure would print the raw bytes of the struct.
void PrintTo(const DamagedCase& damaged, std::ostream* out) {
    *out << damaged.name;
}

// Builds valid JSON that is only too deep: Nested(2) gives {"a": {"a": 1}}. The depth alone must
// therefore cause the rejection.
std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "{\"a\": ";
    text += "1";
    for (int i = 0; i < depth; ++i) text += "}";
    return text;
}

class DamagedFileTest : public FileSettingsTest,
                        public ::testing::WithParamInterface<DamagedCase> {};

// Follows one bad file through its whole life: loading moves it aside and logs, the next save
// creates a fresh file, and a reload is quiet while the moved copy keeps its bytes.
TEST_P(DamagedFileTest, IsMovedAsideReportedAndReplacedByAFreshFile) {
    const DamagedCase& damaged = GetParam();
    WriteText(file_, damaged.content);
    const fs::path aside = WithSuffix(file_, ".damaged-1");

    LogCapture log;
    FileSettings settings(file_);
    EXPECT_EQ(settings.Count(), 0u);
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_EQ(ReadText(aside), damaged.content);
    // Exactly one entry, so the three checks below all look at the same message: it must name the
    // file, the copy and the problem.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, Quoted(file_)));
    EXPECT_TRUE(log.Contains(LogLevel::Error, Quoted(aside)));
    EXPECT_TRUE(log.Contains(LogLevel::Error, damaged.problem)) << log.Entries()[0].text;

    settings.SetInt("coins", 5);
    ASSERT_TRUE(settings.Save());
    // Drops the expected error so that the reload can be checked for silence.
    log.Clear();
    EXPECT_EQ(FileSettings(file_).GetInt("coins"), 5);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(ReadText(aside), damaged.content);
    EXPECT_EQ(FilesIn(folder_),
              (std::vector<std::string>{"settings.json", "settings.json.damaged-1"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFileTest,
    ::testing::Values(
        DamagedCase{"Garbage", "coins = 12\n\x01\xfe\xff", "cannot be read as JSON"},
        DamagedCase{"Truncated", "{\n  \"coins\": 12,\n  \"name\": \"Zo", "cannot be read as JSON"},
        DamagedCase{"Empty", "", "cannot be read as JSON"},
        DamagedCase{"BadUtf8", "{\"name\": \"Zo\xeb\"}", "cannot be read as JSON"},
        // The parser would stop at the NUL and take the text before it as the whole file.
        DamagedCase{
            "NulByte", std::string("{\"coins\": 12}\0junk", 18),
            "cannot be read as JSON: parse error at line 1, column 14: unexpected NUL byte"},
        DamagedCase{"ArrayAtTopLevel", "[1, 2, 3]", "top level is an array"},
        DamagedCase{"NestedObjectValue", "{\"coins\": 3, \"player\": {\"name\": \"x\"}}",
                    "\"player\" is an object"},
        DamagedCase{"BooleanValue", "{\"sound\": true}", "\"sound\" is a boolean"},
        DamagedCase{"NullValue", "{\"sound\": null}", "\"sound\" is null"},
        DamagedCase{"IntTooLarge", "{\"coins\": 2147483648}", "\"coins\" is out of the int range"},
        DamagedCase{"IntTooSmall", "{\"coins\": -2147483649}", "\"coins\" is out of the int range"},
        DamagedCase{"FloatTooLarge", "{\"speed\": 1e39}", "number overflow"},
        DamagedCase{"HundredDeep", Nested(100), "nested deeper than 64 levels"},
        // Deep enough to overflow the stack of anything that recursed per level.
        DamagedCase{"HostileDepth", std::string(200000, '['), "nested deeper than 64 levels"}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// The second load finds ".damaged-1" taken and must move on to ".damaged-2"; reusing the name
// would destroy the first copy.
TEST_F(FileSettingsTest, EachDamagedLoadKeepsItsOwnCopy) {
    LogCapture log;
    WriteText(file_, "first damage");
    FileSettings first(file_);
    WriteText(file_, "[\"second damage\"]");
    FileSettings second(file_);

    EXPECT_EQ(ReadText(WithSuffix(file_, ".damaged-1")), "first damage");
    EXPECT_EQ(ReadText(WithSuffix(file_, ".damaged-2")), "[\"second damage\"]");
    // The closing quote is part of the search, so only a path that ends in this suffix matches;
    // ".damaged-10" would not.
    EXPECT_EQ(log.Count(".damaged-1\""), 1);
    EXPECT_EQ(log.Count(".damaged-2\""), 1);
}

// A folder, pipe or device at the path is someone else's: the store neither moves it aside
// nor saves over it, whether it is there at the start or turns up later.
TEST_F(FileSettingsTest, SomethingOtherThanAFileIsLeftAloneAndNeverSavedOver) {
    struct Case {
        const char* what;
        // Wording the store must use for this thing. It is matched after "is " in the load error
        // and after "it is " in the save error.
        const char* kind;
        // Makes the thing at the path; false when this machine does not allow it.
        bool (*make)(const fs::path& file, const fs::path& folder);
    };
    const Case cases[] = {
        {"folder", "a folder",
         [](const fs::path& file, const fs::path&) { return fs::create_directory(file); }},
        // Opening a pipe for reading would wait for a writer that never comes.
        {"pipe", "a pipe",
         [](const fs::path& file, const fs::path&) { return ::mkfifo(file.c_str(), 0600) == 0; }},
        {"link to a folder", "a folder",
         [](const fs::path& file, const fs::path& folder) {
             // The link needs a real folder behind it, because the store is expected to report
             // what the link leads to.
             fs::create_directory(folder / "elsewhere");
             fs::create_symlink(folder / "elsewhere", file);
             return true;
         }},
        // A node for the null device, in the case's own folder; only where nodes may be made.
        {"device", "a device",
         [](const fs::path& file, const fs::path&) {
             return ::mknod(file.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first round makes the thing before the store loads. The second loads with nothing
        // there and makes it afterwards, so the save itself has to notice it.
        for (const bool thereAtTheStart : {true, false}) {
            SCOPED_TRACE(thereAtTheStart ? "there at the start" : "there after loading");
            fs::remove_all(folder_);
            fs::create_directories(folder_);
            LogCapture log;
            // Optional so that the store can be built either before or after the thing is made.
            std::optional<FileSettings> settings;
            if (!thereAtTheStart) settings.emplace(file_);
            if (!c.make(file_, folder_)) {
                std::cout << "[ SKIPPED  ] " << c.what << ": cannot be made here\n";
                // Leaves only the inner loop: what cannot be made for one timing cannot be made
                // for the other, and the next case still runs.
                break;
            }
            if (thereAtTheStart) {
                settings.emplace(file_);
                EXPECT_EQ(settings->GetLoadStatus(), FileSettings::LoadStatus::Unreadable);
                EXPECT_TRUE(log.Contains(LogLevel::Error,
                                         std::string("is ") + c.kind + ", not a settings file"));
                EXPECT_TRUE(log.Contains(LogLevel::Error, "in memory"));
            }
            // Taken after loading and after the thing is made, so any difference later comes from
            // the save.
            const std::vector<std::string> before = FilesIn(folder_);
            // symlink_status does not follow links, so a link replaced by a regular file or by its
            // target would show up as a changed type.
            const fs::file_type type = fs::symlink_status(file_).type();

            settings->SetInt("coins", 1);
            EXPECT_FALSE(settings->Save());
            EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("Could not save settings to ") +
                                                          Quoted(file_) + ": it is " + c.kind));
            EXPECT_FALSE(log.Contains("damaged"));
            EXPECT_EQ(FilesIn(folder_), before) << "nothing moved aside, no file left beside it";
            EXPECT_EQ(fs::symlink_status(file_).type(), type);
        }
    }
}

TEST_F(FileSettingsTest, SaveFailsWhenItsFolderCannotBeMade) {
    // A regular file stands where the parent folder should be, so creating that folder fails even
    // for root.
    const fs::path blocker = folder_ / "blocker";
    WriteText(blocker, "not a folder");
    const fs::path file = blocker / "settings.json";

    LogCapture log;
    FileSettings settings(file);
    settings.SetInt("coins", 5);
    EXPECT_FALSE(settings.Save());
    EXPECT_EQ(settings.LastSaveStatus(), FileSettings::SaveStatus::Failed);
    EXPECT_TRUE(log.Contains(LogLevel::Error, Quoted(file)));
    EXPECT_EQ(ReadText(blocker), "not a folder");
    EXPECT_EQ(FilesIn(folder_), std::vector<std::string>{"blocker"});
}

// Lowers the largest file this process may write, the way a full disk would stop a save
// part-way. Holds even for root, unlike permissions.
class ScopedFileSizeLimit {
public:
    // Applies to the whole process, so keep the scope down to the save under test.
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // Past the limit writes fail with EFBIG instead of the process being killed.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. Keeping the old hard limit lets the destructor raise the
        // soft one again without privileges.
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back before the signal handler. In the other order, a write in between could
    // meet the low limit with SIGXFSZ at its default action, which ends the process.
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    // A copy would restore the limit and handler a second time, possibly in the middle of another
    // scope.
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = SIG_DFL;
};

TEST_F(FileSettingsTest, FailedWriteLeavesTheEarlierFileIntact) {
    FileSettings settings(file_);
    settings.SetInt("coins", 1);
    ASSERT_TRUE(settings.Save());
    const std::string earlier = ReadText(file_);

    // Makes the new text longer than 100 bytes, well past the 16-byte limit below, so the save
    // cannot finish.
    settings.SetString("name", std::string(100, 'x'));
    LogCapture log;
    {
        ScopedFileSizeLimit limit(16);
        EXPECT_FALSE(settings.Save());
        EXPECT_EQ(settings.LastSaveStatus(), FileSettings::SaveStatus::Failed);
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, Quoted(file_)));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot write"));
    // Holds only if the save does not truncate the real file before the new content is completely
    // written.
    EXPECT_EQ(ReadText(file_), earlier);
    EXPECT_EQ(FilesIn(folder_), std::vector<std::string>{"settings.json"});

    // The values are still held, so the next save once there is room writes them.
    ASSERT_TRUE(settings.Save());
    EXPECT_EQ(settings.LastSaveStatus(), FileSettings::SaveStatus::Saved);
    EXPECT_EQ(FileSettings(file_).GetString("name"), std::string(100, 'x'));
}

// Each row pairs the state of the file at load with the outcome of the first save: a save is
// refused only where the damaged original is still in place.
TEST_F(FileSettingsTest, StatusesTellHowTheFileWasFoundAndHowTheLastSaveWent) {
    using Load = FileSettings::LoadStatus;
    using Save = FileSettings::SaveStatus;
    // A file name so long that "<name>.damaged-1" is not a valid name: a damaged file of that
    // name cannot be moved aside, even by a user who may write anywhere.
    const std::string unmovable(250, 's');
    struct Case {
        const char* what;
        const char* content;  // null: no file
        // The long name has 250 characters and ".damaged-1" adds 10, making 260, over the 255
        // bytes that common Linux file systems allow for one name.
        std::string fileName;
        Load load;
        Save save;
    };
    const Case cases[] = {
        {"first run", nullptr, "settings.json", Load::Absent, Save::Saved},
        {"good file", "{\"coins\": 3}", "settings.json", Load::Loaded, Save::Saved},
        {"damaged file", "{\"coins\": ", "settings.json", Load::MovedAside, Save::Saved},
        {"damaged, cannot be moved aside", "{\"coins\": ", unmovable, Load::KeptDamaged,
         Save::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const fs::path file = folder_ / c.fileName;
        if (c.content) WriteText(file, c.content);

        LogCapture log;
        FileSettings settings(file);
        EXPECT_EQ(settings.GetLoadStatus(), c.load);
        // Moving a damaged file aside does not count as a save, so the status starts out the same
        // in all four cases.
        EXPECT_EQ(settings.LastSaveStatus(), Save::NotSaved);
        settings.SetInt("coins", 9);
        EXPECT_EQ(settings.Save(), c.save == Save::Saved);
        EXPECT_EQ(settings.LastSaveStatus(), c.save);
        // Refusing the save is what preserves the only copy of the damaged data, so its bytes must
        // be unchanged.
        if (c.load == Load::KeptDamaged) {
            EXPECT_EQ(ReadText(file), c.content);
        }
    }
}

// Changes the working folder for one scope.
class ScopedWorkingFolder {
public:
    // The old folder is recorded in the initialiser, before the body changes it. If the change
    // throws, no destructor runs and the process is still where it was.
    explicit ScopedWorkingFolder(const fs::path& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~ScopedWorkingFolder() { fs::current_path(previous_); }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    fs::path previous_;
};

TEST_F(FileSettingsTest, LoadingRemovesTheStoresLeftoverTemporaryFilesAndNothingElse) {
    // Only names a save of "settings.json" makes; everything else in the folder stays.
    const std::vector<std::string> leftovers = {"settings.json.tmp-a1B2c3",
                                                "settings.json.tmp-ZZZZZZ"};
    // Compared directly with the sorted result of FilesIn, so keep it in byte order; for example
    // "ab_d12" comes before "abc" because '_' sorts before 'c'.
    const std::vector<std::string> kept = {
        "my-settings.json.tmp-Ab12Cd",  // a store whose name only ends like ours
        "other.json.tmp-Ab12Cd",        // another store's leftover
        "settings.json",
        "settings.json.damaged-1",
        "settings.json.tmp-ab_d12",   // not letters and digits only
        "settings.json.tmp-abc",      // too short for a temporary file of ours
        "settings.json.tmp-abcdefg",  // too long
        "settings.json.tmp-dir123",   // a folder
        "settings.json.tmp-link12",   // a link (its target is kept too)
        "target",
    };
    // The store names its file by full path, or relative to the working folder.
    for (const bool relative : {false, true}) {
        SCOPED_TRACE(relative ? "relative path" : "full path");
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        WriteText(file_, "{\"coins\": 7}\n");
        WriteText(folder_ / "settings.json.damaged-1", "{\"coins\": ");
        // The leftovers hold 9 and the real file 7, so reading 7 later shows that no leftover was
        // taken for the settings.
        for (const std::string& name : leftovers) WriteText(folder_ / name, "{\"coins\": 9");
        for (const char* name :
             {"my-settings.json.tmp-Ab12Cd", "other.json.tmp-Ab12Cd", "settings.json.tmp-abc",
              "settings.json.tmp-abcdefg", "settings.json.tmp-ab_d12", "target"}) {
            WriteText(folder_ / name, "keep me");
        }
        fs::create_directory(folder_ / "settings.json.tmp-dir123");
        // A file inside shows that the folder was neither emptied nor replaced.
        WriteText(folder_ / "settings.json.tmp-dir123" / "inside", "keep me");
        fs::create_symlink(folder_ / "target", folder_ / "settings.json.tmp-link12");

        LogCapture log;
        // The working folder is changed only while the constructor loads and cleans up; the checks
        // then run from the original folder.
        std::optional<ScopedWorkingFolder> inFolder;
        if (relative) inFolder.emplace(folder_);
        const FileSettings settings(relative ? fs::path("settings.json") : file_);
        inFolder.reset();

        EXPECT_EQ(settings.GetInt("coins"), 7);
        EXPECT_EQ(FilesIn(folder_), kept);
        EXPECT_EQ(ReadText(folder_ / "target"), "keep me");
        EXPECT_EQ(ReadText(folder_ / "settings.json.tmp-dir123" / "inside"), "keep me");
        // Clearing leftovers is routine and must not be logged.
        EXPECT_TRUE(log.Entries().empty());
    }
}

// Kills a process in the middle of saving, again and again, as a player closing the game at
// the wrong moment would; returns how many temporary files were left behind.
int KillWhileSaving(FileSettings& settings, int kills) {
    int saves = 0;
    for (int kill = 0; kill < kills; ++kill) {
        int ready[2];
        if (::pipe(ready) != 0) return -1;
        const pid_t child = ::fork();
        // The child works on its own copy of the store and of `saves`, so the parent's values stay
        // as they were and each child counts from 1 again. It leaves only through _exit, which
        // skips the exit handlers and buffered output inherited from the test program.
        if (child == 0) {
            ::close(ready[0]);
            for (bool first = true;; first = false) {
                settings.SetInt("saves", ++saves);
                if (!settings.Save()) ::_exit(1);
                // Reports the first save only. The parent closes its read end after one byte, so
                // another write would raise SIGPIPE and end the child before the kill.
                if (first && ::write(ready[1], "r", 1) != 1) ::_exit(1);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        // Blocks until the child has saved once. The parent has already closed its own write end,
        // so if the child exits early this reads 0 bytes instead of waiting forever.
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        // Each kill lands at another point of a save.
        ::usleep(static_cast<useconds_t>(kill % 10) * 1000);
        ::kill(child, SIGKILL);
        // Waiting reaps the child and makes sure it has stopped touching the folder before the
        // next round or the final count.
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!started) return -1;
    }
    int left = 0;
    for (const auto& entry : fs::directory_iterator(settings.Path().parent_path())) {
        // rfind with position 0 matches only at the start of the name; the comparison adds 1 for a
        // match and 0 otherwise.
        left += entry.path().filename().string().rfind("settings.json.tmp-", 0) == 0;
    }
    return left;
}

TEST_F(FileSettingsTest, SavesKilledPartWayLoseNothingAndTheirLeftoversGoAtTheNextLoad) {
    const std::string name(64 * 1024, 'n');  // a bigger file, so more kills land mid-write
    {
        FileSettings settings(file_);
        // Saved before the first fork, so each child inherits the name and each complete version
        // of the file contains it.
        settings.SetString("name", name);
        ASSERT_TRUE(settings.Save());
        // The delay repeats every 10 kills, so 40 kills try each delay four times.
        const int left = KillWhileSaving(settings, 40);
        ASSERT_GE(left, 0) << "could not run the saving process";
        // How many kills land inside a save depends on timing, so the number is recorded and not
        // checked. Zero is a valid result.
        RecordProperty("temporary_files_left", left);
    }
    LogCapture log;
    const FileSettings loaded(file_);
    EXPECT_EQ(FilesIn(folder_), std::vector<std::string>{"settings.json"});
    // The full name must come back, which a file cut off by a kill could not give.
    EXPECT_EQ(loaded.GetString("name"), name);
    EXPECT_GE(loaded.GetInt("saves"), 1) << "each child finished a save before it was killed";
    EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(FileSettingsTest, SaveThatLoadingWouldRefuseIsNotWrittenAndTheOldValuesStay) {
    FileSettings settings(file_);
    settings.SetString("version", "1.0");
    settings.SetString("map", "2");
    ASSERT_TRUE(settings.Save());
    const std::string saved = ReadText(file_);

    LogCapture log;
    // The value alone is one byte over the limit, before the key, the quotes or the other entry
    // are counted.
    settings.SetString("version", std::string(FileSettings::kMaxFileBytes + 1, 'v'));
    EXPECT_FALSE(settings.Save());
    EXPECT_EQ(settings.LastSaveStatus(), FileSettings::SaveStatus::TooLarge);
    // The number is spelled out here, so this text has to change together with the limit that the
    // message reports. The refusal is a warning, unlike the failed writes above, which are errors.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "more than the 16777216"));
    EXPECT_EQ(settings.GetString("version"), "1.0") << "memory goes back to what the file holds";
    EXPECT_EQ(ReadText(file_), saved);
    EXPECT_EQ(FilesIn(folder_), std::vector<std::string>{"settings.json"});

    // Works only because the oversized value was dropped from memory; had it stayed, this save
    // would be refused as well.
    settings.SetString("map", "1");
    ASSERT_TRUE(settings.Save());
    const FileSettings loaded(file_);
    EXPECT_EQ(loaded.GetLoadStatus(), FileSettings::LoadStatus::Loaded);
    EXPECT_EQ(loaded.GetString("version"), "1.0");
    EXPECT_EQ(loaded.GetString("map"), "1");
}

TEST_F(FileSettingsTest, FileThatCannotBeOpenedIsLeftAloneAndNeverSavedOver) {
    struct Case {
        const char* what;
        // Returns false when the case proves nothing for the current user, and the loop then skips
        // it.
        bool (*make)(const fs::path& file, const fs::path& folder);
    };
    const Case cases[] = {
        {"loop of links",
         [](const fs::path& file, const fs::path& folder) {
             // Each link points at the other, so opening either one fails without reaching a file.
             fs::create_symlink(folder / "other.json", file);
             fs::create_symlink(file, folder / "other.json");
             return true;
         }},
        // Permissions do not stop the superuser, so this case only runs for other users.
        {"no read permission",
         [](const fs::path& file, const fs::path&) {
             WriteText(file, "{\"map\": \"2\"}\n");
             fs::permissions(file, fs::perms::none);
             return ::geteuid() != 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        if (!c.make(file_, folder_)) continue;
        const std::vector<std::string> before = FilesIn(folder_);

        LogCapture log;
        FileSettings settings(file_);
        EXPECT_EQ(settings.GetLoadStatus(), FileSettings::LoadStatus::Unreadable);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "could not be read"));
        EXPECT_TRUE(log.Contains(LogLevel::Error, "in memory"));
        // Content that could not be read is not known to be bad, so it must not be reported or
        // moved aside as damaged.
        EXPECT_FALSE(log.Contains("damaged"));

        // The session goes on in memory; every save is refused, and said so once.
        settings.SetString("map", "1");
        EXPECT_EQ(settings.GetString("map"), "1");
        // Four refusals but a single message: repeating the save must not flood the log.
        for (int save = 0; save < 4; ++save) EXPECT_FALSE(settings.Save());
        EXPECT_EQ(settings.LastSaveStatus(), FileSettings::SaveStatus::Refused);
        EXPECT_EQ(log.Count("Could not save settings"), 1);
        EXPECT_EQ(FilesIn(folder_), before);
        // The overload taking an error code reports failure there instead of throwing, so the loop
        // of links does not end the test.
        std::error_code ignored;  // a loop of links has no file to give permissions back to
        fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write, ignored);
    }
}

TEST_F(FileSettingsTest, SavingKeepsPermissionsAndWritesThroughLinks) {
    const fs::path real = folder_ / "real" / "store.json";
    fs::create_directories(real.parent_path());
    struct Case {
        const char* what;
        // A relative target is resolved from the folder that holds the link, so "real/store.json"
        // leads to the same file as the absolute path.
        fs::path linkTarget;  // empty: no link, the file itself
        bool targetExists;
    };
    const Case cases[] = {
        {"plain file", {}, true},
        {"absolute link", real, true},
        {"relative link", fs::path("real") / "store.json", true},
        {"link to a file not there yet", real, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing a link leaves its target in place, so both are removed to give each case a
        // clean start.
        fs::remove(file_);
        fs::remove(real);
        // Where the bytes must end up: the target when there is a link, otherwise the settings
        // path itself.
        const fs::path written = c.linkTarget.empty() ? file_ : real;
        if (!c.linkTarget.empty()) fs::create_symlink(c.linkTarget, file_);
        if (c.targetExists) {
            WriteText(written, "{\"coins\": 1}\n");
            // Sets mode 0644, which differs from the 0600 expected of a new file. A save that
            // swaps in a new file without carrying the mode over would be caught.
            fs::permissions(written, fs::perms::owner_read | fs::perms::owner_write |
                                         fs::perms::group_read | fs::perms::others_read);
        }

        LogCapture log;
        FileSettings settings(file_);
        EXPECT_EQ(settings.GetInt("coins"), c.targetExists ? 1 : 0);
        settings.SetInt("coins", 2);
        ASSERT_TRUE(settings.Save());
        EXPECT_TRUE(log.Entries().empty());

        // Renaming a finished file onto the link's own path would replace the link, and this check
        // would fail.
        EXPECT_EQ(fs::is_symlink(file_), !c.linkTarget.empty());
        EXPECT_EQ(FileSettings(file_).GetInt("coins"), 2);
        EXPECT_EQ(ReadText(written), "{\n  \"coins\": 2\n}\n");
        const fs::perms expected = c.targetExists
                                       ? fs::perms::owner_read | fs::perms::owner_write |
                                             fs::perms::group_read | fs::perms::others_read
                                       : fs::perms::owner_read | fs::perms::owner_write;
        EXPECT_EQ(fs::status(written).permissions(), expected);
        // A temporary file left beside the target would show here. For the plain file this folder
        // must stay empty.
        EXPECT_EQ(FilesIn(real.parent_path()), written == real
                                                   ? std::vector<std::string>{"store.json"}
                                                   : std::vector<std::string>{});
    }
}

TEST_F(FileSettingsTest, SaveFailureThatRepeatsIsLoggedOnceUntilASaveWorks) {
    FileSettings settings(file_);
    settings.SetInt("coins", 1);
    ASSERT_TRUE(settings.Save());
    LogCapture log;
    {
        ScopedFileSizeLimit limit(16);
        // Four failing saves, with coins from 2 to 5: changing the values in between does not make
        // the failure count as new.
        for (int coins = 2; coins < 6; ++coins) {
            settings.SetInt("coins", coins);
            settings.SetString("name", std::string(100, 'x'));
            EXPECT_FALSE(settings.Save());
        }
    }
    EXPECT_EQ(log.Count("Could not save settings"), 1);
    // A save that succeeds re-arms the message, so the next failure is logged again.
    ASSERT_TRUE(settings.Save());
    {
        ScopedFileSizeLimit limit(16);
        // Nothing has changed since the good save, yet the store still writes, and the
        // 100-character name takes it past the limit again.
        EXPECT_FALSE(settings.Save());
    }
    EXPECT_EQ(log.Count("Could not save settings"), 2) << "a new failure after a good save";
}

}  // namespace
}  // namespace engine
