/*
 * Checks that the engine's Function wrapper copies, moves and empties the callables it holds
 * without leaking one or destroying it twice, and that the block pool behind larger callables
 * reuses what it is given back. A counting callable in two sizes takes the same steps through both
 * kinds of storage. The last cases use the pool directly and through its allocator.
 */
#include "engine/function.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/block_pool.h"

namespace engine {
namespace {

// A callable of a given size that counts its live copies, to see each one destroyed once.
template <std::size_t Bytes>
struct Counted {
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    std::array<char, Bytes> payload{};
    explicit Counted(char fill) {
        payload.fill(fill);
        ++*alive;
    }
    Counted(const Counted& other) : alive(other.alive), payload(other.payload) { ++*alive; }
    // A move copies the shared counter instead of taking it, because the destructor of the
    // moved-from object still has to count itself down.
    Counted(Counted&& other) noexcept : alive(other.alive), payload(other.payload) { ++*alive; }
    ~Counted() { --*alive; }
    char operator()(int i) const { return payload[static_cast<std::size_t>(i)]; }
};

template <class T>
class FunctionSizes : public ::testing::Test {};
// One that fits inside and one that goes to the block pool.
using Sizes = ::testing::Types<Counted<8>, Counted<200>>;
TYPED_TEST_SUITE(FunctionSizes, Sizes);

TYPED_TEST(FunctionSizes, CopiesMovesAndDestroysItsCallableOnce) {
    TypeParam callable('x');
    const std::shared_ptr<int> alive = callable.alive;
    {
        Function<char(int)> f = callable;
        EXPECT_EQ(f(3), 'x');
        Function<char(int)> copy = f;
        Function<char(int)> moved = std::move(f);
        EXPECT_FALSE(f);  // NOLINT(bugprone-use-after-move): a moved-from one is empty
        EXPECT_EQ(copy(0), 'x');
        EXPECT_EQ(moved(1), 'x');
        // A moved-from callable keeps counting until it is destroyed, so 3 also shows that f no
        // longer holds one.
        EXPECT_EQ(*alive, 3) << "the original, the copy and the moved one";
        copy = moved;
        moved = nullptr;
        EXPECT_FALSE(moved);
        EXPECT_EQ(*alive, 2);
    }
    EXPECT_EQ(*alive, 1) << "only the original is left";
}

TEST(Function, AnEmptyStdFunctionOrPointerMakesAnEmptyOne) {
    // Wrapped as an ordinary callable, an empty std::function would make the result test true and
    // throw std::bad_function_call when called.
    EXPECT_FALSE(Function<void()>(std::function<void()>{}));
    void (*none)() = nullptr;
    EXPECT_FALSE(Function<void()>(none));
    EXPECT_TRUE(Function<void()>(std::function<void()>([] {})));
}

TEST(Function, ACallbackHoldingAnotherCallsThrough) {
    int calls = 0;
    Function<void()> inner = [&calls] { ++calls; };
    const std::string big(100, 'a');  // too large to sit inside
    Function<void()> outer = [inner, big] { inner(); };
    Function<void()> copy = outer;
    outer();
    copy();
    EXPECT_EQ(calls, 2);
}

TEST(BlockPool, AGivenBlockIsTakenAgainForTheSameSize) {
    void* first = block_pool::Take(72);
    block_pool::Give(first, 72);
    // Sizes round up to multiples of 16, so 72 and 80 both come to 80 and share blocks.
    void* again = block_pool::Take(80);  // the same 16-byte step
    EXPECT_EQ(again, first);
    block_pool::Give(again, 80);

    void* large = block_pool::Take(block_pool::kLargestPooled + 1);  // from the heap
    ASSERT_NE(large, nullptr);
    block_pool::Give(large, block_pool::kLargestPooled + 1);
}

TEST(BlockPool, ContainersWorkOnItsAllocator) {
    std::map<int, std::string, std::less<int>, PoolAllocator<std::pair<const int, std::string>>>
        names;
    for (int i = 0; i < 100; ++i) names.emplace(i, std::to_string(i));
    // Removes 0 to 49, as the end of the range is not included, which leaves 50 to 99.
    names.erase(names.begin(), names.find(50));
    EXPECT_EQ(names.size(), 50u);
    EXPECT_EQ(names.at(99), "99");
}

}  // namespace
}  // namespace engine
