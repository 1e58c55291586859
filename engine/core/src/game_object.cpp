/*
 * Holds a node of the object tree, which owns its components and children and passes its active
 * state down to them. An object is active only if its parent is active, its own flag is set and it
 * is not being destroyed. When that result changes, components are woken or disabled through the
 * engine, then the children follow, and last the object watchers are told.
 */
#include "engine/game_object.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace engine {

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
    MarkDead();
    // Children first, then components, so nothing outlives what it belongs to.
    children_.clear();
    components_.clear();
}

Scene* GameObject::GetScene() const {
    const GameObject* root = this;
    while (root->parent_) root = root->parent_;
    return root->scene_;
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer >= 32) {
        Log::Error("Layer " + std::to_string(layer) + " of \"" + name_ + "\" is outside 0-31");
        return;
    }
    if (layer_ == layer) return;
    layer_ = layer;
    engine_.NotifyObjectChanged(*this, ObjectChange::Layer);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    // Must come before OnComponentAttached, which reads the object and may run Awake before it
    // returns.
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    engine_.OnComponentAttached(*raw);
    return raw;
}

void GameObject::LinkReceivers(Component& component, std::uint32_t kinds) {
    for (int kind = 0; kind < kReceiverKindCount; ++kind) {
        // Each set bit links one kind: 0b101 links kinds 0 and 2.
        if (!(kinds & (1u << kind))) continue;
        const auto receiverKind = static_cast<ReceiverKind>(kind);
        receivers_.push_back(
            {receiverKind, &component, detail::AsReceiver(component, receiverKind)});
    }
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    const bool nowActive = parentActive && activeSelf_ && !destroyRequested_;
    if (nowActive == activeInHierarchy_) return;
    activeInHierarchy_ = nowActive;
    if (!engine_.buildDepth_) {
        // Stops as soon as a callback flips the state of this object, since the nested call has
        // then dealt with all the components. Indexing allows callbacks to attach more.
        for (std::size_t i = 0; i < components_.size() && activeInHierarchy_ == nowActive; ++i) {
            Component& component = *components_[i];
            if (nowActive) {
                engine_.AwakenAndEnable(component);
            } else {
                engine_.DisableComponent(component);
                engine_.Routines().StopAll(&component);
            }
        }
    }
    for (std::size_t i = 0; i < children_.size(); ++i) {
        // Passes the current flag instead of nowActive, because a callback above may have changed
        // it.
        children_[i]->RefreshActiveInHierarchy(activeInHierarchy_);
    }
    engine_.NotifyObjectChanged(*this, ObjectChange::Activation);
}

void GameObject::CollectSubtree(std::vector<GameObject*>& out) {
    out.push_back(this);
    for (const auto& child : children_) child->CollectSubtree(out);
}

}  // namespace engine
