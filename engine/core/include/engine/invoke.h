#pragma once
/// Delayed calls of exposed component methods by name, the engine side of `Component::Invoke`.
/// Pending calls are kept in due order, so a frame with none due costs next to nothing.

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/object.h"

namespace engine {

class Component;
struct Time;

/// Delayed calls of exposed component methods by name (engine internal).
class InvokeScheduler {
public:
    explicit InvokeScheduler(const Time& time) : time_(time) {}
    InvokeScheduler(const InvokeScheduler&) = delete;
    InvokeScheduler& operator=(const InvokeScheduler&) = delete;

    /// Calls `method` on `owner` once `delaySeconds` of scaled time have passed (negative is 0).
    void Schedule(Component& owner, std::string_view method, float delaySeconds);
    /// Drops the owner's pending calls of `method` (of every method when empty), including
    /// calls due in the pass that is running.
    void Cancel(const Component& owner, std::string_view method);
    /// True while a call of `method` (of any method when empty) is pending on `owner`.
    bool IsPending(const Component& owner, std::string_view method) const;
    /// Calls every method due by now, earliest first (ties in scheduling order). Calls
    /// scheduled during the pass wait for the next one.
    void Advance();
    /// Calls waiting to be made.
    std::size_t Count() const { return pending_.size(); }

private:
    struct Due {
        double time;
        std::uint64_t order;
        auto operator<=>(const Due&) const = default;
    };
    struct Call {
        Ref<Component> owner;
        const Component* key;
        std::string method;
    };
    using Pending = std::map<Due, Call>;

    void Unindex(Pending::iterator call);

    const Time& time_;
    Pending pending_;
    // Each owner's calls by due order, so the pass unindexes a call it makes in log time.
    std::unordered_map<const Component*, std::map<Due, Pending::iterator>> byOwner_;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace engine
