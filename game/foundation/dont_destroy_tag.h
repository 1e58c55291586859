#pragma once
/// The marker of the persistent root object: it and everything under it survive scene loads
/// until the game's restart destroys it.

#include "engine/component.h"
#include "engine/object.h"

namespace WLExtension {

/// Keeps its object (its whole tree) alive across scene loads. Does not guard against
/// duplicates: each tag that wakes becomes `Instance()`.
class DontDestroyTag : public engine::Component {
public:
    /// The tag that woke last, or null when none is alive.
    static DontDestroyTag* Instance() { return instance_.Get(); }

    /// Becomes `Instance()` and moves its object's tree to the persistent scene.
    void Awake() override;

private:
    static inline engine::Ref<DontDestroyTag> instance_;
};

}  // namespace WLExtension
