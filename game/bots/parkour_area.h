#pragma once
/// Parkour areas: consecutive stretches of the course, each entered through its first point
/// group; point groups link to the groups that may follow them, and carry the places from
/// which a bot can be sent off the course.

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/nav.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace parkour {

class ParkourBot;

/// How a bot leaves the course at a suicide point.
enum class SuicideType { Fall = 0, Crash = 1 };

/// A range of area indices, both ends included.
struct AreaIndex {
    int Start = 0;
    int End = 0;
    AreaIndex() = default;
    AreaIndex(int start, int end) : Start(start), End(end) {}
    friend bool operator==(const AreaIndex&, const AreaIndex&) = default;
};

/// How far a new bot's area range lies from the player's stage.
struct BotStartConfig {
    /// Stages behind the player the range begins.
    int StageOffset = 0;
    /// Indices the range spans beyond its start.
    int TotalStage = 0;
    /// The lowest start allowed.
    int MinStage = 0;
};

/// A place from which a bot drops or is thrown off the course.
class BotSuicidePoint : public engine::Component {
public:
    SuicideType suicideType = SuicideType::Fall;
    /// For a crash: how far forward the bot is thrown, metres.
    float CrashDistance = 0.f;
};

/// A set of target points with links to the groups that may follow it.
class AreaPointGroup : public engine::Component {
public:
    /// Tag of point objects (an authoring convention).
    static constexpr const char* AreaPointTag = "AreaPoint";

    /// The target points of this group.
    std::vector<engine::Ref<engine::Transform>> Points;
    /// Groups that may follow this one (authored, plus the next area's first group).
    std::vector<engine::Ref<AreaPointGroup>> NextGroups;
    /// Suicide points that belong to this group.
    std::vector<engine::Ref<BotSuicidePoint>> SuicidePoints;

    /// True when at least one group may follow.
    bool HasNext() const { return !NextGroups.empty(); }
    /// A uniformly random entry of `NextGroups`, or null when there is none.
    AreaPointGroup* GetRandomNextGroup() const;
    /// A uniformly random entry of `Points`, or null when there is none.
    engine::Transform* GetRandomPoint() const;
    /// The suicide points in front of `target` along `direction` (see `IsFrontOf`), in order.
    std::vector<BotSuicidePoint*> GetValidSuicidePoints(const glm::vec3& target,
                                                        const glm::vec3& direction,
                                                        float minFrontDistance) const;
    /// `position` lies within 60° (dot product of the unit vectors above 0.5) of `direction`
    /// seen from `target`, at least `minFrontDistance` metres away. A point at `target`
    /// itself, or a zero direction, is never in front.
    static bool IsFrontOf(const glm::vec3& position, const glm::vec3& target,
                          const glm::vec3& direction, float minFrontDistance);
};

/// One stretch of the course with its navigation data.
class ParkourArea : public engine::Component {
public:
    static constexpr const char* SuicideGroupName = "SuicidePoints";
    static constexpr const char* AreaPointGroupName = "AreaPointGroup";

    /// Child path of the first point group; "AreaPointGroup" when empty.
    std::string areaPointGroupPath;
    bool alwayActive = false;
    /// Where a bot enters this area; found under `areaPointGroupPath` at start when unset.
    engine::Ref<AreaPointGroup> FirstPointGroup;
    /// This stretch's navigation data; empty entries are skipped.
    std::vector<engine::Ref<engine::NavLink>> links;
    std::vector<engine::Ref<engine::NavObstacle>> obstacles;
    std::vector<engine::Ref<engine::NavSurface>> surfaces;
    float minFrontDistance = 0;
    bool drawGizmos = false;
    /// An area 0 with `Skip` set receives no bots.
    bool Skip = false;

    int Index() const { return index_; }
    void SetIndex(int index) { index_ = index; }

    /// Builds (true) or removes (false) the surfaces' meshes, and switches the obstacles and
    /// the links' objects on or off.
    void EnableNavmesh(bool enable);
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
