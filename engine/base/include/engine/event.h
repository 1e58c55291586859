#pragma once
/// A multicast callback: the game's `On...` events. Listeners may subscribe or unsubscribe
/// while the event is being raised; those added during a raise are called from the next one.
///
/// A listener that touches a scene object or component is added with that object as its
/// owner: once the owner is destroyed the listener is never called again and drops out.
///
///     button.onClick.Add(*this, [this] { OpenShop(); });
///
/// Raising never copies a listener, so listeners that capture more than fits in a
/// `std::function` cost no allocation per raise.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/liveness.h"

namespace engine {

/// Identifies one subscription; 0 is none.
using ListenerId = std::uint64_t;

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    /// Adds a listener that lives as long as the event or until removed; keep the id to
    /// remove it.
    ListenerId Add(Listener listener) { return AddEntry(std::move(listener), nullptr); }
    /// Adds a listener bound to `owner` (an object or component): it is skipped and dropped
    /// once the owner has been destroyed.
    template <HasLiveness Owner>
    ListenerId Add(const Owner& owner, Listener listener) {
        return AddEntry(std::move(listener), owner.Life());
    }
    /// Removes a listener; unknown ids are ignored.
    void Remove(ListenerId id) {
        for (auto& entry : listeners_) {
            if (entry.id == id) entry.removed = true;
        }
        std::erase_if(added_, [id](const Entry& e) { return e.id == id; });
        if (!raising_) Compact();
    }
    /// Calls every listener in subscription order, skipping those whose owner is gone.
    void Invoke(Args... args) {
        ++raising_;
        // Listeners added meanwhile wait in `added_`, so this vector never moves under a
        // running listener, and removed ones are only marked until the outermost raise ends.
        const std::size_t count = listeners_.size();
        for (std::size_t i = 0; i < count; ++i) {
            Entry& entry = listeners_[i];
            if (entry.removed) continue;
            if (entry.owner && !entry.owner->alive) {
                entry.removed = true;
                continue;
            }
            entry.listener(args...);
        }
        if (--raising_ == 0) Compact();
    }
    /// Removes every listener (tests use it to reset static events).
    void Clear() {
        for (auto& entry : listeners_) entry.removed = true;
        added_.clear();
        if (!raising_) Compact();
    }
    /// Listeners that would be called by the next raise.
    std::size_t ListenerCount() const {
        std::size_t n = 0;
        for (const auto& entry : listeners_) n += entry.Callable() ? 1 : 0;
        for (const auto& entry : added_) n += entry.Callable() ? 1 : 0;
        return n;
    }

private:
    struct Entry {
        ListenerId id;
        Listener listener;
        std::shared_ptr<Liveness> owner;  // null: not bound to an object
        bool removed = false;
        bool Callable() const { return !removed && (!owner || owner->alive); }
    };

    ListenerId AddEntry(Listener listener, std::shared_ptr<Liveness> owner) {
        if (!listener) return 0;
        auto& list = raising_ ? added_ : listeners_;
        list.push_back({++lastId_, std::move(listener), std::move(owner)});
        return lastId_;
    }
    void Compact() {
        std::erase_if(listeners_, [](const Entry& e) { return !e.Callable(); });
        for (auto& entry : added_) listeners_.push_back(std::move(entry));
        added_.clear();
    }

    std::vector<Entry> listeners_;
    std::vector<Entry> added_;
    ListenerId lastId_ = 0;
    int raising_ = 0;
};

}  // namespace engine
