/*
 * Exercises a settings store in memory and the choice of its default file path. The store tests
 * each build a fresh MemorySettings, set values under a few keys and read them back through the
 * typed getters, so no test sees another's keys. The refusal and UTF-8 tests also open a
 * LogCapture after the store is set up, which limits what they examine to messages from the calls
 * under test. The path test works on process-wide environment variables instead, and relies on a
 * scoped guard to put them back after each case.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/settings.h"

namespace engine {
namespace {

TEST(SettingsStore, AbsentKeysGiveTheFallback) {
    MemorySettings settings;
    EXPECT_FALSE(settings.HasKey("coins"));
    EXPECT_EQ(settings.GetString("name"), "");
    EXPECT_EQ(settings.GetString("name", "Runner"), "Runner");
    EXPECT_EQ(settings.GetInt("coins"), 0);
    EXPECT_EQ(settings.GetInt("coins", 7), 7);
    EXPECT_EQ(settings.GetFloat("volume"), 0.f);
    EXPECT_EQ(settings.GetFloat("volume", 0.8f), 0.8f);
}

// Conversion runs one way only: an int 3 reads as 3.0f, but 2.5f is not cut down to an int. The
// fallbacks (-1, "none") differ from the stored values, so a fallback can be told apart from a
// real read.
TEST(SettingsStore, ReadingAnotherTypeGivesTheFallbackButIntsReadAsFloats) {
    MemorySettings settings;
    settings.SetInt("coins", 3);
    settings.SetFloat("volume", 2.5f);
    settings.SetString("best", "7");

    EXPECT_EQ(settings.GetString("coins", "none"), "none");
    EXPECT_EQ(settings.GetString("volume", "none"), "none");
    EXPECT_EQ(settings.GetInt("volume", -1), -1);
    EXPECT_EQ(settings.GetInt("best", -1), -1);  // A string of digits is still a string.
    EXPECT_EQ(settings.GetFloat("best", -1.f), -1.f);
    EXPECT_EQ(settings.GetFloat("coins", -1.f), 3.f);
}

// A key holds one value whatever its type, so three sets of "best" still count as one entry and
// the earlier typed value is gone.
TEST(SettingsStore, SettingAKeyReplacesItsType) {
    MemorySettings settings;
    settings.SetInt("best", 5);
    settings.SetString("best", "five");
    EXPECT_EQ(settings.GetInt("best", -1), -1);
    EXPECT_EQ(settings.GetString("best"), "five");

    settings.SetFloat("best", 5.5f);
    EXPECT_EQ(settings.GetString("best", "none"), "none");
    EXPECT_EQ(settings.GetFloat("best"), 5.5f);
    EXPECT_EQ(settings.Count(), 1u);
}

TEST(SettingsStore, KeysDifferingOnlyInCaseAreDistinct) {
    MemorySettings settings;
    settings.SetInt("Level", 1);
    settings.SetInt("level", 2);
    EXPECT_EQ(settings.GetInt("Level"), 1);
    EXPECT_EQ(settings.GetInt("level"), 2);
    EXPECT_FALSE(settings.HasKey("LEVEL"));

    settings.DeleteKey("level");
    EXPECT_TRUE(settings.HasKey("Level"));
    EXPECT_EQ(settings.Keys(), std::vector<std::string>{"Level"});
}

TEST(SettingsStore, DeleteKeyAndDeleteAll) {
    MemorySettings settings;
    settings.SetInt("coins", 1);
    settings.SetString("name", "Runner");
    settings.SetFloat("volume", 0.5f);

    settings.DeleteKey("name");
    settings.DeleteKey("never-set");  // Deleting an absent key is harmless.
    EXPECT_FALSE(settings.HasKey("name"));
    EXPECT_EQ(settings.GetString("name", "gone"), "gone");
    // The comparison depends on order. Here insertion order and alphabetical order agree, so
    // either would pass.
    EXPECT_EQ(settings.Keys(), (std::vector<std::string>{"coins", "volume"}));

    settings.DeleteAll();
    EXPECT_EQ(settings.Count(), 0u);
    EXPECT_TRUE(settings.Keys().empty());
    EXPECT_FALSE(settings.HasKey("coins"));
    EXPECT_EQ(settings.GetInt("coins", 9), 9);
}

TEST(SettingsStore, RefusesValuesThatCouldNotBeSaved) {
    struct Case {
        const char* what;
        // Captureless lambdas convert to this plain pointer. They can name kNaN and kInfinity
        // without capturing them only because those are constexpr and read by value.
        void (*set)(SettingsStore&);
        const char* warning;
    };
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const char* const kNotUtf8 = "not valid UTF-8";
    // The byte strings each break a different UTF-8 rule: e2 82 is two bytes of a three-byte
    // sequence, c0 af spells '/' (0x2F) in two bytes instead of one, ed a0 80 would be U+D800, and
    // f4 90 80 80 would be U+110000, one past the last code point.
    const Case cases[] = {
        {"NaN", [](SettingsStore& s) { s.SetFloat("kept", kNaN); }, "not a finite number"},
        {"infinity", [](SettingsStore& s) { s.SetFloat("kept", -kInfinity); },
         "not a finite number"},
        {"stray byte", [](SettingsStore& s) { s.SetString("kept", "ab\xff"); }, kNotUtf8},
        {"cut-off sequence", [](SettingsStore& s) { s.SetString("kept", "\xe2\x82"); }, kNotUtf8},
        {"overlong slash", [](SettingsStore& s) { s.SetString("kept", "\xc0\xaf"); }, kNotUtf8},
        {"surrogate", [](SettingsStore& s) { s.SetString("kept", "\xed\xa0\x80"); }, kNotUtf8},
        {"past U+10FFFF", [](SettingsStore& s) { s.SetString("kept", "\xf4\x90\x80\x80"); },
         kNotUtf8},
        {"bad key", [](SettingsStore& s) { s.SetInt("\xff", 1); }, kNotUtf8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemorySettings settings;
        // The old value shows that a refused set neither overwrites nor erases what was there, and
        // that a bad key adds no entry.
        settings.SetInt("kept", 1);
        LogCapture log;
        c.set(settings);
        EXPECT_EQ(settings.Keys(), std::vector<std::string>{"kept"});
        EXPECT_EQ(settings.GetInt("kept"), 1);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning));
    }
}

TEST(SettingsStore, AcceptsEveryUtf8Length) {
    MemorySettings settings;
    LogCapture log;
    // One character each of one, two, three and four bytes. The text serves as key and value, so
    // both checks must accept it.
    const std::string text = "a\xc3\xa9\xe6\x97\xa5\xf0\x9f\x8f\x83";  // a, é, 日, 🏃
    settings.SetString(text, text);
    EXPECT_EQ(settings.GetString(text), text);
    EXPECT_TRUE(log.Entries().empty());
}

TEST(MemorySettings, CountsSaves) {
    MemorySettings settings;
    EXPECT_EQ(settings.SaveCount(), 0);
    settings.SetInt("coins", 1);
    EXPECT_TRUE(settings.Save());
    EXPECT_TRUE(settings.Save());
    EXPECT_EQ(settings.SaveCount(), 2);
    EXPECT_EQ(settings.GetInt("coins"), 1);
}

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    // The old value is copied into a string before Apply runs, because the pointer from getenv may
    // not survive a later setenv.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        Apply(value);
    }
    // An empty old_ unsets the variable again, so "was not set" is restored as such and not as an
    // empty string.
    ~ScopedEnv() { Apply(old_); }
    // A copy would restore the variable a second time, at the wrong moment.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // nullopt removes the variable, while "" sets it to an empty value; the path cases need both.
    void Apply(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

    // Only the pointer is kept, so the name must outlive the guard; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DefaultSettingsPath, PrefersXdgDataHomeThenHomeThenTheWorkingFolder) {
    struct Case {
        std::optional<std::string> dataHome;
        std::optional<std::string> home;
        std::string expected;
    };
    const Case cases[] = {
        {"/data", "/home/runner", "/data/parkour/settings.json"},
        {std::nullopt, "/home/runner", "/home/runner/.local/share/parkour/settings.json"},
        {"", "/home/runner", "/home/runner/.local/share/parkour/settings.json"},
        // Relative values of XDG_DATA_HOME are meant to be ignored.
        {"relative/data", "/home/runner", "/home/runner/.local/share/parkour/settings.json"},
        {std::nullopt, std::nullopt, "./parkour-settings.json"},
        {std::nullopt, "", "./parkour-settings.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Both guards live inside the loop body, so the environment is back to its old state
        // before the next case starts.
        ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(DefaultSettingsPath("parkour").string(), c.expected);
    }
}

}  // namespace
}  // namespace engine
