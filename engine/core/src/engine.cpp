/*
 * Drives one engine's life: construction, frames, service and subsystem bookkeeping, component
 * hooks, destruction and teardown. RunFrame updates the clock values and then walks fixed phases.
 * In each phase RunPhase wraps the engine's own work (scene loads, updates, routines) in the
 * subsystems' work by priority. Objects and components are created at once, but their hooks are
 * gated by flags such as awakened_, enabledCalled_, started_ and destroyRequested_, which the list
 * runners and the teardown code share. Destroy only marks and queues; ProcessDestroyQueue later
 * runs the last hooks and frees memory, so references held during the update phases stay usable
 * until then.
 */
#include "engine/engine.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/assert.h"
#include "engine/log.h"

namespace engine {
namespace {
// One slot per thread, so an engine is current only on the thread that constructed it.
thread_local Engine* currentEngine = nullptr;

// Runs the jobs worker threads posted, at the start of each frame.
class CompletionDrain final : public Subsystem {
public:
    explicit CompletionDrain(CompletionQueue& queue) : queue_(queue) {}
    PhaseMask Phases() const override { return PhaseBit(FramePhase::FrameStart); }
    int Priority() const override { return priority::kCompletions; }
    void Run(FramePhase, float) override { queue_.Drain(); }

private:
    CompletionQueue& queue_;
};

// "engine::input::Input" for the type; anonymous namespaces are left out of the name.
std::string ReadableTypeName(const std::type_info& type) {
    // The demangler allocates its result with malloc, so it must be released with free; on failure
    // the pointer is null, free does nothing, and the raw type name is used instead.
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    const std::string anonymous = "(anonymous namespace)::";
    // Nested anonymous namespaces leave several markers in one name, so the search repeats until
    // none is found.
    for (auto at = name.find(anonymous); at != std::string::npos; at = name.find(anonymous))
        name.erase(at, anonymous.size());
    return name;
}
}  // namespace

std::size_t detail::NextServiceId() {
    // The counter is shared by all engines in the process, so an id indexes the same service in
    // each engine's table.
    static std::size_t next = 0;
    return next++;
}

// ---- Engine ----------------------------------------------------------------------------

Engine::Engine(std::unique_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_unique<SteppedClock>(1.0 / 60.0)),
      routines_(time_),
      invokes_(time_),
      scenes_(*this) {
    // Read once here so the first frame measures from construction. With the default stepped clock
    // this reads 1/60 and the first frame reads 2/60, giving a delta of 1/60 rather than 0.
    lastClock_ = clock_->Now();
    Provide<CompletionQueue>(&completions_);
    AdoptSubsystem(std::make_unique<CompletionDrain>(completions_));
    // Engines on one thread nest: creating B while A is current and then destroying B makes A
    // current again.
    previousCurrent_ = currentEngine;
    currentEngine = this;
}

Engine::~Engine() {
    // Scenes go first, because their objects' last hooks may still use routines, services and
    // subsystems.
    scenes_.UnloadEverything();
    routines_.StopEverything();
    // The phase and watcher lists hold raw pointers into subsystems_, so they are emptied before
    // the subsystems die. Subsystems and owned services are then popped from the back, so later
    // ones, which may depend on earlier ones, go first.
    for (auto& list : phaseLists_) list.clear();
    objectWatchers_.clear();
    while (!subsystems_.empty()) subsystems_.pop_back();
    while (!ownedServices_.empty()) ownedServices_.pop_back();
    if (currentEngine == this) currentEngine = previousCurrent_;
}

Engine* Engine::Current() {
    return currentEngine;
}

void Engine::SetTimeScale(float scale) {
    // A refused value leaves the old scale in place. Zero is allowed and pauses scaled time; NaN
    // and infinity would spoil every later time sum.
    if (!ENGINE_ASSERT(std::isfinite(scale) && scale >= 0.f,
                       "SetTimeScale: the time scale must be finite and not negative"))
        return;
    time_.timeScale = scale;
}

void Engine::SetFixedDeltaTime(float seconds) {
    // Zero is refused here, unlike for the time scale, because RunFixedSteps divides by the step.
    if (!ENGINE_ASSERT(std::isfinite(seconds) && seconds > 0.f,
                       "SetFixedDeltaTime: the fixed step must be finite and above 0"))
        return;
    time_.fixedDeltaTime = seconds;
}

void Engine::SetServiceSlot(std::size_t id, void* service, const std::type_info& type) {
    // Ids are handed out process-wide, so this table can have gaps: setting id 3 in an empty table
    // makes four slots, with 0 to 2 null.
    if (id >= services_.size()) {
        services_.resize(id + 1, nullptr);
        serviceTypes_.resize(id + 1, nullptr);
    }
    // Only the first call for an id records its type and its place in the listing order. Replacing
    // or clearing the service later keeps both.
    if (!serviceTypes_[id]) {
        serviceTypes_[id] = &type;
        serviceOrder_.push_back(id);
    }
    services_[id] = service;
}

std::vector<Engine::ServiceInfo> Engine::ListServices() const {
    std::vector<ServiceInfo> list;
    for (const auto& subsystem : subsystems_) {
        const Subsystem& held = *subsystem;  // typeid of a plain reference: no side effects
        list.push_back(
            {ReadableTypeName(typeid(held)), true, true, held.Phases(), held.Priority()});
    }
    for (const std::size_t id : serviceOrder_) {
        void* service = services_[id];
        // A slot that was set and later cleared keeps its id in serviceOrder_ but has nothing to
        // list.
        if (!service) continue;
        // A subsystem answers `Get` as its own type, which is listed above already.
        const bool isSubsystem =
            std::any_of(subsystems_.begin(), subsystems_.end(), [&](const auto& subsystem) {
                // The comparison is by readable name, with anonymous namespaces already stripped,
                // not by type identity.
                return ReadableTypeName(typeid(*subsystem)) == ReadableTypeName(*serviceTypes_[id]);
            });
        if (isSubsystem) continue;
        // A service counts as owned when ownedServices_ holds the very same pointer; otherwise the
        // engine only borrows it.
        const bool owned = std::any_of(ownedServices_.begin(), ownedServices_.end(),
                                       [&](const auto& held) { return held.get() == service; });
        list.push_back({ReadableTypeName(*serviceTypes_[id]), false, owned, 0, 0});
    }
    return list;
}

void Engine::AdoptSubsystem(std::unique_ptr<Subsystem> subsystem) {
    subsystems_.push_back(std::move(subsystem));
    phaseListsStale_ = true;
    // During a frame RunPhase may be walking one of these lists, and a rebuild would clear it
    // underneath the loop. The stale flag defers the rebuild to the next phase; between frames it
    // can happen at once.
    if (!time_.inFrame) RebuildPhaseLists();
}

void Engine::RebuildPhaseLists() {
    phaseListsStale_ = false;
    objectWatchers_.clear();
    for (int phase = 0; phase < kFramePhaseCount; ++phase) {
        auto& list = phaseLists_[phase];
        list.clear();
        for (const auto& subsystem : subsystems_) {
            // Phases is a bit mask, so one subsystem can land in several lists.
            if (subsystem->Phases() & PhaseBit(static_cast<FramePhase>(phase)))
                list.push_back(subsystem.get());
        }
        // Stable: equal priorities keep the order they were added in.
        std::stable_sort(list.begin(), list.end(), [](const Subsystem* a, const Subsystem* b) {
            return a->Priority() < b->Priority();
        });
    }
    // Watchers keep the order in which they were adopted; priority plays no part here.
    for (const auto& subsystem : subsystems_) {
        if (subsystem->WatchesObjects()) objectWatchers_.push_back(subsystem.get());
    }
}

// The loop goes by index and rereads the size, so a watcher that adopts a subsystem between
// frames, which rebuilds this list, leaves no dangling iterator.
void Engine::NotifyObjectChanged(GameObject& object, ObjectChange change) {
    for (std::size_t i = 0; i < objectWatchers_.size(); ++i)
        objectWatchers_[i]->OnObjectChanged(object, change);
}

// Negative priorities run before the engine's own work, zero and above after it. With priorities
// -10, 0 and 5 the order is -10, own, 0, 5.
template <class OwnWork>
void Engine::RunPhase(FramePhase phase, float delta, OwnWork&& own) {
    // A subsystem added during the frame joins at the next phase boundary.
    if (phaseListsStale_) RebuildPhaseLists();
    const auto& list = phaseLists_[static_cast<int>(phase)];
    std::size_t i = 0;
    for (; i < list.size() && list[i]->Priority() < 0; ++i) list[i]->Run(phase, delta);
    own();
    for (; i < list.size(); ++i) list[i]->Run(phase, delta);
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count; ++i) RunFrame();
}

