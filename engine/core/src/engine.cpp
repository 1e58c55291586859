/*
 * Runs the frame loop and the life cycle of objects and components. RunFrame advances the time,
 * then goes through the phases in a fixed order, each mixing subsystems with the engine's own
 * work. Attached components enter the start and update lists, and flags on each component decide
 * which callbacks are due. Destruction is only requested at first and carried out late in the
 * frame. Callbacks may attach, disable or destroy things at almost any point, so the lists hold
 * weak references, loops use indexes and flags are set before the callback they guard.
 */
#include "engine/engine.h"

#include <algorithm>

#include "engine/log.h"

namespace engine {
namespace {
// Held per thread. The engine constructor saves the previous value and the destructor puts it
// back, so engines can be nested on one thread.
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
}  // namespace

std::size_t detail::NextServiceId() {
    static std::size_t next = 0;
    return next++;
}

// ---- Engine ----------------------------------------------------------------------------

Engine::Engine(std::unique_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_unique<SteppedClock>(1.0 / 60.0)),
      routines_(time_),
      invokes_(time_),
      scenes_(*this) {
    // Read here so the first frame measures the time since construction, not since the clock's own
    // zero.
    lastClock_ = clock_->Now();
    Provide<CompletionQueue>(&completions_);
    AdoptSubsystem(std::make_unique<CompletionDrain>(completions_));
    previousCurrent_ = currentEngine;
    currentEngine = this;
}

Engine::~Engine() {
    // Scenes are unloaded while routines, subsystems and services still exist, because component
    // teardown can call on them. The lists of raw subsystem pointers are emptied before the
    // subsystems go, and both subsystems and owned services go last in, first out.
    scenes_.UnloadEverything();
    routines_.StopEverything();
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
    // Negative and NaN scales become 0, so scaled time can stop but not run backwards.
    time_.timeScale = std::max(0.f, scale);
}

void Engine::SetServiceSlot(std::size_t id, void* service) {
    if (id >= services_.size()) services_.resize(id + 1, nullptr);
    services_[id] = service;
}

void Engine::AdoptSubsystem(std::unique_ptr<Subsystem> subsystem) {
    subsystems_.push_back(std::move(subsystem));
    phaseListsStale_ = true;
    // During a frame a phase may be walking these lists, so the rebuild is then left to the next
    // RunPhase.
    if (!time_.inFrame) RebuildPhaseLists();
}

void Engine::RebuildPhaseLists() {
    phaseListsStale_ = false;
    objectWatchers_.clear();
    for (int phase = 0; phase < kFramePhaseCount; ++phase) {
        auto& list = phaseLists_[phase];
        list.clear();
        for (const auto& subsystem : subsystems_) {
            if (subsystem->Phases() & PhaseBit(static_cast<FramePhase>(phase)))
                list.push_back(subsystem.get());
        }
        // Stable: equal priorities keep the order they were added in.
        std::stable_sort(list.begin(), list.end(), [](const Subsystem* a, const Subsystem* b) {
            return a->Priority() < b->Priority();
        });
    }
    for (const auto& subsystem : subsystems_) {
        if (subsystem->WatchesObjects()) objectWatchers_.push_back(subsystem.get());
    }
}

void Engine::NotifyObjectChanged(GameObject& object, ObjectChange change) {
    // Indexed because a watcher that adds a subsystem between frames causes this list to be
    // rebuilt during the loop.
    for (std::size_t i = 0; i < objectWatchers_.size(); ++i)
        objectWatchers_[i]->OnObjectChanged(object, change);
}

template <class OwnWork>
void Engine::RunPhase(FramePhase phase, float delta, OwnWork&& own) {
    // A subsystem added during the frame joins at the next phase boundary.
    if (phaseListsStale_) RebuildPhaseLists();
    const auto& list = phaseLists_[static_cast<int>(phase)];
    // Subsystems with a negative priority run before the engine's own work, the rest after it.
    // With priorities -10, 0 and 5 the order is -10, own work, 0, 5.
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
    // A clock that steps back gives a delta of zero rather than a negative one.
    const float realDelta = static_cast<float>(std::max(0.0, now - lastClock_));
    lastClock_ = now;
    time_.unscaledDeltaTime = realDelta;
    time_.unscaledTime += realDelta;
    // The limit applies before the scale. With a maximum of 0.1 and a scale of 2, a frame of 0.5
    // seconds advances scaled time by 0.2, while unscaledTime still gains the full 0.5.
    time_.deltaTime = std::min(realDelta, time_.maximumDeltaTime) * time_.timeScale;
    time_.time += time_.deltaTime;
    const float delta = time_.deltaTime;

    RunPhase(FramePhase::Input, delta, [] {});
    RunPhase(FramePhase::FrameStart, delta, [this] { scenes_.ProcessPending(); });
    // Started before the fixed steps, so components already waiting can take part in them.
    RunPendingStarts();
    RunFixedSteps();
    RunPhase(FramePhase::Update, delta, [this] {
        // Catches components attached or enabled since the first pass, so their Start still comes
        // before their first Update.
        RunPendingStarts();
        RunUpdates(updateList_, &Component::wantsUpdate_, &Component::Update);
    });
    RunPhase(FramePhase::Routines, delta, [this] {
        routines_.ResumeDue();
        invokes_.Advance();
    });
    RunPhase(FramePhase::Tweens, delta, [] {});
    RunPhase(FramePhase::LateUpdate, delta, [this] {
        RunUpdates(lateList_, &Component::wantsLateUpdate_, &Component::LateUpdate);
    });
    RunPhase(FramePhase::UI, delta, [] {});
    // Done ahead of Draw, so objects whose destruction was requested earlier in the frame are gone
    // by then.
    ProcessDestroyQueue();
    RunPhase(FramePhase::Audio, delta, [] {});
    RunPhase(FramePhase::Draw, delta, [] {});
    ++time_.frameCount;
    time_.inFrame = false;
}

void Engine::RunFixedSteps() {
    const float step = time_.fixedDeltaTime;
    if (step <= 0.f) return;
    fixedAccumulator_ += time_.deltaTime;
    // A small tolerance keeps float frame times from skipping a step that is due.
    int due = static_cast<int>((fixedAccumulator_ + 1e-6) / step);
    if (due <= 0) return;
    // The remainder carries over: with a step of 0.02 and 0.05 accumulated, two steps are due and
    // 0.01 stays. The tolerance can count a step slightly early, which would leave a tiny negative
    // rest, hence the clamp to zero.
    fixedAccumulator_ = std::max(0.0, fixedAccumulator_ - static_cast<double>(due) * step);
    if (due > kMaxFixedStepsPerFrame) {
        Log::Warning("Skipped " + std::to_string(due - kMaxFixedStepsPerFrame) +
                     " fixed steps in one frame: the fixed step is too small for the time scale");
        // Skipped steps are not simulated later, but fixedTime still moves over them so it does
        // not fall behind scaled time. If three steps too many are due, it jumps by three steps
        // before the allowed ones run.
        time_.fixedTime += static_cast<double>(due - kMaxFixedStepsPerFrame) * step;
        due = kMaxFixedStepsPerFrame;
    }
    const float frameDelta = time_.deltaTime;
    time_.inFixedStep = true;
    // Code that reads deltaTime inside a fixed step must see the step length; the frame's own
    // value is put back after the last step for the later phases.
    time_.deltaTime = step;
    for (int i = 0; i < due; ++i) RunOneFixedStep();
    time_.deltaTime = frameDelta;
    time_.inFixedStep = false;
}

void Engine::RunOneFixedStep() {
    const float step = time_.fixedDeltaTime;
    time_.fixedTime += step;
    RunPhase(FramePhase::BeforeFixedStep, step, [] {});
    RunPhase(FramePhase::FixedStep, step, [this] {
        RunUpdates(fixedList_, &Component::wantsFixedUpdate_, &Component::FixedUpdate);
    });
    RunPhase(FramePhase::AfterFixedStep, step, [] {});
}

void Engine::RunUpdates(std::vector<Ref<Component>>& list, bool Component::*wants,
                        void (Component::*hook)()) {
    // Hooks may attach components, which appends to this list. Taking the count first leaves the
    // new ones for the next pass, and indexing survives a reallocation. Entries are erased only
    // after the loop, so the indexes stay valid.
    const std::size_t count = list.size();
    bool stale = false;
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = list[i].Get();
        if (!component || !(component->*wants)) {
            stale = true;
            continue;
        }
        // A component that is disabled or not yet started is skipped but stays in the list, since
        // it may become due later.
        if (component->started_ && component->enabledCalled_ && !component->destroyRequested_) {
            (component->*hook)();
        }
    }
    if (stale) {
        std::erase_if(list, [wants](const Ref<Component>& r) {
            const Component* c = r.Get();
            return !c || !(c->*wants);
        });
    }
}

