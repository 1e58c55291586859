#pragma once
/// A copyable callable like `std::function` that allocates nothing once the game has warmed
/// up: a callable of up to `kInlineBytes` (an object reference and a few values) is kept
/// inside, a larger one (a callback holding another callback) in a block of the block pool.
/// Callbacks made and dropped every frame (a bot's link crossing, a tween's completion) use it.
///
///     engine::Function<void()> done = [self, finish] { ... };
///
/// It converts from any callable, a `std::function` included, and calling an empty one is a
/// fault (checked in debug builds), as with `std::function`.

#include <cassert>
#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/block_pool.h"

namespace engine {

template <class Signature>
class Function;

namespace detail {
template <class T>
inline constexpr bool kIsStdFunction = false;
template <class S>
inline constexpr bool kIsStdFunction<std::function<S>> = true;
}  // namespace detail

template <class R, class... Args>
class Function<R(Args...)> {
public:
    static constexpr std::size_t kInlineBytes = 48;

    Function() noexcept = default;
    Function(std::nullptr_t) noexcept {}

    template <class F, class D = std::decay_t<F>>
    requires(!std::is_same_v<D, Function> && std::is_invocable_r_v<R, D&, Args...>)
        Function(F&& callable) {
        if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> ||
                      detail::kIsStdFunction<D>) {
            if (callable == nullptr) return;  // an empty pointer or std::function stays empty
        }
        Emplace<D>(std::forward<F>(callable));
    }

    Function(const Function& other) {
        if (other.ops_) other.ops_->copy(other, *this);
    }
    Function(Function&& other) noexcept {
        if (other.ops_) other.ops_->move(other, *this);
    }
    Function& operator=(const Function& other) {
        if (this != &other) {
            Function copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    Function& operator=(Function&& other) noexcept {
        if (this != &other) {
            Reset();
            if (other.ops_) other.ops_->move(other, *this);
        }
        return *this;
    }
    Function& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Function>) Function& operator=(F&& callable) {
        return *this = Function(std::forward<F>(callable));
    }
    ~Function() { Reset(); }

    explicit operator bool() const noexcept { return ops_ != nullptr; }
    friend bool operator==(const Function& f, std::nullptr_t) noexcept { return !f; }

    R operator()(Args... args) const {
        assert(ops_ && "calling an empty Function");
        return ops_->call(*this, std::forward<Args>(args)...);
    }

private:
    struct Ops {
        R (*call)(const Function&, Args&&...);
        void (*copy)(const Function& from, Function& to);
        void (*move)(Function& from, Function& to) noexcept;
        void (*destroy)(Function&) noexcept;
    };

    template <class D>
    static constexpr bool kFitsInside =
        sizeof(D) <= kInlineBytes &&
        alignof(D) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<D>;

    template <class D>
    D* Target() const {
        if constexpr (kFitsInside<D>) {
            return std::launder(reinterpret_cast<D*>(const_cast<std::byte*>(inside_)));
        } else {
            return static_cast<D*>(outside_);
        }
    }

    template <class D, class... A>
    void Emplace(A&&... args) {
        if constexpr (kFitsInside<D>) {
            ::new (static_cast<void*>(inside_)) D(std::forward<A>(args)...);
        } else {
            static_assert(alignof(D) <= block_pool::kStep, "over-aligned callable");
            void* block = block_pool::Take(sizeof(D));
            try {
                outside_ = ::new (block) D(std::forward<A>(args)...);
            } catch (...) {
                block_pool::Give(block, sizeof(D));
                throw;
            }
        }
        ops_ = &kOps<D>;
    }

    template <class D>
    static constexpr Ops kOps = {
        [](const Function& f, Args&&... args) -> R {
            return std::invoke(*f.Target<D>(), std::forward<Args>(args)...);
        },
        [](const Function& from, Function& to) { to.Emplace<D>(*from.Target<D>()); },
        [](Function& from, Function& to) noexcept {
            if constexpr (kFitsInside<D>) {
                ::new (static_cast<void*>(to.inside_)) D(std::move(*from.Target<D>()));
                from.Target<D>()->~D();
            } else {
                to.outside_ = std::exchange(from.outside_, nullptr);
            }
            to.ops_ = std::exchange(from.ops_, nullptr);
        },
        [](Function& f) noexcept {
            D* target = f.Target<D>();
            target->~D();
            if constexpr (!kFitsInside<D>) block_pool::Give(target, sizeof(D));
        },
    };

    void Reset() noexcept {
        if (const Ops* ops = std::exchange(ops_, nullptr)) ops->destroy(*this);
    }

    union {
        alignas(std::max_align_t) std::byte inside_[kInlineBytes];
        void* outside_;
    };
    const Ops* ops_ = nullptr;
};

}  // namespace engine
