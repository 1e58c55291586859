#include "bots/parkour_area.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/random.h"

namespace parkour {

AreaPointGroup* AreaPointGroup::GetRandomNextGroup() const {
    if (NextGroups.empty()) return nullptr;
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

void ParkourArea::Connect(ParkourBot* bot) {
    if (std::find(connectedBots_.begin(), connectedBots_.end(), bot) == connectedBots_.end()) {
        connectedBots_.push_back(bot);
    }
}

void ParkourArea::Disconnect(ParkourBot* bot) {
    std::erase(connectedBots_, bot);
}

void ParkourArea::Start() {
    if (FirstPointGroup) return;
    const std::string& path =
        areaPointGroupPath.empty() ? std::string(AreaPointGroupName) : areaPointGroupPath;
    if (engine::Transform* child = GetTransform().Find(path)) {
        FirstPointGroup = child->GetGameObject().GetComponent<AreaPointGroup>();
    }
}

}  // namespace parkour