void Engine::RunPendingStarts() {
    // Components attached by a Start wait for the next pass. Disabled ones stay in the list until
    // they are enabled, so their Start is delayed, not lost.
    const std::size_t count = startList_.size();
    bool stale = false;
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = startList_[i].Get();
        if (!component || component->started_) {
            stale = true;
            continue;
        }
        if (component->enabledCalled_ && !component->destroyRequested_) {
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
        ref.parent_ = &parentObject;
        parentObject.children_.push_back(std::move(object));
        // Set directly because a new object has no components or children to wake. An object
        // created under an inactive parent begins inactive.
        ref.activeInHierarchy_ = parentObject.ActiveInHierarchy();
    } else {
        scenes_.SceneForNewObjects().AddRoot(std::move(object));
        ref.activeInHierarchy_ = true;
    }
    return ref;
}

GameObject& Engine::CreateRootIn(Scene& scene, std::string name) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *object;
    scene.AddRoot(std::move(object));
    ref.activeInHierarchy_ = true;
    return ref;
}

void Engine::OnComponentAttached(Component& component) {
    // Every component joins all the lists, whichever hooks it has; the update passes later drop
    // those whose wants flag is false.
    startList_.emplace_back(&component);
    updateList_.emplace_back(&component);
    fixedList_.emplace_back(&component);
    lateList_.emplace_back(&component);
    // During a build Awake waits for EndBuild, so it can see the finished objects. Otherwise, on
    // an active object, it runs before the attaching call returns. On an inactive object it waits
    // for activation.
    if (buildDepth_) {
        pendingAwake_.emplace_back(&component);
    } else if (component.GetGameObject().ActiveInHierarchy()) {
        AwakenAndEnable(component);
    }
}