void Engine::RunFrame() {
    time_.inFrame = true;
    const double now = clock_->Now();
    // Clamped at zero so a clock that steps back cannot make time run backwards.
    const float realDelta = static_cast<float>(std::max(0.0, now - lastClock_));
    lastClock_ = now;
    time_.unscaledDeltaTime = realDelta;
    time_.unscaledTime += realDelta;
    // The clamp applies before the scale. A real frame of 0.5 s with a limit of 1/3 s and a scale
    // of 2 gives about 0.667 s of game time, while unscaledTime still gains the full 0.5 s.
    time_.deltaTime = std::min(realDelta, time_.maximumDeltaTime) * time_.timeScale;
    time_.time += time_.deltaTime;
    const float delta = time_.deltaTime;

    RunPhase(FramePhase::Input, delta, [] {});
    RunPhase(FramePhase::FrameStart, delta, [this] { scenes_.ProcessPending(); });
    // Runs before the fixed steps so that components of a scene loaded just now get Start before
    // their first FixedUpdate.
    RunPendingStarts();
    RunFixedSteps();
    RunPhase(FramePhase::Update, delta, [this] {
        // A second round, for components added or enabled since the first one, for example by a
        // fixed step; they can then update in this same frame.
        RunPendingStarts();
        RunUpdates(updateList_, &Component::Update);
    });
    RunPhase(FramePhase::Routines, delta, [this] {
        routines_.ResumeDue();
        invokes_.Advance();
    });
    RunPhase(FramePhase::Tweens, delta, [] {});
    RunPhase(FramePhase::LateUpdate, delta,
             [this] { RunUpdates(lateList_, &Component::LateUpdate); });
    RunPhase(FramePhase::UI, delta, [] {});
    // Placed before Audio and Draw so that objects destroyed by the updates are gone when those
    // phases run. A Destroy requested in Audio or Draw waits for the next frame's pass.
    ProcessDestroyQueue();
    RunPhase(FramePhase::Audio, delta, [] {});
    RunPhase(FramePhase::Draw, delta, [] {});
    ++time_.frameCount;
    time_.inFrame = false;
}

