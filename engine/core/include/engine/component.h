#pragma once
/// Components: the behaviour attached to scene objects, with the lifecycle hooks the engine
/// calls in the frame order documented in engine.h.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/component_index.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace engine {

class Engine;
class GameObject;
class Transform;
struct Time;

/// The per-frame hooks a component takes part in (a set of flags). The engine calls only the
/// hooks a component declared with `UseFrameHooks`; the others cost nothing.
enum class FrameHooks : std::uint8_t {
    None = 0,
    Update = 1 << 0,
    FixedUpdate = 1 << 1,
    LateUpdate = 1 << 2,
};
constexpr FrameHooks operator|(FrameHooks a, FrameHooks b) {
    return static_cast<FrameHooks>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr FrameHooks operator&(FrameHooks a, FrameHooks b) {
    return static_cast<FrameHooks>(static_cast<std::uint8_t>(a) & static_cast<std::uint8_t>(b));
}
constexpr bool HasHooks(FrameHooks set, FrameHooks hooks) {
    return (set & hooks) == hooks && hooks != FrameHooks::None;
}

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

    /// The per-frame hooks this component declared.
    FrameHooks DeclaredFrameHooks() const { return frameHooks_; }

    // Lifecycle hooks. A component overrides those it needs; the per-frame ones (Update,
    // FixedUpdate, LateUpdate) are called only when declared with `UseFrameHooks`.
    /// Once, when the component first exists on an active object.
    virtual void Awake() {}
    /// Each time it becomes active and enabled.
    virtual void OnEnable() {}
    /// Once, before its first per-frame step.
    virtual void Start() {}
    /// Every frame while active and enabled.
    virtual void Update() {}
    /// Every fixed step while active and enabled.
    virtual void FixedUpdate() {}
    /// Every frame after the routines and tweens.
    virtual void LateUpdate() {}
    /// Each time it stops being active and enabled.
    virtual void OnDisable() {}
    /// Once, when it is destroyed (only when it was awakened).
    virtual void OnDestroy() {}

protected:
    /// Declares per-frame hooks this component uses, adding to those its base classes
    /// declared: `UseFrameHooks(FrameHooks::Update | FrameHooks::LateUpdate)`. Only from the
    /// constructor; adding a component that overrides a hook it did not declare is asserted.
    void UseFrameHooks(FrameHooks hooks);
    /// Makes `fn` callable by name through `Invoke`.
    void ExposeMethod(std::string name, std::function<void()> fn);

private:
    friend class GameObject;
    friend class Engine;
    friend class InvokeScheduler;
    friend class ComponentIndex;

    bool CallExposed(std::string_view method);

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awakened_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;
    FrameHooks frameHooks_ = FrameHooks::None;
    ComponentIndex::Bucket* bucket_ = nullptr;  // its type's entry in the find-by-type index
    std::uint32_t slot_ = 0;
    std::uint64_t addOrder_ = 0;  // when it was attached, for a stable find order
    bool startedRoutines_ = false;
    bool destroyRequested_ = false;
    std::vector<std::pair<std::string, std::function<void()>>> exposed_;
};

namespace detail {
/// True when `Hook` (the address of a per-frame hook as seen from a component type) is an
/// override rather than the base's empty hook.
template <class Hook>
struct IsHookOverride : std::false_type {};
template <class C>
struct IsHookOverride<void (C::*)()> : std::bool_constant<!std::is_same_v<C, Component>> {};

template <class T>
constexpr bool OverridesUpdate() {
    if constexpr (requires { &T::Update; }) return IsHookOverride<decltype(&T::Update)>::value;
    return false;
}
template <class T>
constexpr bool OverridesFixedUpdate() {
    if constexpr (requires { &T::FixedUpdate; })
        return IsHookOverride<decltype(&T::FixedUpdate)>::value;
    return false;
}
template <class T>
constexpr bool OverridesLateUpdate() {
    if constexpr (requires { &T::LateUpdate; })
        return IsHookOverride<decltype(&T::LateUpdate)>::value;
    return false;
}

/// The per-frame hooks type T overrides (itself or through a base).
template <class T>
constexpr FrameHooks OverriddenFrameHooks() {
    return (OverridesUpdate<T>() ? FrameHooks::Update : FrameHooks::None) |
           (OverridesFixedUpdate<T>() ? FrameHooks::FixedUpdate : FrameHooks::None) |
           (OverridesLateUpdate<T>() ? FrameHooks::LateUpdate : FrameHooks::None);
}

/// Asserts when `component` overrides a per-frame hook it never declared (it would never be
/// called). `typeName` names the type in the message.
void CheckDeclaredFrameHooks(const Component& component, FrameHooks overridden,
                             const char* typeName);
}  // namespace detail

/// Asserts that a freshly made T declared every per-frame hook it overrides.
template <class T>
void CheckDeclaredFrameHooks(const T& component) {
    constexpr FrameHooks overridden = detail::OverriddenFrameHooks<T>();
    if constexpr (overridden != FrameHooks::None)
        detail::CheckDeclaredFrameHooks(component, overridden, typeid(T).name());
}

}  // namespace engine
