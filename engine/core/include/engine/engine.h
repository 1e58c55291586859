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
/// session or a test, provides each one. Provided objects (`Provide`) take part in no phase;
/// `Provide(T*)` does not take ownership ("borrowed"), `Provide(std::unique_ptr<T>)` does
/// ("owned"). Subsystems (`AddSubsystem`) are always owned and run in their phases. A test
/// sets up the game session, with and without its window, and compares what `ListServices`
/// reports with this list (service | kind | phases | priority; "FixedSteps" stands for the
/// three phases of each fixed step):
///
/// The engine itself holds
///     engine::CompletionQueue           | borrowed  | -                | -
///     engine::CompletionDrain           | subsystem | FrameStart       | kCompletions
/// The game session adds
///     engine::SettingsStore             | borrowed  | -                | -
///     engine::ads::AdsService           | borrowed  | -                | -
///     engine::Resources                 | borrowed  | -                | -
///     engine::net::HttpClient           | borrowed  | -                | -
///     parkour::StartupSettings          | borrowed  | -                | -
///     engine::Screen                    | owned     | -                | -
///     engine::ui::SpriteLibrary         | owned     | -                | -
///     parkour::app::HttpPump            | subsystem | FrameStart       | kHttp
///     engine::input::Input              | subsystem | Input            | kInput
///     engine::tween::TweenManager       | subsystem | Tweens           | kTweens
///     engine::audio::AudioSystem        | subsystem | Audio            | kAudio
///     engine::PhysicsWorld              | subsystem | FrameStart FixedSteps | kPhysics
///     engine::NavWorld                  | subsystem | Update LateUpdate | kNavigation
///     engine::ui::LayoutSystem          | subsystem | UI               | kUiLayout
///     engine::ui::EventSystem           | subsystem | UI               | kPointerDispatch
///     engine::anim::AnimationSystem     | subsystem | LateUpdate       | kAnimation
///     engine::vcam::CameraBrainSystem   | subsystem | LateUpdate       | kCamera
/// and, when its window opens,
///     engine::platform::PlatformEvents  | subsystem | Input            | kPlatformEvents
///     engine::render::Renderer          | subsystem | Draw             | kRenderer
///     engine::render::InterfaceRenderer | subsystem | Draw             | kUiRenderer
///
/// Worker threads post their results to the engine's `CompletionQueue`, which it drains in
/// FrameStart. The stored settings and the ads are the caller's when given, else the
/// session's own.
///
/// Threads: the engine and everything it holds are main-thread only, references (`Ref`)
/// and the random source included. Other threads reach the game through the completion
/// queue (its `Post` and posters work from any thread) and may write to the log.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/completion_queue.h"
#include "engine/component.h"
#include "engine/component_index.h"
#include "engine/component_registry.h"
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
inline constexpr int kPhysics = 0;            ///< FrameStart and fixed steps: sync, step, triggers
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
    /// Code with a component, object or transform uses its `GetEngine()` instead. Only what
    /// has none reads this: a template instantiated with no parent and no engine given
    /// (`Resources::Instantiate`), a tween whose target belongs to no object, the game's data
    /// assets reading the stored settings (assets belong to no object and outlive scenes),
    /// and a delay caller armed in its owner's member initialisers, before the owner has an
    /// engine.
    static Engine* Current();

    // Frame loop.
    /// Runs one frame in the documented order.
    void RunFrame();
    /// Runs `count` frames.
    void RunFrames(int count);
    const Time& GetTime() const { return time_; }
    /// 0 pauses scaled time, fixed steps and scaled waits. [Limits: >= 0 and finite; other
    /// values fail an assert and keep the scale it had]
    void SetTimeScale(float scale);
    /// Seconds one fixed step covers. [Limits: > 0 and finite; other values fail an assert
    /// and keep the step it had]
    void SetFixedDeltaTime(float seconds);

    // Objects.
    /// Creates an active object under `parent`, or as a root of the active scene.
    GameObject& CreateObject(std::string name, Transform* parent = nullptr);
    /// Removes the object and its subtree at the end of the frame (disable, then destroy hooks).
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    /// First component of type T (or derived) on an active object: the loaded scenes in load
    /// order, then the persistent scene; within a scene, the component added first. Objects
    /// of other types cost nothing.
    template <class T>
    T* FindObjectOfType() const;
    /// Every such component (those of inactive objects too when asked), in the same order.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    /// Same into `out`, which is cleared first; allocates only when `out` must grow.
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;
    /// Calls `visit` on every root object (loaded scenes in order, then the persistent one).
    void ForEachRoot(const std::function<void(GameObject&)>& visit) const;

    // Routines and delayed calls.
    RoutineScheduler& Routines() { return routines_; }
    /// Starts a routine tied to no object: it runs until it ends or is stopped.
    RoutineHandle StartRoutine(Routine routine) {
        return routines_.Start(std::move(routine), nullptr);
    }
    void StopRoutine(RoutineHandle handle) { routines_.Stop(handle); }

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
        SetServiceSlot(detail::ServiceId<T>(), service, typeid(T));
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
    /// One service, as `ListServices` reports it.
    struct ServiceInfo {
        std::string type;        ///< "engine::input::Input" (anonymous namespaces left out)
        bool subsystem = false;  ///< added with `AddSubsystem` (else a provided object)
        bool owned = false;      ///< the engine owns it
        PhaseMask phases = 0;    ///< a subsystem's phases
        int priority = 0;        ///< a subsystem's priority
    };
    /// Every service held now: the subsystems in the order they were added (those not
    /// reachable through `Get` too), then the provided objects in the order their types were
    /// first provided. For checks of a set-up and for diagnostics.
    std::vector<ServiceInfo> ListServices() const;

    /// Asks the application to quit after this frame.
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

