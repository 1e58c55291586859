#pragma once
/// Scene objects: a named node with a transform, an ordered list of components and children.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/receivers.h"
#include "engine/transform.h"

namespace engine {

class Engine;
class Scene;

class GameObject : public Object {
public:
    /// Created through `Engine::CreateObject` or the content loader, never directly.
    GameObject(Engine& engine, std::string name);
    ~GameObject() override;

    Engine& GetEngine() const { return engine_; }
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    /// The scene this object's root belongs to.
    Scene* GetScene() const;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    /// Collision and query layer. [Limits: 0 <= layer < 32]
    int Layer() const { return layer_; }
    void SetLayer(int layer);

    /// The object's own flag.
    bool ActiveSelf() const { return activeSelf_; }
    /// Active itself and every ancestor active.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    /// Changes the own flag; runs enable or disable hooks over the affected subtree and stops
    /// the routines of every component that stops being active.
    void SetActive(bool active);

    /// Adds a component; its creation and enable hooks run at once when the object is active.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        CheckDeclaredFrameHooks(*component);
        T* raw = component.get();
        AttachComponent(std::move(component));
        return raw;
    }
    /// Adds an already constructed component (the content loader's path).
    Component* AttachComponent(std::unique_ptr<Component> component);

    /// First component of type T (or derived), or nullptr.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested_) return t;
        }
        return nullptr;
    }
    /// Every T of this object, in component order.
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        GetComponents(found);
        return found;
    }
    /// Same into `out`, which is cleared first; allocates only when `out` must grow.
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        out.clear();
        AppendComponents(out);
    }
    /// First T on this object or a descendant (depth first), skipping inactive objects unless
    /// asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    /// Same into `out`, which is cleared first; allocates only when `out` must grow.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    /// First T on this object or an ancestor.
    template <class T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    /// Calls `call(I&)` on each active and enabled component of this object that implements
    /// the receiver interface I (receivers.h), in component order; returns how many. Only
    /// the components present when the dispatch began are called. `includeDisabled` also
    /// calls disabled components (trigger reports do), never destroyed ones.
    template <class I, class Call>
    int ForEachReceiver(Call&& call, bool includeDisabled = false) {
        int called = 0;
        const std::size_t count = receivers_.size();
        for (std::size_t i = 0; i < count; ++i) {
            const ReceiverLink link = receivers_[i];
            if (link.kind != I::kKind || link.component->destroyRequested_ ||
                (!includeDisabled && !link.component->IsActiveAndEnabled()))
                continue;
            call(*static_cast<I*>(link.receiver));
            ++called;
        }
        return called;
    }

    // Hierarchy storage (the transform offers the usual interface over it).
    GameObject* Parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }

    /// True from `Engine::Destroy` until the object is removed at the end of the frame.
    bool IsDestroyRequested() const { return destroyRequested_; }

private:
    friend class Engine;
    friend class Scene;
    friend class Transform;

    template <class T>
    void AppendComponents(std::vector<T*>& out) const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested_) out.push_back(t);
        }
    }
    template <class T>
    void AppendComponentsInChildren(std::vector<T*>& out, bool includeInactive) const;
    /// One receiver interface of one component, found when the component was added.
    struct ReceiverLink {
        ReceiverKind kind;
        Component* component;
        void* receiver;  // the component as the interface of `kind`
    };
    void LinkReceivers(Component& component, std::uint32_t kinds);
    void RefreshActiveInHierarchy(bool parentActive);
    void CollectSubtree(std::vector<GameObject*>& out);

    Engine& engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyRequested_ = false;
    bool tornDown_ = false;        // its destroy hooks have run; removed by the destroy pass
    bool removalPending_ = false;  // leaves its container in the destroy pass under way
    Transform transform_;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // set on roots only
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<ReceiverLink> receivers_;
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : children_) {
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    GetComponentsInChildren(found, includeInactive);
    return found;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    out.clear();
    AppendComponentsInChildren(out, includeInactive);
}

template <class T>
void GameObject::AppendComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    AppendComponents(out);
    for (const auto& child : children_) child->AppendComponentsInChildren(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_) {
        if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

}  // namespace engine
