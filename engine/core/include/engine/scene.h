#pragma once
/// Scenes: named sets of root objects loaded from content, and the manager that loads,
/// unloads and enumerates them.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class GameObject;

enum class LoadSceneMode { Single, Additive };

/// Progress of an asynchronous scene load or unload; `IsDone` turns true on a later frame.
class AsyncOperation {
public:
    bool IsDone() const { return done_; }
    /// True when the operation could not be carried out: an unknown scene (done at once) or
    /// a scene that could not be read (the loaded scenes then stay as they were).
    bool Failed() const { return failed_; }

private:
    friend class SceneManager;
    bool done_ = false;
    bool failed_ = false;
};

class Scene {
public:
    Scene(std::string name, int handle) : name_(std::move(name)), handle_(handle) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& Name() const { return name_; }
    /// Unique per load; a scene loaded twice gets two handles.
    int Handle() const { return handle_; }
    std::vector<GameObject*> RootObjects() const;

private:
    friend class Engine;
    friend class SceneManager;
    friend class Transform;

    void AddRoot(std::unique_ptr<GameObject> root);
    std::unique_ptr<GameObject> TakeRoot(GameObject& root);

    std::string name_;
    int handle_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

/// Where scene contents come from (the content loader implements it).
class SceneSource {
public:
    virtual ~SceneSource() = default;
    /// True when a scene of that name exists.
    virtual bool HasScene(std::string_view name) const = 0;
    /// Creates the scene's objects as roots of `scene`. Hooks run after it returns. False
    /// when the scene cannot be read at all (a broken file); nothing is built then.
    virtual bool BuildScene(std::string_view name, Scene& scene, Engine& engine) = 0;
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    void SetSource(SceneSource* source) { source_ = source; }

    /// Loads a scene; takes effect at the start of the next frame. Single mode replaces every
    /// loaded scene but the persistent one, once the new scene has been read: a scene that
    /// cannot be read replaces nothing.
    void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    /// Same, reporting done on the frame the scene is there.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name,
                                                   LoadSceneMode mode = LoadSceneMode::Single);
    /// Unloads a loaded scene (the first of that name) at the start of the next frame.
    std::shared_ptr<AsyncOperation> UnloadSceneAsync(std::string_view name);

    /// Loaded scenes, in load order; the persistent scene is not among them.
    int SceneCount() const { return static_cast<int>(loaded_.size()); }
    Scene* GetSceneAt(int index) const;
    Scene* GetSceneByName(std::string_view name) const;
    /// The scene loaded last in single mode; new objects go there. Null before any scene.
    Scene* ActiveScene() const { return active_; }
    /// The scene of objects that survive scene loads; never unloaded, never enumerated.
    Scene& Persistent() { return *persistent_; }
    const Scene& Persistent() const { return *persistent_; }

    /// Moves the root of `object`'s tree to the persistent scene.
    void DontDestroyOnLoad(GameObject& object);

    /// Called with each scene after it is loaded, and with each scene's name as it is unloaded.
    void AddLoadedListener(std::function<void(Scene&)> listener);
    void AddUnloadedListener(std::function<void(const std::string&)> listener);

    /// Carries out the requested loads and unloads (the engine calls it at frame start).
    void ProcessPending();
    /// The scene new root objects go to: the active one, or during a single-mode load the
    /// scene being loaded (it becomes the active one); an empty one is made when nothing is
    /// loaded.
    Scene& SceneForNewObjects();
    /// Unloads every scene, the persistent one included (engine shutdown).
    void UnloadEverything();

private:
    struct Request {
        enum class Kind { Load, Unload } kind;
        std::string name;
        LoadSceneMode mode;
        std::shared_ptr<AsyncOperation> operation;
    };

    /// False when the source could not build the scene; nothing changed then.
    bool Load(const Request& request);
    void Unload(Scene& scene);
    /// Unloads every loaded scene, sending the objects made meanwhile to `receiver`.
    void UnloadAllInto(Scene& receiver);
    void DestroyScene(std::unique_ptr<Scene> scene);

    Engine& engine_;
    SceneSource* source_ = nullptr;
    std::unique_ptr<Scene> persistent_;
    std::vector<std::unique_ptr<Scene>> loaded_;
    Scene* active_ = nullptr;
    // While scenes are unloaded for a load or at shutdown, the scene objects made by their
    // hooks and the unload listeners go to (the incoming scene, or the persistent one).
    Scene* receiving_ = nullptr;
    std::vector<Request> pending_;
    std::vector<std::function<void(Scene&)>> loadedListeners_;
    std::vector<std::function<void(const std::string&)>> unloadedListeners_;
    int nextHandle_ = 1;
};

}  // namespace engine
