#pragma once
/// Parkour areas: consecutive stretches of the course, each entered through its first point
/// group; point groups link to the groups that may follow them.

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace parkour {

class ParkourBot;

/// A set of target points with links to the groups that may follow it.
class AreaPointGroup : public engine::Component {
public:
    /// Tag of point objects (an authoring convention).
    static constexpr const char* AreaPointTag = "AreaPoint";

    /// The target points of this group.
    std::vector<engine::Ref<engine::Transform>> Points;
    /// Groups that may follow this one (authored, plus the next area's first group).
    std::vector<engine::Ref<AreaPointGroup>> NextGroups;

    /// True when at least one group may follow.
    bool HasNext() const { return !NextGroups.empty(); }
    /// A uniformly random entry of `NextGroups`, or null when there is none.
    AreaPointGroup* GetRandomNextGroup() const;
    /// A uniformly random entry of `Points`, or null when there is none.
    engine::Transform* GetRandomPoint() const;
};

/// One stretch of the course.
class ParkourArea : public engine::Component {
public:
    static constexpr const char* SuicideGroupName = "SuicidePoints";
    static constexpr const char* AreaPointGroupName = "AreaPointGroup";

    /// Child path of the first point group; "AreaPointGroup" when empty.
    std::string areaPointGroupPath;
    bool alwayActive = false;
    /// Where a bot enters this area; found under `areaPointGroupPath` at start when unset.
    engine::Ref<AreaPointGroup> FirstPointGroup;
    float minFrontDistance = 0;
    bool drawGizmos = false;
    /// An area 0 with `Skip` set receives no bots.
    bool Skip = false;

    int Index() const { return index_; }
    void SetIndex(int index) { index_ = index; }

    /// Adds a running bot unless it is already there.
    void Connect(ParkourBot* bot);
    /// Removes a running bot when it is there.
    void Disconnect(ParkourBot* bot);
    const std::vector<ParkourBot*>& ConnectedBots() const { return connectedBots_; }

    void Start() override;

private:
    std::vector<ParkourBot*> connectedBots_;
    int index_ = 0;
};

}  // namespace parkour
