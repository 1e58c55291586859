#include "engine/engine.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/settings.h"

namespace engine {
namespace {
thread_local Engine* currentEngine = nullptr;
constexpr int kMaxFixedStepsPerFrame = 8;
}  // namespace

// ---- Engine ----------------------------------------------------------------------------

Engine::Engine(std::unique_ptr<Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_unique<SteppedClock>(1.0 / 60.0)),
      routines_(time_),
      invokes_(time_),
      scenes_(*this),
      ownSettings_(std::make_unique<MemorySettings>()),
      settings_(ownSettings_.get()) {
    lastClock_ = clock_->Now();
    previousCurrent_ = currentEngine;
    currentEngine = this;
}

Engine::~Engine() {
    scenes_.UnloadEverything();
    routines_.StopEverything();
    subsystems_.clear();
    if (currentEngine == this) currentEngine = previousCurrent_;
}

Engine* Engine::Current() {
    return currentEngine;
}

void Engine::SetSettings(SettingsStore* settings) {
    settings_ = settings ? settings : ownSettings_.get();
}

void Engine::SetTimeScale(float scale) {
    time_.timeScale = std::max(0.f, scale);
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count; ++i) RunFrame();
}

void Engine::RunFrame() {
    time_.inFrame = true;
    const double now = clock_->Now();
    const float realDelta = static_cast<float>(std::max(0.0, now - lastClock_));
    lastClock_ = now;
    time_.unscaledDeltaTime = realDelta;
    time_.unscaledTime += realDelta;
    time_.deltaTime = std::min(realDelta, time_.maximumDeltaTime) * time_.timeScale;
    time_.time += time_.deltaTime;

    scenes_.ProcessPending();
    for (std::size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->BeginFrame();

    RunPendingStarts();
    RunFixedSteps();

    RunPendingStarts();
    RunUpdates(updateList_, &Component::wantsUpdate_, &Component::Update);
    routines_.ResumeDue();
    invokes_.Advance();
    for (std::size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->Advance();
    RunUpdates(lateList_, &Component::wantsLateUpdate_, &Component::LateUpdate);

    ProcessDestroyQueue();
    for (std::size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->Draw();
    ++time_.frameCount;
    time_.inFrame = false;
}

void Engine::RunFixedSteps() {
    fixedAccumulator_ += time_.deltaTime;
    const float frameDelta = time_.deltaTime;
    int steps = 0;
    // A small tolerance keeps float frame times from skipping a step that is due.
    while (fixedAccumulator_ + 1e-6 >= time_.fixedDeltaTime && steps < kMaxFixedStepsPerFrame) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        ++steps;
        time_.inFixedStep = true;
        time_.deltaTime = time_.fixedDeltaTime;
        time_.fixedTime += time_.fixedDeltaTime;
        RunUpdates(fixedList_, &Component::wantsFixedUpdate_, &Component::FixedUpdate);
        time_.inFixedStep = false;
        time_.deltaTime = frameDelta;
        for (std::size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->AfterFixedStep();
    }
    if (steps == kMaxFixedStepsPerFrame) fixedAccumulator_ = 0;  // drop the backlog after a hitch
}

void Engine::RunUpdates(std::vector<Ref<Component>>& list, bool Component::*wants,
                        void (Component::*hook)()) {
    const std::size_t count = list.size();
    bool stale = false;
    for (std::size_t i = 0; i < count; ++i) {
        Component* component = list[i].Get();
        if (!component || !(component->*wants)) {
            stale = true;
            continue;
        }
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
    startList_.emplace_back(&component);
    updateList_.emplace_back(&component);
    fixedList_.emplace_back(&component);
    lateList_.emplace_back(&component);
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
        component.awakened_ = true;
        component.Awake();
    }
    if (component.enabled_ && !component.enabledCalled_ && object.ActiveInHierarchy()) {
        component.enabledCalled_ = true;
        component.OnEnable();
    }
}

void Engine::DisableComponent(Component& component) {
    if (!component.enabledCalled_) return;
    component.enabledCalled_ = false;
    component.OnDisable();
}

void Engine::EndBuild() {
    if (buildDepth_ == 0 || --buildDepth_ > 0) return;
    auto pending = std::move(pendingAwake_);
    pendingAwake_.clear();
    for (const auto& ref : pending) {
        Component* component = ref.Get();
        if (component && component->GetGameObject().ActiveInHierarchy())
            AwakenAndEnable(*component);
    }
}

void Engine::Destroy(GameObject* object) {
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
    std::vector<Ref<GameObject>> objects(subtree.begin(), subtree.end());
    for (auto& ref : objects) {
        if (GameObject* object = ref.Get()) object->destroyRequested_ = true;
    }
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
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        auto objects = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& ref : objects) {
            if (GameObject* object = ref.Get()) TearDown(*object);
        }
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
    for (int i = 0; i < scenes.SceneCount(); ++i) {
        for (GameObject* root : scenes.GetSceneAt(i)->RootObjects()) visit(*root);
    }
    for (GameObject* root : scenes.Persistent().RootObjects()) visit(*root);
}

}  // namespace engine
