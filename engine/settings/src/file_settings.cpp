#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/json_reader.h"
#include "engine/log.h"
#include "engine/settings.h"

#if defined(__EMSCRIPTEN__)
#include "engine/browser_storage.h"
#endif

namespace engine {
namespace {

namespace fs = std::filesystem;

// Floats are single precision in the file too, so a saved value comes back as the very same
// float and the file shows its shortest form ("0.1", not "0.10000000149011612").
using Json = nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t,
                                  std::uint64_t, float>;

std::string ErrorText(int error) {
    return std::generic_category().message(error);
}
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    quoted.append(text).append("\"");
    return quoted;
}
std::string Quoted(const fs::path& path) {
    return Quoted(path.string());
}

// A save writes "<file name>.tmp-" plus the six letters and digits mkstemp picks, then renames
// it over the file; one still there was left by a save that was interrupted before the rename.
constexpr std::string_view kTempMarker = ".tmp-";
constexpr std::string_view kTempUniquePart = "XXXXXX";

std::string TempFilePattern(const fs::path& file) {
    std::string pattern = file.string();
    pattern.append(kTempMarker).append(kTempUniquePart);
    return pattern;
}

bool IsTempFileName(std::string_view name, std::string_view fileName) {
    const std::size_t prefix = fileName.size() + kTempMarker.size();
    if (name.size() != prefix + kTempUniquePart.size()) return false;
    if (name.substr(0, fileName.size()) != fileName) return false;
    if (name.substr(fileName.size(), kTempMarker.size()) != kTempMarker) return false;
    const std::string_view unique = name.substr(prefix);
    return std::all_of(unique.begin(), unique.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// Removes the temporary files interrupted saves of `file` left behind. They never hold the
// only copy of anything: the file itself still has the last save that finished.
void RemoveStaleTempFiles(const fs::path& file) {
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const std::string fileName = file.filename().string();
    std::error_code error;
    fs::directory_iterator entry(folder, error);  // no folder yet: nothing to clean
    int failed = 0;
    std::string lastError;
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        const fs::path& path = entry->path();
        std::error_code typeError;
        // Saves only ever make regular files; a link or folder of that name is someone else's.
        if (!IsTempFileName(path.filename().string(), fileName) ||
            entry->symlink_status(typeError).type() != fs::file_type::regular) {
            continue;
        }
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            ++failed;
            lastError = ErrorText(errno);
        }
    }
    if (failed > 0) {
        Log::Warning("Could not remove " + std::to_string(failed) +
                     " temporary file(s) left next to " + Quoted(file) + " by interrupted saves (" +
                     lastError + ")");
    }
}

// Where a save really writes: a symbolic link at `file` is followed to the file it names, so
// saving replaces that file and leaves the link in place. A loop of links (or one too long)
// stays unresolved; opening it then fails and the store does not save over it.
fs::path FollowLinks(const fs::path& file) {
    constexpr int kMostLinks = 40;  // as many as the kernel follows
    fs::path path = file;
    for (int hop = 0; hop < kMostLinks; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
        const fs::path target = fs::read_symlink(path, error);
        if (error) return path;
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    return file;
}

// Unreadable: the file is there but could not be opened or read (permissions, an I/O error),
// which says nothing about its content. NotAFile: a folder, pipe, device or socket is at the
// path, which is someone else's and never ours to move or replace.
enum class ReadStatus { Absent, Read, Damaged, Unreadable, NotAFile };

// What kind of thing other than a regular file `mode` describes, for messages.
std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// The kind of what is at `path` (links followed) when it is there and not a regular file.
std::optional<std::string> NotARegularFile(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return std::nullopt;
    return KindOf(info.st_mode);
}

struct ReadResult {
    ReadStatus status = ReadStatus::Absent;
    std::string text;
    std::string error;
};

ReadResult ReadWholeFile(const fs::path& path) {
    ReadResult result;
    // Looked at before opening: opening a device can do things of its own.
    if (std::optional<std::string> kind = NotARegularFile(path)) {
        result.status = ReadStatus::NotAFile;
        result.error = std::move(*kind);
        return result;
    }
    // Non-blocking so that a pipe left at the path cannot hang the game at start-up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return result;
        result.status = ReadStatus::Unreadable;
        result.error = "cannot open it: " + ErrorText(errno);
        return result;
    }
    result.status = ReadStatus::Unreadable;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.error = "cannot inspect it: " + ErrorText(errno);
    } else if (!S_ISREG(info.st_mode)) {
        // Swapped in since the look above.
        result.status = ReadStatus::NotAFile;
        result.error = KindOf(info.st_mode);
    } else {
        char buffer[16 * 1024];
        while (true) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                result.error = "cannot read it: " + ErrorText(errno);
                break;
            }
            if (got == 0) {
                result.status = ReadStatus::Read;
                break;
            }
            if (result.text.size() + static_cast<std::size_t>(got) > FileSettings::kMaxFileBytes) {
                result.status = ReadStatus::Damaged;
                result.error =
                    "it is larger than " + std::to_string(FileSettings::kMaxFileBytes) + " bytes";
                break;
            }
            result.text.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return result;
}

