#pragma once
/// Stored settings: the small persistent key-value store the game keeps between runs.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

/// One stored value; the alternative held is the type it was last set with.
using SettingValue = std::variant<int, float, std::string>;

/// String, int and float values by case-sensitive key; not thread-safe (one store, one thread).
class SettingsStore {
public:
    /// Every stored value by key, in byte order of the keys.
    using ValueMap = std::map<std::string, SettingValue, std::less<>>;

    /// Starts with no keys.
    SettingsStore() = default;
    /// Stores are owned and used through this base.
    virtual ~SettingsStore() = default;
    /// Not copyable: two copies of one file's store would save over each other.
    SettingsStore(const SettingsStore&) = delete;
    /// Not copy-assignable, for the same reason.
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// The string under `key`, or `fallback` when the key is absent or holds an int or float.
    std::string GetString(std::string_view key, std::string_view fallback = "") const;
    /// The int under `key`, or `fallback` when the key is absent or holds a float or string.
    int GetInt(std::string_view key, int fallback = 0) const;
    /// The float under `key` (an int is converted), or `fallback` when absent or a string.
    float GetFloat(std::string_view key, float fallback = 0.f) const;

    /// Stores a string over any value; key and value must be UTF-8, else it warns and does nothing.
    void SetString(std::string_view key, std::string_view value);
    /// Stores an int over any value; the key must be UTF-8, else it warns and does nothing.
    void SetInt(std::string_view key, int value);
    /// Stores a float over any value; NaN, infinities and non-UTF-8 keys warn and do nothing.
    void SetFloat(std::string_view key, float value);

    /// True when `key` holds a value of any type.
    bool HasKey(std::string_view key) const;
    /// Removes `key`; an absent key is not an error.
    void DeleteKey(std::string_view key);
    /// Removes every key.
    void DeleteAll();
    /// How many keys hold a value.
    std::size_t Count() const { return values_.size(); }
    /// Every key, in byte order (for tests and tools).
    std::vector<std::string> Keys() const;

    /// Writes the values out; returns false, with an error logged, when that failed.
    virtual bool Save() = 0;

protected:
    /// The values as they are now, for saving.
    const ValueMap& Values() const { return values_; }
    /// Replaces every value at once, for loading.
    void ReplaceValues(ValueMap values) { values_ = std::move(values); }

private:
    bool CheckKey(std::string_view key) const;
    template <typename Number>
    void StoreNumber(std::string_view key, Number value);

    ValueMap values_;
};

/// A store that lives only in memory, for tests: Save() always succeeds and is counted.
class MemorySettings : public SettingsStore {
public:
    /// Counts the call and returns true.
    bool Save() override;
    /// How many times Save() has been called.
    int SaveCount() const { return saveCount_; }

private:
    int saveCount_ = 0;
};

/// A store kept in one JSON file; a damaged file is moved aside as "<name>.damaged-<n>".
/// A file that cannot be opened or read is left alone and the session runs on a copy in memory.
class FileSettings : public SettingsStore {
public:
    /// Largest settings file that is read (bytes); a bigger one is treated as damaged, so a
    /// save that would write more is refused.
    static constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;
    /// Deepest JSON nesting accepted while reading (levels); deeper is treated as damaged.
    static constexpr int kMaxDepth = 64;

    /// How the file was found when the store was made.
    enum class LoadStatus {
        Loaded,       ///< read whole
        Absent,       ///< no file yet (a first run): the store starts empty
        MovedAside,   ///< damaged, moved aside as "<name>.damaged-<n>": the store starts empty
        KeptDamaged,  ///< damaged and could not be moved aside: empty, and saves are refused
        Unreadable,   ///< could not be opened or read, or not a regular file (a folder, pipe,
                      ///< device): left alone, empty, and saves are refused
    };
    /// How the last `Save` went.
    enum class SaveStatus {
        NotSaved,    ///< no save yet
        Saved,       ///< the file holds the values and is flushed to the disk
        NotFlushed,  ///< the file holds the values, but a power cut may bring back the last one
        Failed,      ///< nothing was written; the file holds the last save that worked
        Refused,     ///< not tried: it would have destroyed the damaged or unreadable file
        TooLarge,    ///< not tried: the file would pass `kMaxFileBytes`; the values went back
                     ///< to the last ones loaded or saved
    };

    /// Loads `file` now: absent gives empty quietly; damaged is moved aside, logged, left empty.
    /// Temporary files that interrupted saves of `file` left beside it are removed first.
    explicit FileSettings(std::filesystem::path file);

    /// Writes the file atomically (temp, fsync, rename, folder fsync); a failure keeps the old one.
    /// The file keeps its permissions, and a symbolic link is saved through to its target.
    /// True only when `Saved`; `LastSaveStatus` tells the other outcomes apart. A failure that
    /// repeats the last one is not logged again.
    bool Save() override;
    /// The file this store loads from and saves to.
    const std::filesystem::path& Path() const { return path_; }
    /// How the file was found when the store was made.
    LoadStatus GetLoadStatus() const { return loadStatus_; }
    /// How the last `Save` went.
    SaveStatus LastSaveStatus() const { return lastSave_; }

private:
    void Load();
    void MoveDamagedFileAside(const std::string& problem);
    bool Refuse(SaveStatus status, const std::string& reason);
    void ReportSaveProblem(bool error, const std::string& text);

    std::filesystem::path path_;
    // The values as the file holds them, so a save that cannot be written can give them back.
    ValueMap stored_;
    // The last save problem logged; the same one again stays quiet until a save works.
    std::string lastReported_;
    // KeptDamaged also stops every save: it would destroy the damaged file.
    LoadStatus loadStatus_ = LoadStatus::Absent;
    SaveStatus lastSave_ = SaveStatus::NotSaved;
};

/// "$XDG_DATA_HOME/<app>/settings.json", else in "$HOME/.local/share", else
/// "./<app>-settings.json"; in the browser, "/persistent/<app>/settings.json" (see
/// `engine/browser_storage.h`).
std::filesystem::path DefaultSettingsPath(std::string_view appName);

}  // namespace engine
