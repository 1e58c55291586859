#pragma once
/// Tuning of the character motor: its ground ray, ledge detection and the decay of pushes from
/// the environment. One asset is shared by every motor that names it.

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/asset.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/physics.h"
#include "engine/transform.h"

namespace parkour {

/// One cast from the character: where it starts, which way it goes, how far and what it hits.
struct CastConfig {
    /// Layers the cast hits.
    engine::LayerMask Layer = engine::kAllLayers;
    /// Longest cast, metres.
    float Distance = 1.f;
    /// Sphere radius of a sphere cast, metres.
    float Radius = 0.4f;
    /// Added to the character's world position to give the cast's origin (world axes: it does
    /// not turn with the character).
    glm::vec3 StartOffset{0.f};
    /// The cast's direction; normalised before use.
    glm::vec3 Direction{0.f, -1.f, 0.f};
    /// Editor drawing only.
    glm::vec4 GizmosColor{1.f};
};

/// A cast with a second radius of its own; nothing reads it.
struct SphereCastConfig : CastConfig {
    float Radius = 0.4f;
};

/// Ledge detection in front of the character. Fields marked "unused" are authored for a climb
/// that the motor does not perform.
struct ClimbConfig {
    /// Layers on which a ledge can be found.
    engine::LayerMask Layer = engine::kAllLayers;
    /// Unused.
    float RaycastHeight = 0.f;
    /// Unused.
    float RaycastZ = 0.f;
    /// Length of the ledge sphere cast, metres.
    float RaycastDistance = 0.5f;
    /// Radius of the ledge sphere cast, metres.
    float RaycastRadius = 0.2f;
    /// Unused.
    float HandDistance = 0.f;
    /// Added to the character's world position to give the ledge cast's origin (world axes).
    glm::vec3 BeginOffset{0.f};
    /// Height above the ledge hit that forms the climbing point, metres.
    float TargetOffset = 0.f;
    /// Unused.
    float TimeDo = 0.f;
    /// Unused.
    float AngleThreshold = 0.f;
};

/// The motor's shared tuning. Fields marked "unused" belong to climbing, ladders and edge
/// sliding, which the motor does not do.
class SCharacterControllerConfig : public engine::Asset {
public:
    /// Runs the ledge detection every frame.
    bool CanClimb = false;
    /// Unused.
    bool OnlyClimbWhileFalling = false;
    /// Unused.
    bool CanClimbLadder = false;
    /// Downward acceleration, metres per second squared, given as a positive number.
    float Gravity = 20.f;
    /// Lowest (most negative) vertical velocity `ResetFallVelocity` lets stand, m/s.
    float MinFallVelocity = -10.f;
    /// Unused.
    float EdgeFallFactor = 0.f;
    /// Unused.
    float NoSlipDistance = 0.f;
    /// Decay rate of the environment force, per second (1 / Δt or more clears it in a frame).
    float EnvReduceSpeed = 2.f;
    /// Unused.
    float ClimbLadderUpSpeed = 0.f;
    /// Ledge detection.
    parkour::ClimbConfig ClimbConfig;
    /// Unused.
    CastConfig LadderCast;
    /// The ground ray: its layers, distance, start offset and direction are used; its radius is
    /// only reported.
    CastConfig GroundCast;
};

enum class ClimbLinkType { Normal = 0, Lader = 1 };

/// Marks a climbable object and the point a climb would reach; nothing reads it yet.
class ClimbLink : public engine::Component {
public:
    ClimbLinkType ClimbType = ClimbLinkType::Normal;
    engine::Ref<engine::Transform> ClimbPoint;
};

}  // namespace parkour
