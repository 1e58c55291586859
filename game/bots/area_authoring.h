#pragma once
/// Components the course is authored with that carry data for the level's makers and have no
/// behaviour of their own in the game.

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "bots/parkour_area.h"
#include "engine/component.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace parkour {

/// Marks the objects of an area's path.
class AreaPath : public engine::Component {};
/// Marks objects that exist only for placing areas.
class AreaEditorObject : public engine::Component {};
/// Marks objects that place links.
class NM_Link_Placer : public engine::Component {};

/// Extra data of a link.
class OffMeshLinkExtension : public engine::Component {
public:
    float BonusForce = 0.f;
};

/// A box in which bots may be given points.
class BotMovePointPZ : public engine::Component {
public:
    glm::vec3 Size{1.f};
};

/// The areas of a closed-off part of the course.
class PrisonParkourAreaPZ : public engine::Component {
public:
    std::vector<engine::Ref<ParkourArea>> areas;
};

/// Marks geometry that is only there for building navigation.
class NavmeshBakeOnlyPZ : public engine::Component {};

/// Makes a path of points; the makers below return none in the game.
class BasePointCreator : public engine::Component {
public:
    engine::Ref<engine::Transform> pointParents;
    bool reversePath = false;
    std::string pointTag;
    bool drawGizmos = false;
    float gizmosSize = 0.2f;
    virtual std::vector<glm::vec3> GetPath() const { return {}; }
};

class SimplePointCreator : public BasePointCreator {
public:
    int numPoint = 0;
    std::vector<engine::Ref<engine::Transform>> points;
};

class BizierPointCreator : public BasePointCreator {
public:
    std::vector<engine::Ref<engine::Transform>> controlPoints;
    int numOfPoint = 0;
};

/// Makes its object movable; the engine has no static objects, so there is nothing to clear.
class DisableStaticPZ : public engine::Component {};

}  // namespace parkour
