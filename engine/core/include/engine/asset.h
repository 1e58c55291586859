#pragma once
/// Data assets: immutable records loaded from content files by resource path.

#include <memory>
#include <string>
#include <type_traits>

namespace engine {

/// Base of every data asset. Assets are owned by the engine's resource cache (or by whoever
/// made them, in tests) and live as long as it.
class Asset : public std::enable_shared_from_this<Asset> {
public:
    virtual ~Asset() = default;
    /// The resource path it was loaded from ("datas/worlds/World 01"); empty when made in code.
    const std::string& AssetPath() const { return assetPath_; }
    void SetAssetPath(std::string path) { assetPath_ = std::move(path); }

private:
    std::string assetPath_;
};

/// A reference from one asset (or component) to another that does not own it, so assets may
/// refer to each other in cycles. Tests empty when the target is gone.
template <class T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::nullptr_t) {}
    AssetRef(const std::shared_ptr<T>& target) : target_(target) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> AssetRef(const std::shared_ptr<U>& target)
        : target_(std::shared_ptr<T>(target)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> AssetRef(const AssetRef<U>& other)
        : AssetRef(other.Lock()) {}

    /// The target, or nullptr.
    T* Get() const { return target_.lock().get(); }
    std::shared_ptr<T> Lock() const { return target_.lock(); }
    explicit operator bool() const { return !target_.expired(); }
    T* operator->() const { return Get(); }
    friend bool operator==(const AssetRef& a, const AssetRef& b) { return a.Get() == b.Get(); }

private:
    std::weak_ptr<T> target_;
};

}  // namespace engine
