#pragma once
// The simple figure a character is drawn as: its parts and their pose, worked out from the
// animator's parameters (no skeleton, no clips).

#include <array>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "engine/render.h"

namespace engine::anim {
class Animator;
}

namespace engine::render::detail {

/// What the figure does this frame.
enum class FigureAction { Stand, Run, Fall, Crouch, Climb, Dead };

struct FigureState {
    FigureAction action = FigureAction::Stand;
    /// 0..1: how wide the stride is.
    float stride = 0.f;
    /// Seconds of playback, for the stride's phase.
    double time = 0;
    /// 0..1 through the arm thrust of an action, or below 0 when there is none.
    float thrust = -1.f;
};

/// One part of the figure in the figure's object space.
struct FigurePart {
    MeshShape shape = MeshShape::Box;
    glm::mat4 local{1.f};
    glm::vec4 color{1.f};
    /// For capsules: length over width (the matrix scales a capsule of width 1 that long).
    float capsuleRatio = 1.f;
};

/// What the figure does from its animator's values (null animator: standing still).
FigureState ReadFigureState(const FigureRenderer& figure, const anim::Animator* animator,
                            float speed, int state, int vehicle);
/// Seconds an action's arm thrust lasts.
inline constexpr double kThrustSeconds = 0.5;
/// The parts of a figure: body, head, right and left arm, right and left leg.
using FigureParts = std::array<FigurePart, 6>;
/// The parts of `figure` in `state` (a fixed set, so posing a figure allocates nothing).
FigureParts PoseFigure(const FigureRenderer& figure, const FigureState& state);

/// The parts of a figure's feature (its hat, hair or pattern): `count` of them are used.
struct FeatureParts {
    std::array<FigurePart, 2> parts{};
    int count = 0;
};
/// The feature of `figure` worn on its posed parts: it follows the head (or the body) in
/// every pose.
FeatureParts DressFigure(const FigureRenderer& figure, const FigureParts& posed);

}  // namespace engine::render::detail
