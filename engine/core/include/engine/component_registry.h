#pragma once
/// Per-type registries: the enabled components of one kind (renderers, colliders, agents,
/// interface elements) that a subsystem walks every frame without searching the scenes.
/// They are the engine modules' own (reached through `EngineAccess`, engine_access.h). A
/// component joins in its enable hook and leaves in its disable hook:
///
///     class MeshRenderer : public Component {
///         void OnEnable() override {
///             EngineAccess::Registry<MeshRenderer>(GetEngine()).Add(*this, entry_);
///         }
///         void OnDisable() override { entry_.Leave(); }
///         RegistryEntry<MeshRenderer> entry_;
///     };
///
/// Joining and leaving take constant time and allocate nothing once the registry has room.
/// An entry also leaves when its owner is destroyed. The order of the items is not the order
/// they joined: a subsystem that needs one (draw order, say) sorts.

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class T>
class ComponentRegistry;

/// A registered item's place in its registry; a member of the item.
template <class T>
class RegistryEntry {
public:
    RegistryEntry() = default;
    RegistryEntry(const RegistryEntry&) = delete;
    RegistryEntry& operator=(const RegistryEntry&) = delete;
    ~RegistryEntry() { Leave(); }

    bool Registered() const { return registry_ != nullptr; }
    /// Leaves the registry; nothing happens when not registered.
    void Leave() {
        if (registry_) registry_->Remove(*this);
    }

private:
    friend class ComponentRegistry<T>;
    ComponentRegistry<T>* registry_ = nullptr;
    std::size_t index_ = 0;
};

namespace detail {
class RegistryBase {
public:
    virtual ~RegistryBase() = default;
};
/// A small dense id per registry type, for `Engine::Registry`.
std::size_t NextRegistryId();
template <class T>
std::size_t RegistryId() {
    static const std::size_t id = NextRegistryId();
    return id;
}
}  // namespace detail

template <class T>
class ComponentRegistry : public detail::RegistryBase {
public:
    ComponentRegistry() = default;
    ComponentRegistry(const ComponentRegistry&) = delete;
    ComponentRegistry& operator=(const ComponentRegistry&) = delete;
    ~ComponentRegistry() override {
        for (const Slot& slot : slots_) {
            if (slot.entry) slot.entry->registry_ = nullptr;
        }
    }

    /// Registers `item` through `entry`, a member of the item. Already registered here:
    /// nothing happens; registered elsewhere: it leaves there first.
    void Add(T& item, RegistryEntry<T>& entry) {
        if (entry.registry_ == this) return;
        entry.Leave();
        entry.registry_ = this;
        entry.index_ = slots_.size();
        slots_.push_back({&item, &entry});
        ++count_;
    }
    /// Unregisters the entry's item (`entry.Leave()` says the same).
    void Remove(RegistryEntry<T>& entry) {
        if (entry.registry_ != this) return;
        const std::size_t index = entry.index_;
        entry.registry_ = nullptr;
        --count_;
        if (walking_) {
            // Slots keep their places during a walk; the hole closes when the walk ends.
            slots_[index] = {};
            holes_ = true;
            return;
        }
        slots_[index] = slots_.back();
        slots_[index].entry->index_ = index;
        slots_.pop_back();
    }

    /// How many items are registered.
    std::size_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }

    /// Calls `visit(T&)` on every registered item. Items may join or leave meanwhile: one
    /// that leaves is not visited after it left, one that joins is visited from the next walk.
    template <class Visit>
    void ForEach(Visit&& visit) {
        ++walking_;
        const std::size_t end = slots_.size();
        for (std::size_t i = 0; i < end; ++i) {
            if (T* item = slots_[i].item) visit(*item);
        }
        if (--walking_ == 0 && holes_) CloseHoles();
    }

private:
    struct Slot {
        T* item = nullptr;
        RegistryEntry<T>* entry = nullptr;
    };

    void CloseHoles() {
        holes_ = false;
        std::size_t next = 0;
        for (const Slot& slot : slots_) {
            if (!slot.item) continue;
            slot.entry->index_ = next;
            slots_[next++] = slot;
        }
        slots_.resize(next);
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    int walking_ = 0;
    bool holes_ = false;
};

}  // namespace engine
