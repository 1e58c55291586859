/*
 * Keeps the loaded scenes and changes them at one point. Load and unload calls only check the name
 * and queue a request; ProcessPending later carries the requests out in order and marks each
 * operation done. A scene owns its root objects, and a separate persistent scene, held outside the
 * loaded list, takes trees that must outlive a swap. While scenes are torn down, receiving_ sends
 * newly created objects to a chosen scene instead of the active one.
 */
#include "engine/scene.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"

namespace engine {

Scene::~Scene() = default;

// Returns a snapshot of raw pointers, so roots_ may change while a caller walks the result.
// Ownership stays with the scene.
std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> roots;
    roots.reserve(roots_.size());
    for (const auto& root : roots_) roots.push_back(root.get());
    return roots;
}

void Scene::AddRoot(std::unique_ptr<GameObject> root) {
    root->scene_ = this;
    root->parent_ = nullptr;
    roots_.push_back(std::move(root));
}

// Hands ownership to the caller, or gives null when `root` is not in this scene's list. The taken
// object has no scene until AddRoot or a new parent adopts it; dropping the result destroys it.
std::unique_ptr<GameObject> Scene::TakeRoot(GameObject& root) {
    for (auto it = roots_.begin(); it != roots_.end(); ++it) {
        if (it->get() == &root) {
            auto taken = std::move(*it);
            roots_.erase(it);
            taken->scene_ = nullptr;
            return taken;
        }
    }
    return nullptr;
}

// persistent_ never enters loaded_, so lookups by index or name do not find it and a Single load
// leaves it alone.
SceneManager::SceneManager(Engine& engine)
    : engine_(engine), persistent_(std::make_unique<Scene>("DontDestroyOnLoad", 0)) {}

SceneManager::~SceneManager() = default;

void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
    LoadSceneAsync(name, mode);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name,
                                                             LoadSceneMode mode) {
    auto operation = std::make_shared<AsyncOperation>();
    // A missing scene fails at once: the operation comes back done and failed, and nothing is
    // queued.
    if (!source_ || !source_->HasScene(name)) {
        Log::Error("Scene \"" + std::string(name) + "\" cannot be loaded: there is no such scene");
        operation->done_ = true;
        operation->failed_ = true;
        return operation;
    }
    pending_.push_back({Request::Kind::Load, std::string(name), mode, operation});
    return operation;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
    auto operation = std::make_shared<AsyncOperation>();
    // The name must be loaded now, so a scene whose first load is still queued is refused here.
    if (!GetSceneByName(name)) {
        Log::Warning("Scene \"" + std::string(name) + "\" cannot be unloaded: it is not loaded");
        operation->done_ = true;
        operation->failed_ = true;
        return operation;
    }
    pending_.push_back(
        {Request::Kind::Unload, std::string(name), LoadSceneMode::Additive, operation});
    return operation;
}

Scene* SceneManager::GetSceneAt(int index) const {
    if (index < 0 || index >= SceneCount()) return nullptr;
    return loaded_[static_cast<std::size_t>(index)].get();
}

// Names need not be unique; the scene that comes first in loaded_ wins.
Scene* SceneManager::GetSceneByName(std::string_view name) const {
    for (const auto& scene : loaded_) {
        if (scene->Name() == name) return scene.get();
    }
    return nullptr;
}

// Moves the whole tree, since a scene's list holds roots only: passing a grandchild carries its
// topmost ancestor along. Does nothing when the tree has no scene or is already persistent.
void SceneManager::DontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object;
    while (root->Parent()) root = root->Parent();
    Scene* scene = root->GetScene();
    if (!scene || scene == persistent_.get()) return;
    auto taken = scene->TakeRoot(*root);
    if (taken) persistent_->AddRoot(std::move(taken));
}

void SceneManager::AddLoadedListener(std::function<void(Scene&)> listener) {
    loadedListeners_.push_back(std::move(listener));
}

void SceneManager::AddUnloadedListener(std::function<void(const std::string&)> listener) {
    unloadedListeners_.push_back(std::move(listener));
}

