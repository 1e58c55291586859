#include "engine/block_pool.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

namespace engine::block_pool {
namespace {

constexpr std::size_t kSteps = kLargestPooled / kStep;

struct Free {
    Free* next;
};

struct Pool {
    std::mutex mutex;
    std::array<Free*, kSteps> free{};
};

// Never destroyed, so blocks given back while statics are torn down still find it; the free
// lists stay reachable from here, which the leak checker counts as kept, not lost.
Pool& TheFreeLists() {
    static Pool* pool = new Pool;
    return *pool;
}

// 0 for blocks too large to pool.
std::size_t StepOf(std::size_t size) {
    const std::size_t step = (std::max<std::size_t>(size, 1) + kStep - 1) / kStep;
    return step <= kSteps ? step : 0;
}

}  // namespace

void* Take(std::size_t size) {
    const std::size_t step = StepOf(size);
    if (step == 0) return ::operator new(size);
    Pool& pool = TheFreeLists();
    {
        std::lock_guard lock(pool.mutex);
        if (Free*& head = pool.free[step - 1]) return std::exchange(head, head->next);
    }
    return ::operator new(step* kStep);
}

void Give(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t step = StepOf(size);
    if (step == 0) {
        ::operator delete(block);
        return;
    }
    Pool& pool = TheFreeLists();
    std::lock_guard lock(pool.mutex);
    pool.free[step - 1] = new (block) Free{pool.free[step - 1]};
}

}  // namespace engine::block_pool