private:
    // The engine's own modules, the content loader and the session reach the members below
    // through `EngineAccess` (engine_access.h); the game never needs them.
    friend class EngineAccess;
    friend class GameObject;
    friend class Component;
    friend class SceneManager;
    friend class Transform;

    /// Creates an active root object in `scene` (the content loader builds scenes this way).
    GameObject& CreateRootIn(Scene& scene, std::string name);
    /// The registry of T items (see component_registry.h), made on first use. The engine
    /// owns it; it outlives every component.
    template <class T>
    ComponentRegistry<T>& Registry() {
        const std::size_t id = detail::RegistryId<T>();
        if (id >= registries_.size()) registries_.resize(id + 1);
        if (!registries_[id]) registries_[id] = std::make_unique<ComponentRegistry<T>>();
        return static_cast<ComponentRegistry<T>&>(*registries_[id]);
    }
    InvokeScheduler& Invokes() { return invokes_; }
    /// Reports a change of `object` to the subsystems that watch objects.
    void NotifyObjectChanged(GameObject& object, ObjectChange change);
    /// While a build is open, new components wait; closing the outermost build runs their
    /// creation and enable hooks in creation order (so a loaded scene wires up before Awake).
    void BeginBuild() { ++buildDepth_; }
    void EndBuild();
    /// Closes the outermost build without running its hooks and hands back the components
    /// that wait for them; `ReleaseHeld` runs them later (a scene replaces the old ones first).
    std::vector<Ref<Component>> HoldBuild();
    void ReleaseHeld(std::vector<Ref<Component>> held);

    void OnComponentAttached(Component& component);
    /// Puts the component on the per-frame lists of `hooks`.
    void JoinFrameLists(Component& component, FrameHooks hooks);
    void AwakenAndEnable(Component& component);
    void DisableComponent(Component& component);
    void SetServiceSlot(std::size_t id, void* service, const std::type_info& type);
    void AdoptSubsystem(std::unique_ptr<Subsystem> subsystem);
    void RebuildPhaseLists();
    /// Runs one phase: subsystems below priority 0, `own` (the engine's work), the rest.
    template <class OwnWork>
    void RunPhase(FramePhase phase, float delta, OwnWork&& own);
    void RunPendingStarts();
    void RunFixedSteps();
    void RunOneFixedStep();
    void RunUpdates(std::vector<Ref<Component>>& list, void (Component::*hook)());
    void ProcessDestroyQueue();
    /// Runs disable and destroy hooks over the subtree of each root, then removes and frees
    /// every object they doomed, wherever the hooks moved it.
    void DestroyTrees(const std::vector<GameObject*>& roots);
    /// Runs disable and destroy hooks over the subtree, appending its objects to `doomed`.
    void TearDown(GameObject& root, std::vector<GameObject*>& doomed);
    void RemoveDoomed(const std::vector<GameObject*>& doomed);
    void RemoveComponent(Component& component);

    /// The rank of the component's scene in find order (loaded scenes in order, then the
    /// persistent one), or -1 when find-by-type skips it: destroyed, on an inactive object
    /// unless `includeInactive`, or in a scene that is not loaded (one being built).
    int FindRank(const Component& component, bool includeInactive) const;
    /// The component as a T (a cast across to an interface when T is not a component type).
    template <class T>
    static T* As(Component* component);

    struct Found {
        int rank;
        std::uint64_t order;
        Component* component;
    };

    std::unique_ptr<Clock> clock_;
    double lastClock_ = 0;
    double fixedAccumulator_ = 0;
    Time time_;
    RoutineScheduler routines_;
    InvokeScheduler invokes_;
    mutable ComponentIndex index_;  // before the scenes, whose components leave it
    std::vector<std::unique_ptr<detail::RegistryBase>> registries_;  // likewise
    mutable std::vector<Found> foundScratch_;
    std::uint64_t nextAddOrder_ = 0;
    SceneManager scenes_;
    std::vector<void*> services_;
    /// Per service slot: the type it was provided as (null while never provided).
    std::vector<const std::type_info*> serviceTypes_;
    /// Service slots in the order their types were first provided.
    std::vector<std::size_t> serviceOrder_;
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
T* Engine::As(Component* component) {
    if constexpr (std::is_base_of_v<Component, T>) {
        return static_cast<T*>(component);
    } else {
        return dynamic_cast<T*>(component);
    }
}

