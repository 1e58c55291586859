#pragma once
/// A multicast callback: the game's `On...` events. Listeners may subscribe or unsubscribe
/// while the event is being raised; those added during a raise are called from the next one.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

/// Identifies one subscription; 0 is none.
using ListenerId = std::uint64_t;

template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    /// Adds a listener; keep the id to remove it.
    ListenerId Add(Listener listener) {
        listeners_.push_back({++lastId_, std::move(listener)});
        return lastId_;
    }
    /// Removes a listener; unknown ids are ignored.
    void Remove(ListenerId id) {
        for (auto& entry : listeners_) {
            if (entry.id == id) entry.listener = nullptr;
        }
        if (!raising_) Compact();
    }
    /// Calls every listener in subscription order.
    void Invoke(Args... args) {
        const bool outer = !raising_;
        raising_ = true;
        const std::size_t count = listeners_.size();
        for (std::size_t i = 0; i < count; ++i) {
            if (auto listener = listeners_[i].listener) listener(args...);
        }
        if (outer) {
            raising_ = false;
            Compact();
        }
    }
    /// Removes every listener (tests use it to reset static events).
    void Clear() {
        for (auto& entry : listeners_) entry.listener = nullptr;
        if (!raising_) Compact();
    }
    std::size_t ListenerCount() const {
        std::size_t n = 0;
        for (const auto& entry : listeners_) n += entry.listener ? 1 : 0;
        return n;
    }

private:
    struct Entry {
        ListenerId id;
        Listener listener;
    };
    void Compact() {
        std::erase_if(listeners_, [](const Entry& e) { return !e.listener; });
    }
    std::vector<Entry> listeners_;
    ListenerId lastId_ = 0;
    bool raising_ = false;
};

}  // namespace engine
