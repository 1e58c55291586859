#pragma once
/// The world's parkour areas in course order, numbered, and the arithmetic that turns the
/// player's stage and a bot's start configuration into a range of area indices.

#include <vector>

#include "bots/parkour_area.h"
#include "foundation/singleton.h"

namespace parkour {

class ParkourAreaManager : public WLExtension::Singleton<ParkourAreaManager> {
public:
    /// The lowest index a computed range may start at.
    int FirstAreaIndex = 0;

    /// The areas in course order (an area destroyed since reads null).
    const std::vector<engine::Ref<ParkourArea>>& Areas() const { return areas_; }
    /// The number of areas minus 1 (-1 with no areas: every clamp then lands on it).
    int LastAreaIndex() const { return static_cast<int>(areas_.size()) - 1; }
    int TotalArea() const { return static_cast<int>(areas_.size()); }

    /// Takes the areas of the loaded world's room manager, in its order.
    void LoadAreas();
    /// Clears the list, then adds each area of `list` in order.
    void SetArea(const std::vector<ParkourArea*>& list);
    void ClearAreas() { areas_.clear(); }
    /// Appends `area` and numbers it; an area already listed (or null) is ignored.
    void AddArea(ParkourArea* area);
    /// The area at `index`, or null outside the list.
    ParkourArea* GetArea(int index) const;

    /// The whole range, `FirstAreaIndex` to `LastAreaIndex`.
    AreaIndex TestFullIndex() const { return {FirstAreaIndex, LastAreaIndex()}; }
    /// Both ends clamped to `FirstAreaIndex` (tested first) and `LastAreaIndex`.
    AreaIndex ClampIndex(const AreaIndex& index) const;
    /// The range of a new bot: from `playerStage - StageOffset` (at least `MinStage`) over
    /// `TotalStage` more indices, clamped.
    AreaIndex CalculateIndex(int playerStage, const BotStartConfig& startConfig) const;

private:
    std::vector<engine::Ref<ParkourArea>> areas_;
};

}  // namespace parkour
