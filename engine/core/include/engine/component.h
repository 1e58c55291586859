#pragma once
/// Components: the behaviour attached to scene objects, with the lifecycle hooks the engine
/// calls in the frame order documented in engine.h.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {

class Engine;
class GameObject;
class Transform;
struct Time;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& GetGameObject() const { return *gameObject_; }
    Transform& GetTransform() const;
    Engine& GetEngine() const;
    const Time& GetTime() const;
    /// The object's name.
    const std::string& Name() const;

    /// A disabled component gets no per-frame hooks; its object stays as it is.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled, and its object is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    /// Starts a routine owned by this component; it runs at once until its first wait. Refused
    /// (and logged) while the object is inactive.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    /// Stops every routine this component started.
    void StopAllRoutines();

    /// Calls the exposed method `method` after `delaySeconds` of scaled time.
    void Invoke(std::string_view method, float delaySeconds);
    /// Cancels pending calls of `method` (of every method when empty).
    void CancelInvoke(std::string_view method = {});
    bool IsInvoking(std::string_view method) const;

    // Lifecycle hooks. A component overrides those it needs; the per-frame ones it leaves
    // alone cost nothing after their first call.
    /// Once, when the component first exists on an active object.
    virtual void Awake() {}
    /// Each time it becomes active and enabled.
    virtual void OnEnable() {}
    /// Once, before its first per-frame step.
    virtual void Start() {}
    /// Every frame while active and enabled.
    virtual void Update();
    /// Every fixed step while active and enabled.
    virtual void FixedUpdate();
    /// Every frame after the routines and tweens.
    virtual void LateUpdate();
    /// Each time it stops being active and enabled.
    virtual void OnDisable() {}
    /// Once, when it is destroyed (only when it was awakened).
    virtual void OnDestroy() {}

protected:
    /// Makes `fn` callable by name through `Invoke`.
    void ExposeMethod(std::string name, std::function<void()> fn);

private:
    friend class GameObject;
    friend class Engine;
    friend class InvokeScheduler;

    bool CallExposed(std::string_view method);

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awakened_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;
    bool wantsUpdate_ = true;
    bool wantsFixedUpdate_ = true;
    bool wantsLateUpdate_ = true;
    bool startedRoutines_ = false;
    bool destroyRequested_ = false;
    std::vector<std::pair<std::string, std::function<void()>>> exposed_;
};

}  // namespace engine