std::string Describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::boolean:
            return "a boolean";
        default:
            return value.type_name();
    }
}

std::string BadValue(const std::string& key, std::string_view what) {
    return "the value of " + Quoted(key) + " " + std::string(what);
}

// Fills `values` from the file's text; returns what is wrong with it, or "" when it is fine.
// Any bad value condemns the whole file: loading half of it would hide the damage.
std::string ParseSettings(const std::string& text, SettingsStore::ValueMap& values) {
    const json::BasicParseResult<Json> parsed = json::Parse<Json>(text, FileSettings::kMaxDepth);
    if (parsed.failure == json::ParseFailure::TooDeep) {
        std::string problem = "it is nested deeper than ";
        problem.append(std::to_string(FileSettings::kMaxDepth)).append(" levels");
        return problem;
    }
    if (!parsed.value) {
        std::string problem = "it cannot be read as JSON: ";
        problem.append(parsed.Reason());
        return problem;
    }
    const Json& root = *parsed.value;
    if (!root.is_object()) {
        return "its top level is " + Describe(root) + ", not an object";
    }
    for (auto entry = root.begin(); entry != root.end(); ++entry) {
        const std::string& key = entry.key();
        const Json& value = entry.value();
        switch (value.type()) {
            case Json::value_t::string:
                values.emplace(key, value.get_ref<const std::string&>());
                break;
            case Json::value_t::number_integer: {
                const auto number = value.get<std::int64_t>();
                if (number < std::numeric_limits<int>::min() ||
                    number > std::numeric_limits<int>::max()) {
                    return BadValue(key, "is out of the int range");
                }
                values.emplace(key, static_cast<int>(number));
                break;
            }
            case Json::value_t::number_unsigned: {
                const auto number = value.get<std::uint64_t>();
                if (number > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
                    return BadValue(key, "is out of the int range");
                }
                values.emplace(key, static_cast<int>(number));
                break;
            }
            case Json::value_t::number_float:
                // The parser already refused numbers that overflow a float.
                values.emplace(key, value.get<float>());
                break;
            default:
                return BadValue(key, "is " + Describe(value) + ", not a string, integer or float");
        }
    }
    return {};
}

