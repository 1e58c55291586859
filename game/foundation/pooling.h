#pragma once
/// Object pools of the utility library. The game never reuses recycled instances: spawners
/// create fresh ones and recycled ones stay inactive in the scene, so these pools are declared
/// without behaviour.

#include <optional>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/event.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "foundation/recyclable_object.h"
#include "foundation/singleton.h"

namespace WLExtension {

/// Pools of recycled instances keyed by pool name; every operation does nothing.
class PoolObjects : public AutoInstantiateSingletonWL<PoolObjects> {
public:
    /// Recycled instances per pool name; stays empty.
    std::unordered_map<std::string, std::queue<engine::Ref<RecyclableObject>>> instantiatedObjects;

    /// Always null.
    template <class T>
    T* Spawn(T* /*prefab*/) {
        return nullptr;
    }
    /// Always null.
    template <class T>
    T* Spawn(T* /*prefab*/, engine::Transform* /*parent*/) {
        return nullptr;
    }
    /// Always null.
    template <class T>
    T* Spawn(T* /*prefab*/, const glm::vec3& /*position*/) {
        return nullptr;
    }
    /// Always null.
    template <class T>
    T* Spawn(T* /*prefab*/, const glm::vec3& /*position*/, const glm::quat& /*rotation*/) {
        return nullptr;
    }
    /// Does nothing.
    void Destroy(RecyclableObject* obj);

private:
    RecyclableObject* GetNewObject(RecyclableObject* prefab);
    RecyclableObject* Dequeue(const std::string& poolName);
    void Enqueue(RecyclableObject* obj);
};

/// A list pool of `T` components for scrolling list views. Only subscribing to and
/// unsubscribing from `OnObjectCreationCallBack` has an effect; nothing raises it.
template <class T>
class Pooling {
public:
    /// The pooled objects; stays empty.
    std::vector<engine::Ref<T>> objects;
    /// Whether `Collect` may create objects beyond the initial amount.
    bool createMoreIfNeeded = true;
    /// Transform new objects would be created under.
    engine::Ref<engine::Transform> parent;
    /// Position new objects would be placed at, metres.
    glm::vec3 startPos{0.f};
    /// Scene object that new objects would be copied from.
    engine::Ref<engine::GameObject> referenceObject;
    /// Called with each newly created object.
    engine::Event<T*> OnObjectCreationCallBack;

    /// Does nothing.
    void Initialize(engine::GameObject* /*reference*/, engine::Transform* /*parent*/) {}
    /// Does nothing.
    void Initialize(int /*amount*/, engine::GameObject* /*reference*/,
                    engine::Transform* /*parent*/, bool /*startState*/ = false) {}
    /// Does nothing.
    void Initialize(int /*amount*/, engine::GameObject* /*reference*/,
                    engine::Transform* /*parent*/, const glm::vec3& /*worldPosition*/,
                    bool /*startState*/ = false) {}
    /// Always null.
    T* Collect(engine::Transform* /*parent*/ = nullptr,
               std::optional<glm::vec3> /*position*/ = std::nullopt,
               bool /*localPosition*/ = true) {
        return nullptr;
    }
    /// Does nothing.
    void Release(T* /*obj*/) {}
    /// Always empty.
    std::vector<T*> GetAllWithState(bool /*active*/) { return {}; }

private:
    T* CreateObject() { return nullptr; }
};

}  // namespace WLExtension
