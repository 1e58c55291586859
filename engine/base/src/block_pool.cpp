#include "engine/block_pool.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <mutex>
#include <utility>

namespace engine::block_pool {
namespace {

constexpr std::size_t kSteps = kLargestPooled / kStep;
// Blocks are cut from chunks of about this size, so a pool that runs dry (more objects of a
// size alive at once than ever before) goes to the heap once for several blocks.
constexpr std::size_t kChunkBytes = 16384;

struct Free {
    Free* next;
};

struct alignas(std::max_align_t) Chunk {
    Chunk* next;  // the blocks follow
};

struct Pool {
    std::mutex mutex;
    std::array<Free*, kSteps> free{};
    Chunk* chunks = nullptr;
};

// Never destroyed, so blocks given back while statics are torn down still find it; the chunks
// are linked from here and never freed, which the leak checker counts as kept, not lost.
Pool& TheFreeLists() {
    static Pool* pool = new Pool;
    return *pool;
}

// 0 for blocks too large to pool.
std::size_t StepOf(std::size_t size) {
    const std::size_t step = (std::max<std::size_t>(size, 1) + kStep - 1) / kStep;
    return step <= kSteps ? step : 0;
}

// With the lock held and the free list of `step` empty: fills it from a new chunk and returns
// the chunk's first block.
void* CutChunk(Pool& pool, std::size_t step) {
    const std::size_t blockBytes = step * kStep;
    const std::size_t blocks = std::max<std::size_t>(1, kChunkBytes / blockBytes);
    void* memory = ::operator new(sizeof(Chunk) + blocks * blockBytes);
    pool.chunks = new (memory) Chunk{pool.chunks};
    std::byte* first = static_cast<std::byte*>(memory) + sizeof(Chunk);
    Free*& head = pool.free[step - 1];
    for (std::size_t i = blocks - 1; i >= 1; --i) head = new (first + i * blockBytes) Free{head};
    return first;
}

}  // namespace

void* Take(std::size_t size) {
    const std::size_t step = StepOf(size);
    if (step == 0) return ::operator new(size);
    Pool& pool = TheFreeLists();
    std::lock_guard lock(pool.mutex);
    if (Free*& head = pool.free[step - 1]) return std::exchange(head, head->next);
    return CutChunk(pool, step);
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