void Engine::AwakenAndEnable(Component& component) {
    GameObject& object = component.GetGameObject();
    // An object destroyed before its components woke (a duplicate removing itself in a
    // sibling's Awake, say) never wakes the rest of them.
    if (component.destroyRequested_ || object.IsDestroyRequested()) return;
    if (!component.awakened_) {
        // Set before the call, so that Awake disabling and enabling its own component does not run
        // Awake a second time. Awake also runs for a disabled component; only OnEnable depends on
        // enabled_.
        component.awakened_ = true;
        component.Awake();
    }
    // Tested after Awake, which may have disabled the component, deactivated the object or,
    // through a nested call, already run OnEnable.
    if (component.enabled_ && !component.enabledCalled_ && object.ActiveInHierarchy()) {
        component.enabledCalled_ = true;
        component.OnEnable();
    }
}

void Engine::DisableComponent(Component& component) {
    // Pairs each OnDisable with an earlier OnEnable, so repeated calls and components that were
    // never enabled do nothing.
    if (!component.enabledCalled_) return;
    component.enabledCalled_ = false;
    component.OnDisable();
}

void Engine::EndBuild() {
    // Only the outermost build wakes components: going from depth 2 to 1 returns here, going from
    // 1 to 0 continues. A call without an open build is ignored.
    if (buildDepth_ == 0 || --buildDepth_ > 0) return;
    // Taken out first, because an Awake may open a build of its own, which fills pendingAwake_
    // again.
    auto pending = std::move(pendingAwake_);
    pendingAwake_.clear();
    for (const auto& ref : pending) {
        Component* component = ref.Get();
        if (component && component->GetGameObject().ActiveInHierarchy())
            AwakenAndEnable(*component);
    }
}

