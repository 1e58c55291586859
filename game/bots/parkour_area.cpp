/*
 * Chooses the groups and points bots head for, finds the places where they can leave the course,
 * and switches an area's navigation data on and off. `Start` builds the navigation data first and
 * then looks for the entry group, unless one is already set. The list of connected bots holds
 * plain pointers and owns none of them, so an entry stays until `Disconnect` removes it.
 */
#include "bots/parkour_area.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/game_object.h"
#include "engine/random.h"

namespace parkour {

AreaPointGroup* AreaPointGroup::GetRandomNextGroup() const {
    if (NextGroups.empty()) return nullptr;
    // The index relies on `Range` leaving out its upper bound: three groups give 0, 1 or 2. An
    // entry with an empty reference yields null even though `HasNext()` is true.
    return NextGroups[static_cast<std::size_t>(
                          engine::Random::Range(0, static_cast<int>(NextGroups.size())))]
        .Get();
}

engine::Transform* AreaPointGroup::GetRandomPoint() const {
    if (Points.empty()) return nullptr;
    return Points[static_cast<std::size_t>(
                      engine::Random::Range(0, static_cast<int>(Points.size())))]
        .Get();
}

namespace {

glm::vec3 NormalisedOrZero(const glm::vec3& v, float length) {
    // A near-zero length gives the zero vector instead of a huge quotient; its dot product is 0,
    // which fails the test in `IsFrontOf`.
    return length > 0.00001f ? v / length : glm::vec3(0.f);
}

}  // namespace

bool AreaPointGroup::IsFrontOf(const glm::vec3& position, const glm::vec3& target,
                               const glm::vec3& direction, float minFrontDistance) {
    const glm::vec3 offset = position - target;
    const float distance = glm::length(offset);
    const float dot = glm::dot(NormalisedOrZero(offset, distance),
                               NormalisedOrZero(direction, glm::length(direction)));
    // With the target at the origin and direction (0, 0, 1), position (3, 0, 4) is 5 away with a
    // dot product of 0.8 and passes for a minimum of 5; (4, 0, 2) gives about 0.45 and fails.
    return dot > 0.5f && distance >= minFrontDistance;
}

std::vector<BotSuicidePoint*> AreaPointGroup::GetValidSuicidePoints(const glm::vec3& target,
                                                                    const glm::vec3& direction,
                                                                    float minFrontDistance) const {
    std::vector<BotSuicidePoint*> valid;
    for (const auto& ref : SuicidePoints) {
        BotSuicidePoint* point = ref.Get();
        if (point &&
            IsFrontOf(point->GetTransform().Position(), target, direction, minFrontDistance))
            valid.push_back(point);
    }
    return valid;
}

void ParkourArea::EnableNavmesh(bool enable) {
    // Links and obstacles first: a build reads the links and obstacles present when it starts.
    for (const auto& ref : obstacles)
        if (engine::NavObstacle* obstacle = ref.Get()) obstacle->SetEnabled(enable);
    // The link's whole object is switched, so other components on it go on or off too.
    for (const auto& ref : links)
        if (engine::NavLink* link = ref.Get()) link->GetGameObject().SetActive(enable);
    for (const auto& ref : surfaces) {
        engine::NavSurface* surface = ref.Get();
        if (!surface) continue;
        if (enable)
            surface->BuildNavMesh();
        else
            surface->RemoveData();
    }
}

void ParkourArea::Connect(ParkourBot* bot) {
    if (std::find(connectedBots_.begin(), connectedBots_.end(), bot) == connectedBots_.end()) {
        connectedBots_.push_back(bot);
    }
}

void ParkourArea::Disconnect(ParkourBot* bot) {
    std::erase(connectedBots_, bot);
}

void ParkourArea::Start() {
    EnableNavmesh(true);
    if (FirstPointGroup) return;
    // Both choices produce a temporary string, which the const reference keeps alive until the
    // function ends.
    const std::string& path =
        areaPointGroupPath.empty() ? std::string(AreaPointGroupName) : areaPointGroupPath;
    if (engine::Transform* child = GetTransform().Find(path)) {
        FirstPointGroup = child->GetGameObject().GetComponent<AreaPointGroup>();
    }
}

}  // namespace parkour
