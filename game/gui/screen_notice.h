#pragma once
/// A notice shown over play: the join notice, the red-light line, the boss's health bar.
/// Hints that would hide what a notice says step aside while any notice shows.

#include "engine/component.h"
#include "engine/engine.h"

namespace WLExtension {

class ScreenNoticePZ : public engine::Component {
public:
    /// Shows while its object is active and, when it carries a text label, the label has
    /// something to say and can be seen.
    bool IsShowing() const;
    /// Whether any notice shows now.
    static bool AnyShowing(const engine::Engine& engine);
};

}  // namespace WLExtension
