#pragma once
/// The results screen at the end of a world: the player's place among the racers, the run's
/// time and the world's best time, and the ways on (the next world, or this one again).

#include <string>

#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "gui/base_gui.h"

namespace parkour {

/// One finished run, as the finish line saw it.
struct RaceResultPZ {
    /// 1 for the winner.
    int place = 1;
    /// The player and the bots racing at the finish.
    int racers = 1;
    /// Seconds of play from the start to the finish.
    float time = 0.f;
    /// The world's best time, this run included.
    float bestTime = 0.f;
    /// This run set the best time.
    bool newBest = false;
};

/// Shows a `RaceResultPZ`. "Next world" goes on through the world gate when the world has
/// one (it stores "map" = "2" and restarts), and otherwise back to the first world ("map" =
/// "1" and the restart); "Run again" restarts into the same world. Only the first press
/// counts. Set up by `Show` only.
class ResultsGUIPZ : public WLExtension::BasePauseGUI {
public:
    /// "2nd of 9".
    engine::Ref<engine::ui::Text> placeText;
    /// "Time 01:23.45".
    engine::Ref<engine::ui::Text> timeText;
    /// "Best 01:20.00".
    engine::Ref<engine::ui::Text> bestTimeText;
    /// Shown when the run set the best time.
    engine::Ref<engine::GameObject> newBestMark;
    engine::Ref<engine::ui::Button> nextWorldButton;
    engine::Ref<engine::ui::Button> runAgainButton;

    /// "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st"...
    static std::string Ordinal(int place);
    /// "mm:ss.hh"; a value below 0 or not finite shows as 00:00.00.
    static std::string FormatTime(float seconds);

    /// Set up by `Show` only, so the buttons are wired once.
    void Awake() override {}
    /// Opens the screen with `result` and logs what it shows.
    void Show(const RaceResultPZ& result);
    const RaceResultPZ& Result() const { return result_; }

    void NextWorld();
    void RunAgain();

private:
    void WireButtons();
    bool TakeDecision();

    RaceResultPZ result_;
    bool wired_ = false;
    bool decided_ = false;
};

}  // namespace parkour
