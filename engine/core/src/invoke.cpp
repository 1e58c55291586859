#include "engine/invoke.h"

#include <algorithm>

#include "engine/component.h"
#include "engine/time.h"

namespace engine {

void InvokeScheduler::Schedule(Component& owner, std::string_view method, float delaySeconds) {
    // Clamping (NaN included) keeps the due order strict and every new call after the pass.
    const double due = time_.time + std::max(0.f, delaySeconds);
    auto call =
        pending_
            .emplace(Due{due, nextOrder_++}, Call{Ref<Component>(&owner), &owner, Interned(method)})
            .first;
    byOwner_[&owner].emplace(call->first, call);
}

std::string_view InvokeScheduler::Interned(std::string_view method) {
    auto name = names_.find(method);
    if (name == names_.end()) name = names_.emplace(method).first;
    return *name;
}

void InvokeScheduler::Unindex(Pending::iterator call) {
    auto bucket = byOwner_.find(call->second.key);
    if (bucket == byOwner_.end()) return;
    bucket->second.erase(call->first);
    if (bucket->second.empty()) byOwner_.erase(bucket);
}

void InvokeScheduler::Cancel(const Component& owner, std::string_view method) {
    auto bucket = byOwner_.find(&owner);
    if (bucket == byOwner_.end()) return;
    // Calls of an earlier, destroyed component at the same address go too.
    std::erase_if(bucket->second, [&](const auto& entry) {
        if (!method.empty() && entry.second->second.method != method) return false;
        pending_.erase(entry.second);
        return true;
    });
    if (bucket->second.empty()) byOwner_.erase(bucket);
}

bool InvokeScheduler::IsPending(const Component& owner, std::string_view method) const {
    auto bucket = byOwner_.find(&owner);
    if (bucket == byOwner_.end()) return false;
    return std::any_of(bucket->second.begin(), bucket->second.end(), [&](const auto& entry) {
        const Call& call = entry.second->second;
        return call.owner.Get() == &owner && (method.empty() || call.method == method);
    });
}

void InvokeScheduler::Advance() {
    const std::uint64_t firstOfNextPass = nextOrder_;
    // Take the earliest call afresh each time: a call may cancel or schedule others.
    while (!pending_.empty()) {
        auto next = pending_.begin();
        // New calls are due no earlier than now, so they sort after every older due call.
        if (next->first.time > time_.time || next->first.order >= firstOfNextPass) break;
        Unindex(next);
        Call call = std::move(next->second);
        pending_.erase(next);
        if (Component* owner = call.owner.Get()) owner->CallExposed(call.method);
    }
}

}  // namespace engine