template <class T>
T* Engine::FindObjectOfType() const {
    Component* best = nullptr;
    int bestRank = 0;
    std::uint64_t bestOrder = 0;
    for (const ComponentIndex::Bucket* bucket : index_.BucketsOf<T>()) {
        // Members come in the order they were added: past a first-scene find, none is better.
        for (Component* member : bucket->members) {
            if (!member) continue;
            if (best && bestRank == 0 && member->addOrder_ > bestOrder) break;
            const int rank = FindRank(*member, false);
            if (rank < 0) continue;
            if (!best || rank < bestRank || (rank == bestRank && member->addOrder_ < bestOrder)) {
                best = member;
                bestRank = rank;
                bestOrder = member->addOrder_;
            }
        }
    }
    return best ? As<T>(best) : nullptr;
}

template <class T>
void Engine::FindObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
    out.clear();
    foundScratch_.clear();
    for (const ComponentIndex::Bucket* bucket : index_.BucketsOf<T>()) {
        for (Component* member : bucket->members) {
            if (!member) continue;
            const int rank = FindRank(*member, includeInactive);
            if (rank >= 0) foundScratch_.push_back({rank, member->addOrder_, member});
        }
    }
    std::sort(foundScratch_.begin(), foundScratch_.end(), [](const Found& a, const Found& b) {
        return a.rank != b.rank ? a.rank < b.rank : a.order < b.order;
    });
    for (const Found& found : foundScratch_) out.push_back(As<T>(found.component));
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> found;
    FindObjectsOfType(found, includeInactive);
    return found;
}

}  // namespace engine
