#pragma once
/// Delayed calls of exposed component methods by name, the engine side of `Component::Invoke`.
/// Pending calls are kept in due order, so a frame with none due costs next to nothing.

#include <compare>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/block_pool.h"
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
        std::string_view method;  // into `names_`
    };
    // Nodes come from the block pool, so scheduling a call allocates nothing once warmed up.
    using Pending = std::map<Due, Call, std::less<Due>, PoolAllocator<std::pair<const Due, Call>>>;
    using OwnerCalls = std::map<Due, Pending::iterator, std::less<Due>,
                                PoolAllocator<std::pair<const Due, Pending::iterator>>>;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const {
            return std::hash<std::string_view>{}(name);
        }
    };

    void Unindex(Pending::iterator call);
    /// The kept copy of `method`, made on its first use.
    std::string_view Interned(std::string_view method);

    const Time& time_;
    Pending pending_;
    // Each owner's calls by due order, so the pass unindexes a call it makes in log time.
    std::unordered_map<const Component*, OwnerCalls, std::hash<const Component*>,
                       std::equal_to<const Component*>,
                       PoolAllocator<std::pair<const Component* const, OwnerCalls>>>
        byOwner_;
    // Every method name ever scheduled: a game calls a handful, and a call holds a view of one.
    std::unordered_set<std::string, NameHash, std::equal_to<>> names_;
    std::uint64_t nextOrder_ = 0;
};

}  // namespace engine
