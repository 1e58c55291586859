#pragma once
/// A component's or asset's reference to an object template ("vfx/SkinChangeFX"), typed by
/// the component the game wants from each instance's root.

#include <memory>

namespace engine {

class Template;

/// Holds the template it names (templates are shared, parsed once). `C` is the component
/// `Instantiate` returns from the new root; `GameObject` or `Transform` take the root itself.
template <class C>
class TemplateRef {
public:
    TemplateRef() = default;
    TemplateRef(std::nullptr_t) {}
    explicit TemplateRef(std::shared_ptr<const Template> target) : target_(std::move(target)) {}

    /// The template, or nullptr when the reference is empty.
    const Template* Get() const { return target_.get(); }
    const std::shared_ptr<const Template>& Shared() const { return target_; }
    explicit operator bool() const { return target_ != nullptr; }
    friend bool operator==(const TemplateRef& a, const TemplateRef& b) {
        return a.target_ == b.target_;
    }

private:
    std::shared_ptr<const Template> target_;
};

}  // namespace engine
