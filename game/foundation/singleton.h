#pragma once
/// Scene-wide managers: one static slot per manager class that other components read through
/// `Ins()`, filled when the manager's component wakes.

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"

namespace WLExtension {

/// Base of a manager that exists once per scene; `T` is the deriving manager class itself.
/// The slot never keeps the manager alive and does not make it survive scene loads: it reads
/// empty once the manager's object is destroyed, until another `T` wakes.
template <class T>
class Singleton : public engine::Component {
public:
    /// The manager registered last, or null before any `T` woke or after it was destroyed.
    /// Never searches the scene and never creates anything.
    static T* Ins() { return instance_.Get(); }

    /// Registers this manager, replacing whichever was registered before, then calls `SetUp`.
    /// Managers that override `Awake` must call `Singleton<T>::Awake()` first.
    void Awake() override {
        // The slot holds the T found on this object (in practice this manager itself); a
        // second T elsewhere simply takes the slot over, the older one stays alive unreached.
        instance_ = GetComponent<T>();
        SetUp();
    }

protected:
    /// One-time set-up of the manager; `Ins()` already returns it here. Empty by default.
    virtual void SetUp() {}

private:
    static inline engine::Ref<T> instance_;
};

/// Base of managers meant to be created on first use. `Ins()` yields no instance and creates
/// nothing; nothing in the game reads it.
template <class T>
class AutoInstantiateSingletonWL : public engine::Component {
public:
    /// Always null: the slot is never filled.
    static T* Ins() { return nullptr; }

protected:
    /// Empty; nothing calls it.
    virtual void SetUp() {}

    /// The one instance of `T`; nothing fills it in this game.
    static inline engine::Ref<T> instance;
};

}  // namespace WLExtension
