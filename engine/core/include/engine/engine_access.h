#pragma once
/// The engine's members that only the engine's own modules, the content loader and whoever
/// sets the engine up (the game session, tests of the engine) call: building scenes, the
/// per-type registries, the delayed-call scheduler and object-change reports. Game code never
/// includes this header; it reaches the engine through `Engine`'s public members.

#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"

namespace engine {

class EngineAccess {
public:
    /// Creates an active root object in `scene` (the content loader builds scenes this way).
    static GameObject& CreateRootIn(Engine& engine, Scene& scene, std::string name) {
        return engine.CreateRootIn(scene, std::move(name));
    }
    /// The registry of T items (see component_registry.h), made on first use.
    template <class T>
    static ComponentRegistry<T>& Registry(Engine& engine) {
        return engine.Registry<T>();
    }
    static InvokeScheduler& Invokes(Engine& engine) { return engine.Invokes(); }
    /// Reports a change of `object` to the subsystems that watch objects.
    static void NotifyObjectChanged(Engine& engine, GameObject& object, ObjectChange change) {
        engine.NotifyObjectChanged(object, change);
    }
    /// While a build is open, new components wait; closing the outermost build runs their
    /// creation and enable hooks in creation order (so a loaded scene wires up before Awake).
    static void BeginBuild(Engine& engine) { engine.BeginBuild(); }
    static void EndBuild(Engine& engine) { engine.EndBuild(); }
    /// Closes the outermost build without running its hooks and hands back the components
    /// that wait for them; `ReleaseHeld` runs them later.
    static std::vector<Ref<Component>> HoldBuild(Engine& engine) { return engine.HoldBuild(); }
    static void ReleaseHeld(Engine& engine, std::vector<Ref<Component>> held) {
        engine.ReleaseHeld(std::move(held));
    }
};

}  // namespace engine
