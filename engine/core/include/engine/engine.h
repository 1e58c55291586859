#pragma once
/// The engine: owns the scenes, runs the frame loop and holds the shared services.
///
/// One frame runs these phases, in this order (`FramePhase`):
///  1. Input: platform events become input; this frame's keys, touches and axes are published.
///  2. FrameStart: pending scene loads and unloads are carried out; work finished on worker
///     threads and downloads are delivered; then pending start hooks run.
///  3. Fixed steps, zero or more (see "Fixed steps" below), each in three phases:
///     BeforeFixedStep (physics reads the transforms that moved), FixedStep (the components'
///     fixed-step hooks), AfterFixedStep (physics steps and reports its triggers).
///  4. Update: pending start hooks; the components' per-frame hooks in creation order.
///  5. Routines: routines resume, then delayed calls by name fall due.
///  6. Tweens.
///  7. LateUpdate: the components' late hooks; then animation and the camera.
///  8. UI: layout and pointer dispatch; then destroyed objects are removed.
///  9. Audio.
/// 10. Draw.
///
/// In each phase the engine's own work (the components' hooks, routines, scene loads) runs
/// first, then the subsystems of that phase by ascending priority; a subsystem with a
/// negative priority runs before the engine's own work. Priorities are fixed in `priority`
/// below, so the order never depends on which subsystem was added or used first.
/// Objects created during a frame get their per-frame hooks from the next frame on.
///
/// Fixed steps: the frame's real delta is clamped to `Time::maximumDeltaTime` (a hitch) and
/// scaled; the fixed steps of the frame then cover that whole scaled delta, so fixed time
/// never lags game time by more than one step. The clamp is what keeps a hitch from
/// snowballing. As a last guard, at most `kMaxFixedStepsPerFrame` steps run in one frame
/// (reached only with a tiny fixed delta or a huge time scale); the steps beyond it are
/// skipped, not owed, and a warning says so.
///
/// Services: `Get<T>()` is the one route to what the engine holds for the game; game code
/// reaches it through its component's `GetEngine()`. The engine starts with no services and
/// makes no stand-ins (a missing one reads as null): whoever sets the engine up, the game
/// session or a test, provides each one. In the game session they are
///  - provided objects (`Provide`): the stored settings (`SettingsStore`), the content
///    (`Resources`), HTTP (`net::HttpClient`), ads (`ads::AdsService`) and the app's start-up
///    settings; `Provide(T*)` does not take ownership, `Provide(std::unique_ptr<T>)` does;
///  - subsystems (`AddSubsystem`, always owned): input (`input::Input`), tweens
///    (`tween::TweenManager`), audio (`audio::AudioSystem`) and the delivery of finished
///    downloads.
///
/// The engine itself provides its `CompletionQueue`, which it drains in FrameStart at
/// `priority::kCompletions`: worker threads post their results there.
///
/// Threads: the engine and everything it holds are main-thread only, references (`Ref`)
/// and the random source included. Other threads reach the game through the completion
/// queue (its `Post` and posters work from any thread) and may write to the log.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/completion_queue.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/invoke.h"
#include "engine/routine.h"
#include "engine/scene.h"
#include "engine/time.h"

