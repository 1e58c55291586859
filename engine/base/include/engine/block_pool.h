#pragma once
/// Reused heap blocks for the small objects the frame makes and frees again and again
/// (routine frames and their book-keeping, tweens, callbacks too large for their own room,
/// nodes of the schedulers' maps): a freed block waits for the next object of its size, so
/// once the game has warmed up a frame allocates nothing.
///
/// Blocks are sized in steps of 16 bytes up to `kLargestPooled`; larger ones come from the
/// heap and go back to it. Every thread may take and give blocks. Free blocks are kept for
/// the life of the process.

#include <cstddef>
#include <limits>
#include <new>

namespace engine {

namespace block_pool {

inline constexpr std::size_t kStep = 16;
inline constexpr std::size_t kLargestPooled = 4096;

/// A block of at least `size` bytes aligned for any object of up to 16-byte alignment.
void* Take(std::size_t size);
/// Returns a block taken with the same `size`.
void Give(void* block, std::size_t size) noexcept;

}  // namespace block_pool

/// A standard allocator drawing from the block pool: for node containers (maps, sets, lists)
/// and `std::allocate_shared`, whose allocations are all of one size.
template <class T>
class PoolAllocator {
public:
    using value_type = T;

    PoolAllocator() noexcept = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
        if constexpr (alignof(T) > block_pool::kStep) {
            return static_cast<T*>(
                ::operator new (count * sizeof(T), std::align_val_t{alignof(T)}));
        } else {
            return static_cast<T*>(block_pool::Take(count * sizeof(T)));
        }
    }
    void deallocate(T* block, std::size_t count) noexcept {
        if constexpr (alignof(T) > block_pool::kStep) {
            ::operator delete (block, std::align_val_t{alignof(T)});
        } else {
            block_pool::Give(block, count * sizeof(T));
        }
    }

    template <class U>
    friend bool operator==(const PoolAllocator&, const PoolAllocator<U>&) noexcept {
        return true;
    }
};

}  // namespace engine