std::string Serialize(const SettingsStore::ValueMap& values) {
    Json root = Json::object();
    for (const auto& [key, value] : values) {
        std::visit([&root, &key = key](const auto& stored) { root[key] = stored; }, value);
    }
    // Sorted keys and a fixed indent keep the file stable from save to save and easy to diff.
    // Strings were checked to be UTF-8 when set; "replace" only guarantees dump cannot throw.
    return root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Writes all of `text` to `fd`, flushes it to the disk and closes `fd`; returns why that
// failed, or "".
std::string WriteSyncAndClose(int fd, const std::string& text) {
    std::string error;
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            error = "cannot write the temporary file: " + ErrorText(written < 0 ? errno : EIO);
            break;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (error.empty() && ::fsync(fd) != 0) {
        error = "cannot flush the temporary file: " + ErrorText(errno);
    }
    if (::close(fd) != 0 && error.empty()) {
        error = "cannot close the temporary file: " + ErrorText(errno);
    }
    return error;
}

// Makes the rename itself survive a power cut; returns why that failed, or "".
std::string SyncFolder(const fs::path& folder) {
    const std::string name = folder.empty() ? std::string(".") : folder.string();
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return "cannot open its folder to flush it: " + ErrorText(errno);
    const int result = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    // EINVAL: this file system cannot sync folders, so the rename is as durable as it gets.
    if (result != 0 && error != EINVAL) {
        return "flushing its folder failed: " + ErrorText(error);
    }
    return {};
}

// The permission bits of the file a save replaces, or none for a file not there yet.
std::optional<mode_t> ExistingPermissions(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return info.st_mode & 07777;
}

struct WriteResult {
    FileSettings::SaveStatus status = FileSettings::SaveStatus::Failed;
    std::string error;  // why it failed or is not flushed; empty when saved
};

WriteResult WriteFailed(std::string error) {
    return {FileSettings::SaveStatus::Failed, std::move(error)};
}

// In the browser the file lives in memory until the folder is copied to IndexedDB: after the
// rename, so what is copied is the old file or the new one, never the temporary.
void FileChanged() {
#if defined(__EMSCRIPTEN__)
    browser::PersistStorage();
#endif
}

// Why the file cannot be read yet though it may be there; empty when it can be read.
std::string NotReadYet(const fs::path& file) {
#if defined(__EMSCRIPTEN__)
    return browser::NotReadYet(file);
#else
    (void)file;
    return {};
#endif
}

// Replaces `file` (a regular file, links already followed) with `text` so that a crash at any
// moment leaves either the old or the new file, never a mix.
WriteResult WriteFileAtomically(const fs::path& file, const std::string& text) {
    if (std::optional<std::string> kind = NotARegularFile(file)) {
        return WriteFailed("it is " + *kind + ", not a settings file, and is left alone");
    }
    const fs::path folder = file.parent_path();
    if (!folder.empty()) {
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) {
            return WriteFailed("cannot create the folder " + Quoted(folder) + ": " +
                               error.message());
        }
    }
    // A unique name, so two saves can never write into one temporary file. mkstemp makes it
    // readable by the owner only, which suits a new file of the player's own settings; a file
    // already there keeps the permissions it was given.
    const std::optional<mode_t> permissions = ExistingPermissions(file);
    std::string temp = TempFilePattern(file);
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return WriteFailed("cannot create a temporary file next to it: " + ErrorText(errno));
    std::string error;
    if (permissions && ::fchmod(fd, *permissions) != 0) {
        error = "cannot give the temporary file the file's permissions: " + ErrorText(errno);
        ::close(fd);
    } else {
        error = WriteSyncAndClose(fd, text);
    }
    if (error.empty() && ::rename(temp.c_str(), file.c_str()) != 0) {
        error = "cannot replace it with the temporary file: " + ErrorText(errno);
    }
    if (!error.empty()) {
        ::unlink(temp.c_str());
        return WriteFailed(std::move(error));
    }
    FileChanged();
    std::string notFlushed = SyncFolder(folder);
    if (!notFlushed.empty()) return {FileSettings::SaveStatus::NotFlushed, std::move(notFlushed)};
    return {FileSettings::SaveStatus::Saved, {}};
}

}  // namespace

FileSettings::FileSettings(std::filesystem::path file) : path_(std::move(file)) {
    RemoveStaleTempFiles(FollowLinks(path_));
    Load();
}