void Engine::RunFixedSteps() {
    const float step = time_.fixedDeltaTime;
    if (step <= 0.f) return;
    // Leftover time carries over between frames. With a 0.02 s step and frames of 1/60 s, the
    // first frame runs no step and each of the next five runs one, which makes five steps in 0.1
    // s.
    fixedAccumulator_ += time_.deltaTime;
    // A small tolerance keeps float frame times from skipping a step that is due.
    int due = static_cast<int>((fixedAccumulator_ + 1e-6) / step);
    if (due <= 0) return;
    // All due steps are paid for, including those skipped below, so a long frame leaves no
    // backlog. The tolerance can take slightly more than has accumulated, hence the floor at zero.
    fixedAccumulator_ = std::max(0.0, fixedAccumulator_ - static_cast<double>(due) * step);
    if (due > kMaxFixedStepsPerFrame) {
        Log::Warning("Skipped " + std::to_string(due - kMaxFixedStepsPerFrame) +
                     " fixed steps in one frame: the fixed step is too small for the time scale");
        // Skipped steps still advance fixedTime, so it keeps pace with scaled time although no
        // hooks ran for them.
        time_.fixedTime += static_cast<double>(due - kMaxFixedStepsPerFrame) * step;
        due = kMaxFixedStepsPerFrame;
    }
    // Hooks that read deltaTime during a fixed step must see the step length, so the frame's value
    // is set aside and put back for the later phases.
    const float frameDelta = time_.deltaTime;
    time_.inFixedStep = true;
    time_.deltaTime = step;
    for (int i = 0; i < due; ++i) RunOneFixedStep();
    time_.deltaTime = frameDelta;
    time_.inFixedStep = false;
}

void Engine::RunOneFixedStep() {
    const float step = time_.fixedDeltaTime;
    // Advanced before the hooks, so they see the time at the end of the step they simulate.
    time_.fixedTime += step;
    RunPhase(FramePhase::BeforeFixedStep, step, [] {});
    RunPhase(FramePhase::FixedStep, step,
             [this] { RunUpdates(fixedList_, &Component::FixedUpdate); });
    RunPhase(FramePhase::AfterFixedStep, step, [] {});
}

