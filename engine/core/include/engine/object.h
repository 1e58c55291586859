#pragma once
/// Base of scene objects and components, and the weak reference that tests empty once its
/// target has been destroyed.

#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>

#include "engine/liveness.h"

namespace engine {

/// Anything a `Ref` can point at: scene objects and components.
class Object {
public:
    Object() : life_(std::make_shared<Liveness>()) {}
    virtual ~Object() { life_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// False once the object has been destroyed (the end of the frame of its `Destroy`).
    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<Liveness>& Life() const { return life_; }

protected:
    void MarkDead() { life_->alive = false; }

private:
    std::shared_ptr<Liveness> life_;
};

/// A weak reference to an object or component. It never keeps its target alive and tests
/// empty from the moment the target is destroyed. Two references compare equal when they
/// point at the same live target or are both empty.
///
/// Main thread only: the liveness flag is a plain bool that the main thread clears, so a
/// reference must not be tested or followed on another thread. A worker may carry one (copy
/// and destroy it) and hand it back through the `CompletionQueue`, where it is tested.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : target_(target), life_(target ? target->Life() : nullptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : Ref(static_cast<T*>(other.Get())) {}

    /// The target, or nullptr when empty or destroyed.
    T* Get() const { return life_ && life_->alive ? target_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        assert(Get() && "dereferencing an empty Ref");
        return Get();
    }
    T& operator*() const { return *operator->(); }
    void Reset() {
        target_ = nullptr;
        life_.reset();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    T* target_ = nullptr;
    std::shared_ptr<Liveness> life_;
};

}  // namespace engine