namespace engine {

/// The most fixed steps one frame runs (see "Fixed steps" above).
inline constexpr int kMaxFixedStepsPerFrame = 64;

/// The phases of one frame, in the order they run (see the top of this header).
enum class FramePhase : std::uint8_t {
    Input,
    FrameStart,
    BeforeFixedStep,
    FixedStep,
    AfterFixedStep,
    Update,
    Routines,
    Tweens,
    LateUpdate,
    UI,
    Audio,
    Draw,
};
inline constexpr int kFramePhaseCount = static_cast<int>(FramePhase::Draw) + 1;

/// A set of phases: `PhaseBit(FramePhase::Update) | PhaseBit(FramePhase::Draw)`.
using PhaseMask = std::uint32_t;
constexpr PhaseMask PhaseBit(FramePhase phase) {
    return PhaseMask{1} << static_cast<int>(phase);
}

/// Every engine subsystem's place within its phases. Lower runs first; negative runs before
/// the engine's own work of the phase.
namespace priority {
inline constexpr int kPlatformEvents = -200;  ///< Input: window events become input
inline constexpr int kInput = -100;           ///< Input: this frame's input is published
inline constexpr int kCompletions = 0;        ///< FrameStart: worker-thread results
inline constexpr int kHttp = 10;              ///< FrameStart: finished downloads
inline constexpr int kPhysics = 0;            ///< fixed-step phases: sync, step, triggers
inline constexpr int kNavigation = 0;         ///< Update: agents move after the hooks
inline constexpr int kTweens = 0;             ///< Tweens
inline constexpr int kAnimation = 0;          ///< LateUpdate: animator parameters
inline constexpr int kCamera = 10;            ///< LateUpdate: cameras after everything moved
inline constexpr int kUiLayout = 0;           ///< UI: rectangles resolved
inline constexpr int kPointerDispatch = 10;   ///< UI: pointer events to interface elements
inline constexpr int kAudio = 0;              ///< Audio
inline constexpr int kRenderer = 0;           ///< Draw: the world
inline constexpr int kUiRenderer = 10;        ///< Draw: the interface over the world
}  // namespace priority

/// What changed about an object, for subsystems that track objects (colliders, agents,
/// renderers). Reported once per object whose state changed.
enum class ObjectChange : std::uint8_t {
    Parent,      ///< the object (and so its subtree) moved under another parent or scene
    Layer,       ///< its layer changed
    Activation,  ///< its active-in-hierarchy state changed
};

/// A part of the engine that takes part in the frame (input, physics, tweens, audio, drawing).
/// Added with `Engine::AddSubsystem`, which owns it.
class Subsystem {
public:
    virtual ~Subsystem() = default;
    /// The phases it runs in.
    virtual PhaseMask Phases() const = 0;
    /// Its place within its phases: one of the `priority` constants.
    virtual int Priority() const = 0;
    /// Does its work for `phase`. `deltaSeconds` is the frame's scaled delta, or the fixed
    /// delta in the three fixed-step phases.
    virtual void Run(FramePhase phase, float deltaSeconds) = 0;
    /// True when it wants `OnObjectChanged` reports.
    virtual bool WatchesObjects() const { return false; }
    /// An object changed (see `ObjectChange`); only for subsystems that watch objects.
    virtual void OnObjectChanged(GameObject& /*object*/, ObjectChange /*change*/) {}
};

namespace detail {
/// A small dense id per service type, for `Engine::Get`.
std::size_t NextServiceId();
template <class T>
std::size_t ServiceId() {
    static const std::size_t id = NextServiceId();
    return id;
}
}  // namespace detail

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
    /// The service of type T: a provided object or an added subsystem; null when there is none.
    template <class T>
    T* Get() const {
        const std::size_t id = detail::ServiceId<T>();
        return id < services_.size() ? static_cast<T*>(services_[id]) : nullptr;
    }
    /// Provides `service` as the T (not owned: it must outlive the engine or be withdrawn
    /// with `Provide<T>(nullptr)` first). Replaces an earlier T.
    template <class T>
    void Provide(T* service) {
        SetServiceSlot(detail::ServiceId<T>(), service);
    }
    /// Provides `service` as the T and owns it. Owned services are destroyed with the engine,
    /// after the scenes are unloaded and the subsystems are gone, newest first.
    template <class T>
    T& Provide(std::unique_ptr<T> service) {
        T& ref = *service;
        ownedServices_.push_back(std::shared_ptr<void>(std::move(service)));
        Provide<T>(&ref);
        return ref;
    }
    /// Adds a subsystem, owned by the engine and reachable as `Get<T>()`. It runs in its
    /// phases from the next phase boundary on (at once when added between frames).
    /// Subsystems are destroyed before owned services, newest first.
    template <class T, class... Args>
    T& AddSubsystem(Args&&... args) {
        auto subsystem = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *subsystem;
        AdoptSubsystem(std::move(subsystem));
        Provide<T>(&ref);
        return ref;
    }
    /// Reports a change of `object` to the subsystems that watch objects.
    void NotifyObjectChanged(GameObject& object, ObjectChange change);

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
    void SetServiceSlot(std::size_t id, void* service);
    void AdoptSubsystem(std::unique_ptr<Subsystem> subsystem);
    void RebuildPhaseLists();
    /// Runs one phase: subsystems below priority 0, `own` (the engine's work), the rest.
    template <class OwnWork>
    void RunPhase(FramePhase phase, float delta, OwnWork&& own);
    void RunPendingStarts();
    void RunFixedSteps();
    void RunOneFixedStep();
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
    std::vector<void*> services_;
    std::vector<std::shared_ptr<void>> ownedServices_;
    std::vector<std::unique_ptr<Subsystem>> subsystems_;
    std::vector<Subsystem*> phaseLists_[kFramePhaseCount];
    std::vector<Subsystem*> objectWatchers_;
    bool phaseListsStale_ = false;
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
    // Last, so the jobs still queued are dropped after everything else is gone.
    CompletionQueue completions_;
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
