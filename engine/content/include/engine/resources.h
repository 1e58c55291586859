#pragma once
/// The game's resources: data assets and object templates read from JSON files under the
/// content folder, loaded by path without extension ("datas/worlds/World 01" is the file
/// `<root>/datas/worlds/World 01.json`), cached per path. The file format is in FORMAT.md.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/asset.h"
#include "engine/game_object.h"
#include "engine/template_ref.h"

namespace engine {

class Engine;
class Scene;
class Transform;
class TypeRegistry;
struct TypeInfo;

/// An object template ("prefab"): the parsed description of an object tree, instantiated any
/// number of times. Each instance is built fresh from it.
class Template {
public:
    /// `root` is the root object's description, as in a template file's "template" key.
    Template(std::string path, nlohmann::json root);
    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    /// The resource path it was loaded from ("vfx/SkinChangeFX").
    const std::string& Path() const { return path_; }
    /// The root object's description.
    const nlohmann::json& Root() const { return *root_; }

private:
    friend class Resources;

    std::string path_;
    std::unique_ptr<const nlohmann::json> root_;
    // Content mistakes are reported by the first instance only; later ones repeat them.
    mutable bool reported_ = false;
};

/// The resource cache and object builder. One per app, made with the content folder and the
/// filled type registry (both must outlive it), and offered to the game as an engine service:
/// `engine.Provide<Resources>(&resources)`. Declare it before the engine so it outlives the
/// objects the engine tears down. Main thread only.
class Resources {
public:
    /// Outcome of a load, for callers that tell a missing file from a broken one.
    enum class LoadStatus { Loaded, Missing, Refused, WrongKind, Broken };

    /// `root` is the content folder; `registry` is read from, never changed.
    Resources(std::filesystem::path root, const TypeRegistry& registry);
    /// Breaks shared-pointer cycles between cached assets nothing outside holds, then drops
    /// the cache.
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

    /// The content folder.
    const std::filesystem::path& Root() const { return root_; }
    /// The registry objects and assets are built with.
    const TypeRegistry& Registry() const { return registry_; }
    /// Whether sound files are decoded as clips load (the default) or only measured: a run
    /// with no sound output needs each clip's length alone.
    void SetSoundsDecoded(bool decoded) { soundsDecoded_ = decoded; }
    bool SoundsDecoded() const { return soundsDecoded_; }

    /// The data asset at `path` as an A (or derived), loaded once and cached. A missing file
    /// gives null quietly (callers test it); a refused path, a broken file or an asset of
    /// another type gives null with a logged error.
    template <class A>
    std::shared_ptr<A> Load(std::string_view path);
    /// Every data asset of type A (or derived) directly in `folder` ("" is the content root),
    /// ordered by file name byte-wise. Files holding other things are passed over quietly.
    template <class A>
    std::vector<std::shared_ptr<A>> LoadAll(std::string_view folder);
    /// The object template at `path`, parsed once and cached; null when missing (quietly) or
    /// broken (logged).
    std::shared_ptr<const Template> LoadTemplate(std::string_view path);
    /// True when a content file exists at `path`; a refused path logs and answers false.
    bool Exists(std::string_view path) const;
    /// Drops the cached assets and templates nothing else holds (counting shared-pointer
    /// cycles among cached assets as unheld). What a held asset refers to, owning or through
    /// an `AssetRef`, stays; `AssetRef`s to dropped assets test empty.
    void UnloadUnused();

    /// Builds an instance of `source` under `parent` with the template's local pose, or as a
    /// root of the active scene. Creation and enable hooks run after every field is set.
    /// Null (logged) when the template's root is broken.
    GameObject* Instantiate(const Template& source, Transform* parent = nullptr);
    /// Same, built in `engine` rather than the one running on this thread when there is no
    /// parent (a parent's own engine always builds its children).
    GameObject* Instantiate(Engine& engine, const Template& source, Transform* parent = nullptr);
    /// Same, then places the new root at a world `position` and `rotation`.
    GameObject* Instantiate(const Template& source, const glm::vec3& position,
                            const glm::quat& rotation, Transform* parent = nullptr);
    /// Instantiates the referenced template and returns the first C on the new root. Null
    /// (logged) when the reference is empty — nothing is built then — or the root has no C,
    /// in which case the new object is destroyed at the end of the frame.
    template <class C>
    C* Instantiate(const TemplateRef<C>& ref, Transform* parent = nullptr);
    template <class C>
    C* Instantiate(const TemplateRef<C>& ref, const glm::vec3& position, const glm::quat& rotation,
                   Transform* parent = nullptr);

    /// True when something is at `scenes/<name>.json`: a folder or a FIFO there is a broken
    /// scene, which BuildScene reports as what it is.
    bool HasScene(std::string_view name) const;
    /// Builds the scene file's root objects into `scene`. A broken file (unreadable, not
    /// JSON, not a scene) builds nothing and gives false; mistakes inside objects are
    /// reported and skipped.
    bool BuildScene(std::string_view name, Scene& scene, Engine& engine);

