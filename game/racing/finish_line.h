#pragma once
/// The finish line at the end of a world.

#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/receivers.h"
#include "screens/results_gui.h"

namespace parkour {

class PlayerPZ;

/// A trigger volume across the course's end. The player's first crossing stops the play
/// clock, holds the player at the line, takes the player's place in the ranking at that
/// moment and the time, keeps the world's best time under "best_time_" + the world's name
/// (stored at once) and opens the results screen half a real second later. The bots race on
/// while it shows. A player who crosses in the air comes down where they are: held at
/// the line, not hung in mid-jump.
class FinishLinePZ : public engine::Component, public engine::TriggerReceiver {
public:
    static constexpr const char* kBestTimePrefix = "best_time_";
    static constexpr const char* kResultsScreen = "gui/ResultsGUIPZ";
    /// Real seconds from the crossing to the results screen.
    static constexpr float kResultsDelaySeconds = 0.5f;

    FinishLinePZ() { UseFrameHooks(engine::FrameHooks::Update); }

    /// True from the player's first crossing on.
    bool HasFinished() const { return finished_; }
    const RaceResultPZ& Result() const { return result_; }

    /// The player crossed the line.
    void OnPlayerEnter(PlayerPZ& player);
    /// A collider of the player entered the volume: `OnPlayerEnter`.
    void OnTriggerEnter(engine::Collider& other) override;
    /// Lets a player held in the air come straight down until they stand.
    void Update() override;

private:
    /// The name the world's best time is kept under.
    std::string WorldName() const;
    /// Compares `time` with the stored best and stores it when it is better.
    void KeepBestTime(float time);
    void TakePlace();
    engine::Routine OpenResults();

    RaceResultPZ result_;
    engine::Ref<PlayerPZ> held_;
    bool finished_ = false;
};

}  // namespace parkour