void Engine::RunUpdates(std::vector<Ref<Component>>& list, void (Component::*hook)()) {
    // Components added meanwhile wait for the next frame.
    const std::size_t count = list.size();
    // Dead entries are only noted during the loop and erased after it, since erasing midway would
    // shift the entries still to be visited.
    bool stale = false;
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = list[i].Get();
        if (!component) {
            stale = true;
            continue;
        }
        // A disabled component stays on the list and is passed over, so it resumes its old place
        // once enabled again. The flags are read at each turn, so a component disabled or
        // destroyed by an earlier hook is skipped in the same pass.
        if (component->started_ && component->enabledCalled_ && !component->destroyRequested_) {
            (component->*hook)();
        }
    }
    if (stale) std::erase_if(list, [](const Ref<Component>& r) { return !r; });
}

void Engine::RunPendingStarts() {
    // The count is fixed up front: a component attached by another's Start waits for the next
    // call. Indexing is needed because such an attach can reallocate the list.
    const std::size_t count = startList_.size();
    bool stale = false;
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = startList_[i].Get();
        if (!component || component->started_) {
            stale = true;
            continue;
        }
        // A component that is not enabled stays in the list unstarted, and gets its Start on the
        // first call after it is enabled.
        if (component->enabledCalled_ && !component->destroyRequested_) {
            // Set before the hook, so a nested call from within Start cannot start the component
            // twice.
            component->started_ = true;
            stale = true;
            component->Start();
        }
    }
    if (stale) {
        std::erase_if(startList_, [](const Ref<Component>& r) { return !r || r->started_; });
    }
}

GameObject& Engine::CreateObject(std::string name, Transform* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *object;
    if (parent) {
        GameObject& parentObject = parent->GetGameObject();
        // The parent's list owns the child, while parent_ is only a back pointer; both must be set
        // together. The reference stays valid after the move because the object itself does not
        // change address.
        ref.parent_ = &parentObject;
        parentObject.children_.push_back(std::move(object));
        // The flag is set directly, with no hooks to run, because a new object has no components
        // yet.
        ref.activeInHierarchy_ = parentObject.ActiveInHierarchy();
    } else {
        scenes_.SceneForNewObjects().AddRoot(std::move(object));
        ref.activeInHierarchy_ = true;
    }
    return ref;
}

// Like CreateObject without a parent, except that the caller names the scene instead of taking the
// one for new objects.
GameObject& Engine::CreateRootIn(Scene& scene, std::string name) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *object;
    scene.AddRoot(std::move(object));
    ref.activeInHierarchy_ = true;
    return ref;
}

void Engine::OnComponentAttached(Component& component) {
    component.addOrder_ = nextAddOrder_++;
    const ComponentIndex::Bucket& bucket = index_.Add(component);
    if (bucket.receivers) component.GetGameObject().LinkReceivers(component, bucket.receivers);
    // Inactive components join the start and frame lists too; the flags checked by the list
    // runners keep them quiet until they are enabled.
    startList_.emplace_back(&component);
    JoinFrameLists(component, component.frameHooks_);
    // While a build is open, Awake is put off so that hooks find the whole tree in place.
    // Otherwise a component on an active object wakes immediately, and one on an inactive object
    // stays asleep.
    if (buildDepth_) {
        pendingAwake_.emplace_back(&component);
    } else if (component.GetGameObject().ActiveInHierarchy()) {
        AwakenAndEnable(component);
    }
}

void Engine::JoinFrameLists(Component& component, FrameHooks hooks) {
    if (HasHooks(hooks, FrameHooks::Update)) updateList_.emplace_back(&component);
    if (HasHooks(hooks, FrameHooks::FixedUpdate)) fixedList_.emplace_back(&component);
    if (HasHooks(hooks, FrameHooks::LateUpdate)) lateList_.emplace_back(&component);
}

void Engine::AwakenAndEnable(Component& component) {
    GameObject& object = component.GetGameObject();
    // An object destroyed before its components woke (a duplicate removing itself in a
    // sibling's Awake, say) never wakes the rest of them.
    if (component.destroyRequested_ || object.IsDestroyRequested()) return;
    if (!component.awakened_) {
        // Set before the call so that Awake runs once even if it leads back here.
        component.awakened_ = true;
        component.Awake();
    }
    // Checked after Awake because that hook may have disabled the component or deactivated its
    // object.
    if (component.enabled_ && !component.enabledCalled_ && object.ActiveInHierarchy()) {
        component.enabledCalled_ = true;
        component.OnEnable();
    }
}

void Engine::DisableComponent(Component& component) {
    // enabledCalled_ pairs the hooks: OnDisable runs only after an OnEnable, and clearing the flag
    // first stops a nested call from running it again.
    if (!component.enabledCalled_) return;
    component.enabledCalled_ = false;
    component.OnDisable();
}

