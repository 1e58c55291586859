/*
 * Keeps the course's areas as a numbered list and turns stage numbers into index ranges within it.
 * An area's index is its place in the list, so SetArea clears before it adds, and the range
 * arithmetic rests on the areas listed at that moment.
 */
#include "racing/parkour_area_manager.h"

#include <algorithm>

#include "engine/engine.h"
#include "rooms/checkpoint.h"

namespace parkour {

namespace {

// The lower bound is tested first, which matters for an empty list: Clamp(3, 0, -1) is -1, but
// Clamp(-2, 0, -1) is 0.
int Clamp(int value, int lower, int upper) {
    if (value < lower) return lower;
    if (value > upper) return upper;
    return value;
}

}  // namespace

void ParkourAreaManager::LoadAreas() {
    const CheckPointManagerPZ* rooms = GetEngine().FindObjectOfType<CheckPointManagerPZ>();
    if (!rooms) return;
    std::vector<ParkourArea*> list;
    for (const auto& area : rooms->areas) list.push_back(area.Get());
    SetArea(list);
}

void ParkourAreaManager::SetArea(const std::vector<ParkourArea*>& list) {
    ClearAreas();
    for (ParkourArea* area : list) AddArea(area);
}

void ParkourAreaManager::AddArea(ParkourArea* area) {
    if (!area ||
        std::find(areas_.begin(), areas_.end(), engine::Ref<ParkourArea>(area)) != areas_.end())
        return;
    // Numbered before it is appended, while the count still equals its index.
    area->SetIndex(TotalArea());
    areas_.push_back(area);
}

ParkourArea* ParkourAreaManager::GetArea(int index) const {
    if (index < 0 || index >= TotalArea()) return nullptr;
    return areas_[static_cast<std::size_t>(index)].Get();
}

AreaIndex ParkourAreaManager::ClampIndex(const AreaIndex& index) const {
    return {Clamp(index.Start, FirstAreaIndex, LastAreaIndex()),
            Clamp(index.End, FirstAreaIndex, LastAreaIndex())};
}

AreaIndex ParkourAreaManager::CalculateIndex(int playerStage,
                                             const BotStartConfig& startConfig) const {
    // With 6 areas, stage 5, StageOffset 2, MinStage 0 and TotalStage 4, start is 3 and the end,
    // 7, is clamped to 5.
    const int start = std::max(playerStage - startConfig.StageOffset, startConfig.MinStage);
    return ClampIndex({start, start + startConfig.TotalStage});
}

}  // namespace parkour
