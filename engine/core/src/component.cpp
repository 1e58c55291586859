/*
 * Connects a component to its game object and, through it, to the engine. Enabling is passed to
 * the engine's wake and disable steps, while routines and delayed calls go to the engine's
 * schedulers. Delayed calls come back by name through the table of exposed methods. Calls that
 * reach the object or the engine need gameObject_, which is set when the component is attached, so
 * they cannot be used in a constructor.
 */
#include "engine/component.h"

#include "engine/assert.h"
#include "engine/engine.h"
#include "engine/log.h"

namespace engine {

Component::~Component() {
    ComponentIndex::Remove(*this);
}

Transform& Component::GetTransform() const {
    return gameObject_->GetTransform();
}
Engine& Component::GetEngine() const {
    return gameObject_->GetEngine();
}
const Time& Component::GetTime() const {
    return gameObject_->GetEngine().GetTime();
}
const std::string& Component::Name() const {
    return gameObject_->Name();
}

void Component::UseFrameHooks(FrameHooks hooks) {
    // gameObject_ is null until AttachComponent sets it, so a non-null pointer means the
    // constructor is over; such a late call leaves the declared hooks unchanged.
    if (!ENGINE_ASSERT(!gameObject_, "per-frame hooks are declared in the constructor")) return;
    frameHooks_ = frameHooks_ | hooks;
}

void detail::CheckDeclaredFrameHooks(const Component& component, FrameHooks overridden,
                                     const char* typeName) {
    const FrameHooks declared = component.DeclaredFrameHooks();
    // Declaring more than is overridden passes. With overridden 0b011 and declared 0b001 the
    // masked value is 0b001, which differs from 0b011, so the error is logged.
    if ((overridden & declared) == overridden) return;
    Log::Error(std::string("Component type ") + typeName +
               " overrides a per-frame hook it does not declare: the engine would never call it");
    ENGINE_ASSERT(false, "a per-frame hook is overridden but not declared with UseFrameHooks");
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Engine& engine = GetEngine();
    // Only the flag changes here. AwakenAndEnable reads it when the object becomes active or, for
    // a component attached during the build, when the build ends.
    if (!gameObject_->ActiveInHierarchy() || engine.buildDepth_) return;
    if (enabled) {
        engine.AwakenAndEnable(*this);
    } else {
        engine.DisableComponent(*this);
    }
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && awakened_ && gameObject_->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!gameObject_->ActiveInHierarchy()) {
        Log::Error("A routine could not be started because \"" + Name() + "\" is inactive");
        return {};
    }
    // Lets StopAllRoutines skip the scheduler for a component that has not started a routine.
    startedRoutines_ = true;
    return GetEngine().Routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) {
    GetEngine().Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (startedRoutines_) GetEngine().Routines().StopAll(this);
}

void Component::ExposeMethod(std::string name, std::function<void()> fn) {
    // Replacing an existing entry keeps names unique, so the first match in CallExposed is the
    // only one.
    for (auto& [existing, call] : exposed_) {
        if (existing == name) {
            call = std::move(fn);
            return;
        }
    }
    exposed_.emplace_back(std::move(name), std::move(fn));
}

bool Component::CallExposed(std::string_view method) {
    for (auto& [name, call] : exposed_) {
        if (name == method) {
            auto fn = call;  // the call may replace or remove the entry
            fn();
            return true;
        }
    }
    return false;
}

void Component::Invoke(std::string_view method, float delaySeconds) {
    // The name is checked now but looked up again by CallExposed when the call is due, so a
    // function replaced in between is the one that runs.
    for (const auto& [name, call] : exposed_) {
        if (name == method) {
            GetEngine().Invokes().Schedule(*this, method, delaySeconds);
            return;
        }
    }
    Log::Error("\"" + Name() + "\" has no method \"" + std::string(method) + "\" to call");
}

void Component::CancelInvoke(std::string_view method) {
    GetEngine().Invokes().Cancel(*this, method);
}

bool Component::IsInvoking(std::string_view method) const {
    return GetEngine().Invokes().IsPending(*this, method);
}

}  // namespace engine