void Engine::EndBuild() {
    // Builds nest, and only closing the outermost one releases the hooks. A call with no build
    // open does nothing.
    if (buildDepth_ == 0 || --buildDepth_ > 0) return;
    // Taken out before any hook runs, so a build that a hook opens collects into a fresh list.
    auto pending = std::move(pendingAwake_);
    pendingAwake_.clear();
    ReleaseHeld(std::move(pending));
}

std::vector<Ref<Component>> Engine::HoldBuild() {
    if (!ENGINE_ASSERT(buildDepth_ == 1, "only the outermost build can be held")) {
        if (buildDepth_ > 0) --buildDepth_;  // the outer build runs the hooks
        return {};
    }
    // Closes the build without running its hooks. The caller now holds the sleeping components and
    // must pass them to ReleaseHeld for them to wake.
    buildDepth_ = 0;
    auto held = std::move(pendingAwake_);
    pendingAwake_.clear();
    return held;
}

void Engine::ReleaseHeld(std::vector<Ref<Component>> held) {
    for (const auto& ref : held) {
        Component* component = ref.Get();
        // Checked at each turn, since an earlier hook in this loop may have destroyed the
        // component or deactivated its object.
        if (component && component->GetGameObject().ActiveInHierarchy())
            AwakenAndEnable(*component);
    }
}

void Engine::Destroy(GameObject* object) {
    // Null and repeated requests are ignored, so an object is queued only once.
    if (!object || object->destroyRequested_) return;
    object->destroyRequested_ = true;
    destroyObjects_.emplace_back(object);
}

void Engine::Destroy(Component* component) {
    if (!component || component->destroyRequested_) return;
    component->destroyRequested_ = true;
    destroyComponents_.emplace_back(component);
}

void Engine::TearDown(GameObject& root, std::vector<GameObject*>& doomed) {
    const std::size_t first = doomed.size();
    root.CollectSubtree(doomed);
    const std::size_t end = doomed.size();
    // The whole subtree is marked before any hook runs, so a hook calling Destroy on one of these
    // objects queues nothing, and tornDown_ keeps DestroyTrees from starting on it again.
    for (std::size_t i = first; i < end; ++i) {
        doomed[i]->destroyRequested_ = true;
        doomed[i]->tornDown_ = true;
    }
    // Objects are freed only when the destroy pass removes them, so the hooks below cannot
    // free what the list points at; they may move objects, which the pass then collects.
    for (std::size_t i = first; i < end; ++i) {
        GameObject& object = *doomed[i];
        // OnDisable runs across the whole subtree before the first OnDestroy, so no component is
        // still enabled when another is destroyed. The size is reread because a hook may add
        // components.
        for (std::size_t c = 0; c < object.components_.size(); ++c)
            DisableComponent(*object.components_[c]);
    }
    for (std::size_t i = first; i < end; ++i) {
        GameObject& object = *doomed[i];
        object.activeInHierarchy_ = false;
        for (std::size_t c = 0; c < object.components_.size(); ++c) {
            Component& component = *object.components_[c];
            // A component that never woke gets no OnDestroy.
            if (component.awakened_ && !component.destroyRequested_) {
                component.destroyRequested_ = true;
                component.OnDestroy();
            }
            component.destroyRequested_ = true;
            // Comes after OnDestroy so that routines started by that hook are stopped as well.
            routines_.StopAll(&component);
            invokes_.Cancel(component, {});
        }
    }
}

void Engine::DestroyTrees(const std::vector<GameObject*>& roots) {
    std::vector<GameObject*> doomed;
    for (GameObject* root : roots) {
        if (!root->tornDown_) TearDown(*root, doomed);
    }
    // A live object the hooks moved under a doomed one goes with it, hooks included.
    for (std::size_t checked = 0; checked < doomed.size();) {
        // Each round examines only the objects the previous one appended. With three doomed
        // objects and one live object moved under them, the second round looks at index 3 alone,
        // and the loop ends when a round adds nothing.
        const std::size_t end = doomed.size();
        for (std::size_t i = checked; i < end; ++i) {
            for (std::size_t c = 0; c < doomed[i]->children_.size(); ++c) {
                GameObject& child = *doomed[i]->children_[c];
                if (!child.tornDown_) TearDown(child, doomed);
            }
        }
        checked = end;
    }
    RemoveDoomed(doomed);
}

