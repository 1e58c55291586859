#pragma once
/// Movers authored along the course (point paths, lifts, ships, springs). They carry their
/// settings for the level's layout; the moving platforms the player rides are togglers.

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "engine/tween.h"

namespace parkour {

/// A point path with its timing; not driven yet.
class MoveObjectPZ : public engine::Component {
public:
    std::vector<engine::Ref<engine::Transform>> points;
    float time = 1.f;
    float delay = 0.f;
    bool lookAt = false;
    bool closedPath = false;
    bool reversed = false;
    engine::tween::LoopType loopType = engine::tween::LoopType::Restart;
    engine::tween::Ease ease = engine::tween::Ease::Linear;
};
class TransporterPZ : public engine::Component {};
class LiftPZ : public TransporterPZ {};
class ShipPZ : public TransporterPZ {};
class TransportReseterPZ : public engine::Component {};
class MovingZonePZ : public engine::Component {};
class SpringPZ : public engine::Component {};
class SpringBombPZ : public engine::Component {};
class SpiralSortPZ : public engine::Component {};

}  // namespace parkour
