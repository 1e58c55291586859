#pragma once
/// The content validator: loads every scene, template and data asset of a content folder
/// through the game's own type registry, builds each world's navigation as the game does,
/// and lists what would break a run, each with its file and field path.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class PhysicsWorld;
}

namespace parkour::lint {

/// One fault: the content file (relative to the content folder), the field path inside it
/// ("" for the whole file) and what is wrong.
struct Finding {
    std::string file;
    std::string path;
    std::string message;
};

struct LintOptions {
    std::filesystem::path contentDir;
    /// How findings name the content folder ("content" gives "content/scenes/World 01.json").
    std::string displayRoot = "content";
    /// Whether each world must end in a world gate or a finish line.
    bool checkFinish = true;
    /// Sets up each scene's collision world as the game does before the scene loads (the
    /// game changes none of the layer pairs today, so the default does nothing).
    std::function<void(engine::PhysicsWorld&)> setUpPhysics;
};

/// Every finding in the folder, in file order then check order.
std::vector<Finding> LintContent(const LintOptions& options);

/// "<root>/<file>: <path>: <message>" (without the path part when it is empty).
std::string FormatFinding(const Finding& finding, const std::string& displayRoot);

/// Turns a loader field path (`objects[0] "Loader" > components[0] (DataLoader) > scene`)
/// into the validator's form (`/objects/0 "Loader"/components/0 DataLoader/scene`).
std::string LoaderPathToPointer(const std::string& loaderPath);

}  // namespace parkour::lint
