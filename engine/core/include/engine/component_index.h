#pragma once
/// The engine's index of components by concrete type, behind find-by-type: a query for T
/// visits only the components whose type is a T, never unrelated objects, and copies no
/// list of roots. Engine internal; the game finds components through `Engine`.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;

namespace detail {
/// A small dense id per queried type.
std::size_t NextQueryId();
template <class T>
std::size_t QueryId() {
    static const std::size_t id = NextQueryId();
    return id;
}
}  // namespace detail

class ComponentIndex {
public:
    /// The components of one concrete type, in the order they were added; removed ones
    /// leave an empty slot until the bucket is compacted.
    struct Bucket {
        std::vector<Component*> members;
        std::size_t live = 0;
        /// The receiver interfaces the type implements (see receivers.h), as bits.
        std::uint32_t receivers = 0;
    };

    ComponentIndex();
    ~ComponentIndex();
    ComponentIndex(const ComponentIndex&) = delete;
    ComponentIndex& operator=(const ComponentIndex&) = delete;

    /// Files a newly attached component under its concrete type; returns its bucket.
    Bucket& Add(Component& component);
    /// Takes a component out (its destructor calls this).
    static void Remove(Component& component);

    /// The buckets whose type is a T or derives from it. The first query for T after a new
    /// type appears tests that type once.
    template <class T>
    const std::vector<Bucket*>& BucketsOf() {
        Query& query = QueryFor(detail::QueryId<T>());
        if (query.seen < buckets_.size() || !query.undecided.empty())
            Refresh(query, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; });
        return query.matching;
    }

private:
    struct Query {
        std::vector<Bucket*> matching;
        /// Buckets with no member to test when they were looked at.
        std::vector<Bucket*> undecided;
        std::size_t seen = 0;
    };
    using Test = bool (*)(Component*);

    Query& QueryFor(std::size_t id);
    void Refresh(Query& query, Test isMatch);
    static void Compact(Bucket& bucket);

    std::vector<std::unique_ptr<Bucket>> buckets_;
    std::unordered_map<std::type_index, Bucket*> byType_;
    std::vector<Query> queries_;
};

}  // namespace engine