void Engine::RemoveDoomed(const std::vector<GameObject*>& doomed) {
    // The top of each doomed fragment leaves its container; the rest go with it. Hooks may
    // have detached a doomed child from its dying parent (into a scene or under a live
    // object): it is a top then, and is collected where it is now. Each container is
    // compacted once, so removing many siblings costs one pass, not one search each.
    std::vector<std::vector<std::unique_ptr<GameObject>>*> containers;
    for (GameObject* object : doomed) {
        GameObject* parent = object->parent_;
        // An object whose parent is also torn down is freed through that parent, so only tops are
        // flagged.
        if (parent && parent->tornDown_) continue;
        auto* container = parent           ? &parent->children_
                          : object->scene_ ? &object->scene_->roots_
                                           : nullptr;
        if (!container) continue;
        object->removalPending_ = true;
        containers.push_back(container);
    }
    // Ten doomed siblings enter the same list ten times; sorting brings the repeats together so
    // that unique leaves one.
    std::sort(containers.begin(), containers.end());
    containers.erase(std::unique(containers.begin(), containers.end()), containers.end());

    std::vector<std::unique_ptr<GameObject>> removed;
    // The doomed count bounds the number of tops, so the vector does not reallocate while it is
    // filled.
    removed.reserve(doomed.size());
    for (auto* container : containers) {
        std::erase_if(*container, [&removed](std::unique_ptr<GameObject>& object) {
            if (!object->removalPending_) return false;
            removed.push_back(std::move(object));
            return true;
        });
    }
    // Freed only now, when no container holds an empty slot.
    removed.clear();
}

void Engine::RemoveComponent(Component& component) {
    GameObject& object = component.GetGameObject();
    // Receiver links hold raw pointers to the component, so they go before it is freed.
    std::erase_if(object.receivers_, [&](const GameObject::ReceiverLink& link) {
        return link.component == &component;
    });
    auto& list = object.components_;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const auto& c) { return c.get() == &component; });
    if (it != list.end()) {
        // Moved out before the erase, so its destructor runs on leaving this block, when the list
        // no longer holds it. The reference passed in is dead afterwards.
        auto doomed = std::move(*it);
        list.erase(it);
    }
}

void Engine::ProcessDestroyQueue() {
    // Hooks run here may destroy more, so the loop goes on until both queues stay empty.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        // The queue is moved aside so that requests made by hooks gather in a new one for the next
        // round.
        auto objects = std::move(destroyObjects_);
        destroyObjects_.clear();
        std::vector<GameObject*> roots;
        roots.reserve(objects.size());
        for (auto& ref : objects) {
            if (GameObject* object = ref.Get()) roots.push_back(object);
        }
        if (!roots.empty()) DestroyTrees(roots);
        auto components = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& ref : components) {
            Component* component = ref.Get();
            if (!component) continue;
            DisableComponent(*component);
            if (component->awakened_) component->OnDestroy();
            // Routines stop before the component is freed, because their frames may refer to it.
            routines_.StopAll(component);
            invokes_.Cancel(*component, {});
            RemoveComponent(*component);
        }
    }
}

// Ranks a component by where its root lives: the index of the loaded scene, or one past the last
// for the persistent scene. With two scenes loaded the ranks are 0, 1 and 2, and -1 means it must
// not be found.
int Engine::FindRank(const Component& component, bool includeInactive) const {
    if (component.destroyRequested_) return -1;
    const GameObject* root = &component.GetGameObject();
    if (!includeInactive && !root->ActiveInHierarchy()) return -1;
    for (;; root = root->parent_) {
        // The flag is tested on each ancestor, because Destroy marks only the object it was given
        // and its descendants are not marked until teardown.
        if (root->destroyRequested_) return -1;
        if (!root->parent_) break;
    }
    const int count = scenes_.SceneCount();
    for (int i = 0; i < count; ++i) {
        if (scenes_.GetSceneAt(i) == root->scene_) return i;
    }
    // A root in a scene that is neither loaded nor persistent gives -1.
    return root->scene_ == &scenes_.Persistent() ? count : -1;
}

void Engine::ForEachRoot(const std::function<void(GameObject&)>& visit) const {
    // By index: a visit may add roots, which are then visited too.
    auto visitScene = [&visit](const Scene& scene) {
        for (std::size_t i = 0; i < scene.roots_.size(); ++i) visit(*scene.roots_[i]);
    };
    // Loaded scenes come first and the persistent one last, the same order as the ranks from
    // FindRank.
    for (int i = 0; i < scenes_.SceneCount(); ++i) visitScene(*scenes_.GetSceneAt(i));
    visitScene(scenes_.Persistent());
}

}  // namespace engine