void FileSettings::Load() {
    if (const std::string why = NotReadYet(path_); !why.empty()) {
        loadStatus_ = LoadStatus::Unreadable;
        Log::Error("Settings file " + Quoted(path_) + " could not be read (" + why +
                   "); running on settings in memory for this session, saving nothing over it");
        return;
    }
    const ReadResult read = ReadWholeFile(path_);
    if (read.status == ReadStatus::Absent) {
        loadStatus_ = LoadStatus::Absent;
        return;
    }
    if (read.status == ReadStatus::NotAFile) {
        loadStatus_ = LoadStatus::Unreadable;
        Log::Error("Settings file " + Quoted(path_) + " is " + read.error +
                   ", not a settings file; left it as it is and running on settings in memory "
                   "for this session, saving nothing over it");
        return;
    }
    if (read.status == ReadStatus::Unreadable) {
        // The content may be fine: moving it aside would make the player's progress look lost.
        loadStatus_ = LoadStatus::Unreadable;
        Log::Error("Settings file " + Quoted(path_) + " could not be read (" + read.error +
                   "); left it as it is and running on settings in memory for this session, "
                   "saving nothing over it");
        return;
    }
    ValueMap values;
    const std::string problem =
        read.status == ReadStatus::Damaged ? read.error : ParseSettings(read.text, values);
    if (problem.empty()) {
        stored_ = values;
        ReplaceValues(std::move(values));
        loadStatus_ = LoadStatus::Loaded;
        return;
    }
    MoveDamagedFileAside(problem);
}

void FileSettings::MoveDamagedFileAside(const std::string& problem) {
    const std::string report = "Settings file " + Quoted(path_) + " is damaged (" + problem + ")";
    // Number the copies so that an earlier damaged file is never overwritten.
    constexpr int kMostCopies = 100000;
    int error = EEXIST;
    for (int number = 1; number <= kMostCopies; ++number) {
        fs::path aside = path_;
        aside += ".damaged-" + std::to_string(number);
        struct stat info {};
        if (::lstat(aside.c_str(), &info) == 0) continue;
        if (errno != ENOENT || ::rename(path_.c_str(), aside.c_str()) != 0) {
            error = errno;
            break;
        }
        FileChanged();
        Log::Error(report + "; moved it to " + Quoted(aside) + " and started with empty settings");
        loadStatus_ = LoadStatus::MovedAside;
        return;
    }
    loadStatus_ = LoadStatus::KeptDamaged;
    Log::Error(report + " and could not be moved aside (" + ErrorText(error) +
               "); started with empty settings and will not save over it");
}

void FileSettings::ReportSaveProblem(bool error, const std::string& text) {
    // A game saves after every change: one read-only folder would fill the log otherwise.
    if (text == lastReported_) return;
    lastReported_ = text;
    error ? Log::Error(text) : Log::Warning(text);
}

bool FileSettings::Refuse(SaveStatus status, const std::string& reason) {
    lastSave_ = status;
    ReportSaveProblem(true, "Could not save settings to " + Quoted(path_) + ": " + reason);
    return false;
}

bool FileSettings::Save() {
    if (loadStatus_ == LoadStatus::KeptDamaged) {
        return Refuse(SaveStatus::Refused,
                      "the damaged file there could not be moved aside and would be lost");
    }
    if (loadStatus_ == LoadStatus::Unreadable) {
        if (std::optional<std::string> kind = NotARegularFile(path_)) {
            return Refuse(SaveStatus::Refused, "it is " + *kind + ", not a settings file");
        }
        return Refuse(SaveStatus::Refused,
                      "the file there could not be read, and saving would replace it");
    }
    const std::string text = Serialize(Values());
    if (text.size() > kMaxFileBytes) {
        // Loading refuses such a file whole, so writing it would lose every setting at the
        // next start: keep the file and go back to the values it holds.
        ReplaceValues(stored_);
        lastSave_ = SaveStatus::TooLarge;
        ReportSaveProblem(false, "Did not save settings to " + Quoted(path_) +
                                     ": they would take " + std::to_string(text.size()) +
                                     " bytes, more than the " + std::to_string(kMaxFileBytes) +
                                     " a settings file may hold; kept the settings saved before");
        return false;
    }
    const WriteResult result = WriteFileAtomically(FollowLinks(path_), text);
    lastSave_ = result.status;
    switch (result.status) {
        case SaveStatus::Saved:
            stored_ = Values();
            lastReported_.clear();
            return true;
        case SaveStatus::NotFlushed:
            stored_ = Values();
            ReportSaveProblem(false, "Saved settings to " + Quoted(path_) +
                                         ", but a power cut may still undo it: " + result.error);
            return false;
        default:
            ReportSaveProblem(true,
                              "Could not save settings to " + Quoted(path_) + ": " + result.error);
            return false;
    }
}

}  // namespace engine
