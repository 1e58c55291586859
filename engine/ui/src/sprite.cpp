/*
 * Loads sprites by name from below a content folder and remembers each outcome, failures included.
 * A name is checked as text first, then the file is looked up, then its picture size is read; the
 * first step that fails is logged and gives null. The cache key is the name as given, so "a" and
 * "a.png" are two entries for one file.
 */
#include "engine/ui/sprite.h"

#include <system_error>

#include <stb_image.h>

#include "engine/log.h"

namespace engine::ui {
namespace {

constexpr std::string_view kExtension = ".png";

// Why `name` cannot name a picture under the content folder, or "" when it can.
std::string RefusalOf(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name.front() == '/') return "it is an absolute path";
    if (name.find('\\') != std::string_view::npos) return "it holds a backslash";
    if (name.find(':') != std::string_view::npos) return "it holds a colon";
    if (name.find('\0') != std::string_view::npos) return "it holds a NUL byte";
    std::size_t start = 0;
    // The bound includes name.size() so that a trailing slash is caught: for "a/" the second round
    // starts at 2, finds an empty part and refuses the name.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty()) return "it has an empty part";
        if (part == "." || part == "..") return "it has a \".\" or \"..\" part";
        start = end + 1;
    }
    return {};
}

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

SpriteLibrary::SpriteLibrary(std::filesystem::path contentRoot) : root_(std::move(contentRoot)) {}

std::shared_ptr<const Sprite> SpriteLibrary::Load(std::string_view name) {
    if (const auto found = cache_.find(name); found != cache_.end()) return found->second;
    // The entry exists as null before any check, so a name that failed returns null from the cache
    // later without another log line or disk access.
    std::shared_ptr<const Sprite>& entry = cache_[std::string(name)];
    const std::string quoted = "Sprite \"" + std::string(name) + "\"";
    if (const std::string refusal = RefusalOf(name); !refusal.empty()) {
        Log::Error(quoted + " is refused: " + refusal + "; the image draws as a plain rectangle");
        return nullptr;
    }
    const std::filesystem::path file =
        root_ / (EndsWith(name, kExtension) ? std::string(name) : std::string(name) + ".png");
    std::error_code error;
    // The overload with an error code reports a file system failure as false instead of throwing.
    if (!std::filesystem::is_regular_file(file, error)) {
        Log::Warning(quoted + " has no picture at " + file.string() +
                     "; the image draws as a plain rectangle");
        return nullptr;
    }
    int width = 0, height = 0, channels = 0;
    // stbi_info reads the dimensions without decoding the pixels.
    if (!stbi_info(file.string().c_str(), &width, &height, &channels)) {
        const char* reason = stbi_failure_reason();
        Log::Error(quoted + ": " + file.string() + " cannot be read as a picture (" +
                   (reason ? reason : "unknown reason") +
                   "); the image draws as a plain rectangle");
        return nullptr;
    }
    entry = std::make_shared<const Sprite>(std::string(name), file, glm::ivec2(width, height));
    return entry;
}

}  // namespace engine::ui