    /// Loads the data asset at `path` whatever its type. Logs mistakes inside the file (bad
    /// JSON, unknown type) but not a missing file, a refused path or a file that is not a
    /// data asset: those it reports through `status`, for the caller to word.
    std::shared_ptr<Asset> LoadAsset(std::string_view path, LoadStatus* status = nullptr);
    /// Same for templates.
    std::shared_ptr<const Template> LoadTemplate(std::string_view path, LoadStatus* status);
    /// The resource paths of the `*.json` files directly in `folder`, by file name byte-wise.
    std::vector<std::string> ListFolder(std::string_view folder) const;
    /// Why `path` is refused as a resource path (absolute, "..", a backslash, a NUL byte,
    /// empty parts), or "" when it is fine. [Limits: "" is refused unless `folder`]
    static std::string CheckPath(std::string_view path, bool folder = false);

private:
    bool soundsDecoded_ = true;
    struct CachedAsset {
        std::shared_ptr<Asset> asset;
        const TypeInfo* type = nullptr;
        void* self = nullptr;  // the asset as its registered type, for the field readers
    };

    std::filesystem::path FileOf(std::string_view path) const;
    /// Reads and parses the content file at `path`, remembering broken ones; nothing (with
    /// `outcome` Missing for an absent file) when there is no document.
    std::optional<nlohmann::json> ReadDocument(std::string_view path, const std::string& display,
                                               LoadStatus& outcome);
    /// Drops unheld assets (all when `everything`), clearing the asset fields of those in
    /// cycles first so they are freed.
    void CollectAssets(bool everything);
    GameObject* Build(Engine* engine, const Template& source, Transform* parent,
                      const glm::vec3* position, const glm::quat* rotation);
    void ReportWrongType(std::string_view path, LoadStatus status, const Asset* asset,
                         const std::type_info& wanted) const;
    static void ReportEmptyTemplateRef();
    /// Reports that the new root lacks the wanted component and destroys it.
    void DiscardInstance(GameObject& root, const Template& source,
                         const std::type_info& wanted) const;
    template <class C>
    C* FirstOnRoot(GameObject* root, const Template& source);

    std::filesystem::path root_;
    const TypeRegistry& registry_;
    std::map<std::string, CachedAsset, std::less<>> assets_;
    std::map<std::string, std::shared_ptr<const Template>, std::less<>> templates_;
    // Broken files, so every reference to one does not parse and report it again.
    std::set<std::string, std::less<>> broken_;
    int loadDepth_ = 0;
};

/// Instantiate through the engine's resources service (`parent`'s engine, or the running one
/// without a parent; see `Resources::Instantiate`); null (logged) when there is none.
GameObject* Instantiate(const Template& source, Transform* parent = nullptr);
GameObject* Instantiate(const Template& source, const glm::vec3& position,
                        const glm::quat& rotation, Transform* parent = nullptr);
template <class C>
C* Instantiate(const TemplateRef<C>& ref, Transform* parent = nullptr);
template <class C>
C* Instantiate(const TemplateRef<C>& ref, const glm::vec3& position, const glm::quat& rotation,
               Transform* parent = nullptr);

namespace content_detail {
/// The resources of `parent`'s engine (of the running one without a parent); logs when none.
Resources* ResourcesFor(Transform* parent);
}  // namespace content_detail

// ---- Templates -------------------------------------------------------------------------

template <class A>
std::shared_ptr<A> Resources::Load(std::string_view path) {
    static_assert(std::is_base_of_v<Asset, A>, "Load reads data assets");
    LoadStatus status = LoadStatus::Loaded;
    std::shared_ptr<Asset> asset = LoadAsset(path, &status);
    if (auto typed = std::dynamic_pointer_cast<A>(asset)) return typed;
    ReportWrongType(path, status, asset.get(), typeid(A));
    return nullptr;
}

template <class A>
std::vector<std::shared_ptr<A>> Resources::LoadAll(std::string_view folder) {
    static_assert(std::is_base_of_v<Asset, A>, "LoadAll reads data assets");
    std::vector<std::shared_ptr<A>> found;
    for (const std::string& path : ListFolder(folder)) {
        if (auto typed = std::dynamic_pointer_cast<A>(LoadAsset(path))) {
            found.push_back(std::move(typed));
        }
    }
    return found;
}

template <class C>
C* Resources::FirstOnRoot(GameObject* root, const Template& source) {
    if (!root) return nullptr;
    if constexpr (std::is_same_v<C, GameObject>) {
        return root;
    } else if constexpr (std::is_same_v<C, Transform>) {
        return &root->GetTransform();
    } else {
        if (C* found = root->GetComponent<C>()) return found;
        DiscardInstance(*root, source, typeid(C));
        return nullptr;
    }
}

template <class C>
C* Resources::Instantiate(const TemplateRef<C>& ref, Transform* parent) {
    if (!ref) {
        ReportEmptyTemplateRef();
        return nullptr;
    }
    return FirstOnRoot<C>(Instantiate(*ref.Get(), parent), *ref.Get());
}

template <class C>
C* Resources::Instantiate(const TemplateRef<C>& ref, const glm::vec3& position,
                          const glm::quat& rotation, Transform* parent) {
    if (!ref) {
        ReportEmptyTemplateRef();
        return nullptr;
    }
    return FirstOnRoot<C>(Instantiate(*ref.Get(), position, rotation, parent), *ref.Get());
}

template <class C>
C* Instantiate(const TemplateRef<C>& ref, Transform* parent) {
    Resources* resources = content_detail::ResourcesFor(parent);
    return resources ? resources->Instantiate(ref, parent) : nullptr;
}

template <class C>
C* Instantiate(const TemplateRef<C>& ref, const glm::vec3& position, const glm::quat& rotation,
               Transform* parent) {
    Resources* resources = content_detail::ResourcesFor(parent);
    return resources ? resources->Instantiate(ref, position, rotation, parent) : nullptr;
}

}  // namespace engine