void Engine::Destroy(GameObject* object) {
    // The flag keeps an object from being queued twice. It stays alive until ProcessDestroyQueue,
    // so the caller may still use it for now.
    if (!object || object->destroyRequested_) return;
    object->destroyRequested_ = true;
    destroyObjects_.emplace_back(object);
}

void Engine::Destroy(Component* component) {
    if (!component || component->destroyRequested_) return;
    component->destroyRequested_ = true;
    destroyComponents_.emplace_back(component);
}

void Engine::TearDown(GameObject& root) {
    std::vector<GameObject*> subtree;
    root.CollectSubtree(subtree);
    // Weak references, because the callbacks below may free objects of this subtree. Marking the
    // whole subtree first makes later Destroy calls on these objects do nothing and stops their
    // components from being woken.
    std::vector<Ref<GameObject>> objects(subtree.begin(), subtree.end());
    for (auto& ref : objects) {
        if (GameObject* object = ref.Get()) object->destroyRequested_ = true;
    }
    // Every OnDisable in the subtree runs before the first OnDestroy, so components can still
    // reach each other while they shut down.
    for (auto& ref : objects) {
        GameObject* object = ref.Get();
        if (!object) continue;
        for (std::size_t i = 0; i < object->components_.size(); ++i)
            DisableComponent(*object->components_[i]);
    }
    for (auto& ref : objects) {
        GameObject* object = ref.Get();
        if (!object) continue;
        object->activeInHierarchy_ = false;
        for (std::size_t i = 0; i < object->components_.size(); ++i) {
            Component& component = *object->components_[i];
            if (component.awakened_ && !component.destroyRequested_) {
                component.destroyRequested_ = true;
                component.OnDestroy();
            }
            component.destroyRequested_ = true;
            routines_.StopAll(&component);
            invokes_.Cancel(component, {});
        }
    }
}

void Engine::RemoveObject(GameObject& object) {
    if (GameObject* parent = object.parent_) {
        auto& siblings = parent->children_;
        auto it = std::find_if(siblings.begin(), siblings.end(),
                               [&](const auto& c) { return c.get() == &object; });
        if (it != siblings.end()) {
            // Moved out before the erase, so the object is destroyed at the end of the block, when
            // its parent's list is already consistent again.
            auto doomed = std::move(*it);
            siblings.erase(it);
        }
    } else if (Scene* scene = object.scene_) {
        auto doomed = scene->TakeRoot(object);
    }
}

void Engine::RemoveComponent(Component& component) {
    GameObject& object = component.GetGameObject();
    auto& list = object.components_;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const auto& c) { return c.get() == &component; });
    if (it != list.end()) {
        auto doomed = std::move(*it);
        list.erase(it);
    }
}

void Engine::ProcessDestroyQueue() {
    // Callbacks may request more destruction. Those requests go into the emptied queues and are
    // handled by another round in the same frame.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        auto objects = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& ref : objects) {
            if (GameObject* object = ref.Get()) TearDown(*object);
        }
        // Removal waits until the whole batch is torn down, so callbacks can still reach other
        // objects of the batch. A child freed along with its parent shows up here as an empty
        // reference.
        for (auto& ref : objects) {
            if (GameObject* object = ref.Get()) RemoveObject(*object);
        }
        auto components = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& ref : components) {
            Component* component = ref.Get();
            if (!component) continue;
            DisableComponent(*component);
            if (component->awakened_) component->OnDestroy();
            routines_.StopAll(component);
            invokes_.Cancel(*component, {});
            RemoveComponent(*component);
        }
    }
}

void Engine::ForEachRoot(const std::function<void(GameObject&)>& visit) const {
    auto& scenes = const_cast<SceneManager&>(scenes_);
    // Scenes are visited in index order and persistent roots last.
    for (int i = 0; i < scenes.SceneCount(); ++i) {
        for (GameObject* root : scenes.GetSceneAt(i)->RootObjects()) visit(*root);
    }
    for (GameObject* root : scenes.Persistent().RootObjects()) visit(*root);
}

}  // namespace engine