void SceneManager::ProcessPending() {
    // The queue is emptied before any request runs, so loads and unloads asked for by hooks or
    // listeners wait for the next call instead of changing the vector being walked.
    auto requests = std::move(pending_);
    pending_.clear();
    for (const auto& request : requests) {
        if (request.kind == Request::Kind::Load) {
            request.operation->failed_ = !Load(request);
        } else if (Scene* scene = GetSceneByName(request.name)) {
            Unload(*scene);
        }
        request.operation->done_ = true;
    }
}

// A teardown's receiver comes first, then the active scene. With neither, an "Untitled" scene is
// created and made active, so there is a scene to return in every case.
Scene& SceneManager::SceneForNewObjects() {
    if (receiving_) return *receiving_;
    if (!active_) {
        loaded_.push_back(std::make_unique<Scene>("Untitled", nextHandle_++));
        active_ = loaded_.back().get();
    }
    return *active_;
}

bool SceneManager::Load(const Request& request) {
    // The new scene is built aside with its hooks held, so a file that cannot be read leaves
    // the loaded scenes as they are; the old scenes go (with their hooks) before the new
    // scene's creation hooks run.
    auto built = std::make_unique<Scene>(request.name, nextHandle_++);
    engine_.BeginBuild();
    const bool ok = source_->BuildScene(request.name, *built, engine_);
    std::vector<Ref<Component>> held = engine_.HoldBuild();
    if (!ok) {
        Log::Error("Scene \"" + request.name + "\" could not be loaded; the loaded scenes stay");
        DestroyScene(std::move(built));
        return false;
    }
    // `built` is not in loaded_ yet, so it is not among the scenes that go.
    if (request.mode == LoadSceneMode::Single) UnloadAllInto(*built);
    loaded_.push_back(std::move(built));
    // Refers to the scene itself, not to its slot in loaded_, so it stays valid if the vector
    // grows while hooks run.
    Scene& scene = *loaded_.back();
    if (request.mode == LoadSceneMode::Single || !active_) active_ = &scene;
    engine_.ReleaseHeld(std::move(held));
    for (auto& listener : loadedListeners_) listener(scene);
    return true;
}

void SceneManager::UnloadAllInto(Scene& receiver) {
    // Exactly the scenes loaded now go: whatever their hooks and the listeners create lands in
    // `receiver` instead of a scene that is about to go, or a fresh one that would be next.
    std::vector<Scene*> outgoing;
    for (const auto& scene : loaded_) outgoing.push_back(scene.get());
    // The previous receiver is restored afterwards, so a nested call does not cancel the outer
    // one.
    Scene* const outer = receiving_;
    receiving_ = &receiver;
    for (Scene* scene : outgoing) Unload(*scene);
    receiving_ = outer;
}

void SceneManager::Unload(Scene& scene) {
    auto it = std::find_if(loaded_.begin(), loaded_.end(),
                           [&](const auto& s) { return s.get() == &scene; });
    if (it == loaded_.end()) return;
    // The scene leaves loaded_ before its hooks run, so they can no longer find it by name or
    // index.
    std::unique_ptr<Scene> owned = std::move(*it);
    loaded_.erase(it);
    if (active_ == owned.get()) active_ = loaded_.empty() ? nullptr : loaded_.front().get();
    // Copied because the listeners run after the scene, and its name with it, is gone.
    const std::string name = owned->Name();
    DestroyScene(std::move(owned));
    for (auto& listener : unloadedListeners_) listener(name);
}

void SceneManager::DestroyScene(std::unique_ptr<Scene> scene) {
    // Hooks run while every object of the scene still exists; then the objects go at once.
    // Roots the hooks add to the dying scene go the same way.
    while (!scene->roots_.empty()) engine_.DestroyTrees(scene->RootObjects());
    scene.reset();
}

void SceneManager::UnloadEverything() {
    // Objects created during this teardown land in the persistent scene, which is emptied next, so
    // they go too.
    UnloadAllInto(*persistent_);
    while (!persistent_->roots_.empty()) engine_.DestroyTrees(persistent_->RootObjects());
    active_ = nullptr;
}

}  // namespace engine
