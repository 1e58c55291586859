/*
 * Groups components by their exact type and remembers for each query which types match it. A
 * component stores its bucket and slot, so it can be removed without a search. Removal leaves a
 * null gap until the bucket is compacted or cleared, so code that walks the members has to skip
 * nulls.
 */
#include "engine/component_index.h"

#include "engine/component.h"
#include "engine/component_registry.h"
#include "engine/receivers.h"

namespace engine {

std::size_t detail::NextQueryId() {
    static std::size_t next = 0;
    return next++;
}

std::size_t detail::NextRegistryId() {
    static std::size_t next = 0;
    return next++;
}

ComponentIndex::ComponentIndex() = default;

ComponentIndex::~ComponentIndex() {
    // Components normally leave before the index goes; any left must not point at it.
    for (auto& bucket : buckets_) {
        for (Component* member : bucket->members) {
            if (member) member->bucket_ = nullptr;
        }
    }
}

ComponentIndex::Bucket& ComponentIndex::Add(Component& component) {
    // typeid gives the dynamic type, so the component must be fully constructed when it is added;
    // inside a base constructor it would land in the base type's bucket.
    Bucket*& slot = byType_[std::type_index(typeid(component))];
    if (!slot) {
        // Buckets are allocated one by one so their addresses survive growth of the list;
        // components and queries hold raw pointers to them.
        buckets_.push_back(std::make_unique<Bucket>());
        slot = buckets_.back().get();
        // Computed once per bucket, because all its members have the same exact type and so the
        // same interfaces.
        slot->receivers = detail::ReceiverMaskOf(component);
    }
    Bucket& bucket = *slot;
    component.bucket_ = &bucket;
    component.slot_ = static_cast<std::uint32_t>(bucket.members.size());
    bucket.members.push_back(&component);
    ++bucket.live;
    return bucket;
}

void ComponentIndex::Remove(Component& component) {
    Bucket* bucket = component.bucket_;
    if (!bucket) return;
    // Clearing the slot instead of erasing it keeps the slot_ of the other members valid. With 16
    // slots, 8 live members leave the bucket alone, while 7 give 14 < 16 and compact it.
    bucket->members[component.slot_] = nullptr;
    component.bucket_ = nullptr;
    --bucket->live;
    // Compacting once half the slots are empty keeps removal constant time on average.
    if (bucket->members.size() >= 16 && bucket->live * 2 < bucket->members.size())
        Compact(*bucket);
    else if (bucket->live == 0)
        bucket->members.clear();
}

void ComponentIndex::Compact(Bucket& bucket) {
    std::size_t next = 0;
    // Works in place and keeps the order: next never passes the slot being read, so no unread
    // member is overwritten.
    for (Component* member : bucket.members) {
        if (!member) continue;
        member->slot_ = static_cast<std::uint32_t>(next);
        bucket.members[next++] = member;
    }
    bucket.members.resize(next);
}

ComponentIndex::Query& ComponentIndex::QueryFor(std::size_t id) {
    if (id >= queries_.size()) queries_.resize(id + 1);
    return queries_[id];
}

void ComponentIndex::Refresh(Query& query, Test isMatch) {
    // A type is tested on one of its members; a bucket with none waits for one.
    auto decide = [&](Bucket* bucket) {
        for (Component* member : bucket->members) {
            if (!member) continue;
            if (isMatch(member)) query.matching.push_back(bucket);
            return true;
        }
        return false;
    };
    // Buckets left undecided earlier are tried again first, then those added since the last
    // refresh, which seen counts. A decided bucket is not tested again.
    std::erase_if(query.undecided, decide);
    for (; query.seen < buckets_.size(); ++query.seen) {
        Bucket* bucket = buckets_[query.seen].get();
        if (!decide(bucket)) query.undecided.push_back(bucket);
    }
}

}  // namespace engine
