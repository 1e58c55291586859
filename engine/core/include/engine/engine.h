#pragma once
/// The engine: owns the scenes, runs the frame loop and holds the shared services.
///
/// One frame, in order:
///  1. Pending scene loads and unloads are carried out; subsystems take input (`BeginFrame`).
///  2. Pending start hooks; then zero or more fixed steps: fixed-step hooks, then the
///     subsystems' `AfterFixedStep` (trigger reports).
///  3. Pending start hooks; per-frame hooks in component creation order.
///  4. Routines resume.
///  5. Delayed calls by name, then the subsystems' `Advance` (tweens).
///  6. Late hooks; destroyed objects are removed; subsystems `Draw`.
/// Objects created during a frame get their per-frame hooks from the next frame on.

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/invoke.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace engine {

class SettingsStore;

/// A part of the engine that takes part in the frame (input, physics reports, tweens, drawing).
class Subsystem {
public:
    virtual ~Subsystem() = default;
    /// Step 1: deliver input.
    virtual void BeginFrame() {}
    /// Step 2, after each fixed step's hooks.
    virtual void AfterFixedStep() {}
    /// Step 5: advance time-driven work.
    virtual void Advance() {}
    /// Step 6, last.
    virtual void Draw() {}
};

class Engine {
public:
    /// `clock` drives time; the default steps exactly 1/60 s per frame (headless, deterministic).
    explicit Engine(std::unique_ptr<Clock> clock = nullptr);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine running on this thread (the most recently created one still alive), or null.
    static Engine* Current();

    // Frame loop.
    /// Runs one frame in the documented order.
    void RunFrame();
    /// Runs `count` frames.
    void RunFrames(int count);
    const Time& GetTime() const { return time_; }
    /// [Limits: >= 0] 0 pauses scaled time, fixed steps and scaled waits.
    void SetTimeScale(float scale);
    void SetFixedDeltaTime(float seconds) { time_.fixedDeltaTime = seconds; }

    // Objects.
    /// Creates an active object under `parent`, or as a root of the active scene.
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    /// Creates an active root object in `scene` (the content loader builds scenes this way).
    GameObject& CreateRootIn(Scene& scene, std::string name);
    /// Removes the object and its subtree at the end of the frame (disable, then destroy hooks).
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    /// First component of type T on an active object across the loaded scenes, then the
    /// persistent scene, in a stable order.
    template <class T>
    T* FindObjectOfType() const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    /// Calls `visit` on every root object (loaded scenes in order, then the persistent one).
    void ForEachRoot(const std::function<void(GameObject&)>& visit) const;

    // Routines and delayed calls.
    RoutineScheduler& Routines() { return routines_; }
    /// Starts a routine tied to no object: it runs until it ends or is stopped.
    RoutineHandle StartRoutine(Routine routine) {
        return routines_.Start(std::move(routine), nullptr);
    }
    void StopRoutine(RoutineHandle handle) { routines_.Stop(handle); }
    InvokeScheduler& Invokes() { return invokes_; }

    SceneManager& Scenes() { return scenes_; }

    // Services.
    /// Stored settings; an in-memory store until the app provides one.
    SettingsStore& Settings() { return *settings_; }
    void SetSettings(SettingsStore* settings);
    /// Any other service by type (the HTTP client, for example); null when not provided.
    template <class T>
    void SetService(T* service) {
        services_[typeid(T)] = service;
    }
    template <class T>
    T* GetService() const {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }
    template <class T, class... Args>
    T& AddSubsystem(Args&&... args) {
        auto subsystem = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *subsystem;
        subsystems_.push_back(std::move(subsystem));
        return ref;
    }
    template <class T>
    T* GetSubsystem() const {
        for (const auto& s : subsystems_) {
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        }
        return nullptr;
    }

    /// Asks the application to quit after this frame.
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    /// While a build is open, new components wait; closing the outermost build runs their
    /// creation and enable hooks in creation order (so a loaded scene wires up before Awake).
    void BeginBuild() { ++buildDepth_; }
    void EndBuild();

private:
    friend class GameObject;
    friend class Component;
    friend class SceneManager;

    void OnComponentAttached(Component& component);
    void AwakenAndEnable(Component& component);
    void DisableComponent(Component& component);
    void RunPendingStarts();
    void RunFixedSteps();
    void RunUpdates(std::vector<Ref<Component>>& list, bool Component::*wants,
                    void (Component::*hook)());
    void ProcessDestroyQueue();
    /// Runs disable and destroy hooks over the subtree and marks it dead (no removal).
    void TearDown(GameObject& root);
    void RemoveObject(GameObject& object);
    void RemoveComponent(Component& component);

    template <class T>
    static T* FindInTree(GameObject& object);
    template <class T>
    static void CollectInTree(GameObject& object, bool includeInactive, std::vector<T*>& out);

    std::unique_ptr<Clock> clock_;
    double lastClock_ = 0;
    double fixedAccumulator_ = 0;
    Time time_;
    RoutineScheduler routines_;
    InvokeScheduler invokes_;
    SceneManager scenes_;
    std::unique_ptr<SettingsStore> ownSettings_;
    SettingsStore* settings_ = nullptr;
    std::unordered_map<std::type_index, void*> services_;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    std::vector<Ref<Component>> startList_;
    std::vector<Ref<Component>> updateList_;
    std::vector<Ref<Component>> fixedList_;
    std::vector<Ref<Component>> lateList_;
    std::vector<Ref<Component>> pendingAwake_;
    std::vector<Ref<GameObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    int buildDepth_ = 0;
    bool quitRequested_ = false;
    Engine* previousCurrent_ = nullptr;
};

template <class T>
T* Engine::FindInTree(GameObject& object) {
    if (!object.ActiveInHierarchy() || object.IsDestroyRequested()) return nullptr;
    if (auto* t = object.GetComponent<T>()) return t;
    for (const auto& child : object.Children()) {
        if (auto* t = FindInTree<T>(*child)) return t;
    }
    return nullptr;
}

template <class T>
void Engine::CollectInTree(GameObject& object, bool includeInactive, std::vector<T*>& out) {
    if ((!includeInactive && !object.ActiveInHierarchy()) || object.IsDestroyRequested()) return;
    for (T* t : object.GetComponents<T>()) out.push_back(t);
    for (const auto& child : object.Children()) CollectInTree<T>(*child, includeInactive, out);
}

template <class T>
T* Engine::FindObjectOfType() const {
    T* found = nullptr;
    ForEachRoot([&](GameObject& root) {
        if (!found) found = FindInTree<T>(root);
    });
    return found;
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> found;
    ForEachRoot([&](GameObject& root) { CollectInTree<T>(root, includeInactive, found); });
    return found;
}

}  // namespace engine
