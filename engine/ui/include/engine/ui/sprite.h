#pragma once
/// Pictures the interface shows: PNG files under the content folder, found by name without
/// extension ("gui/icons/play" is `<content>/gui/icons/play.png`). The library reads each
/// picture's size once and keeps it; the renderer reads the pixels from `File()`.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

namespace engine::ui {

class Sprite {
public:
    Sprite(std::string name, std::filesystem::path file, glm::ivec2 size)
        : name_(std::move(name)), file_(std::move(file)), size_(size) {}

    /// The name it was loaded by.
    const std::string& Name() const { return name_; }
    const std::filesystem::path& File() const { return file_; }
    /// Its size in pixels (its native size in canvas units).
    glm::ivec2 Size() const { return size_; }

private:
    std::string name_;
    std::filesystem::path file_;
    glm::ivec2 size_;
};

/// Loads pictures by name from the content folder and caches them; an engine service
/// (`engine.Provide(std::make_unique<SpriteLibrary>(contentDir))`). Main thread only.
class SpriteLibrary {
public:
    explicit SpriteLibrary(std::filesystem::path contentRoot);

    /// The picture called `name`, or null when there is none: a missing file, a file that
    /// is not a picture or a refused name is logged once per name (images then draw as
    /// plain rectangles).
    std::shared_ptr<const Sprite> Load(std::string_view name);

    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
    // Null entries remember names that failed, so each is reported once.
    std::map<std::string, std::shared_ptr<const Sprite>, std::less<>> cache_;
};

}  // namespace engine::ui
