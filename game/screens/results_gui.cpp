/*
 * Fills the results screen from a finished run and turns one button press into the way on. `Show`
 * keeps the result, opens the screen, wires the buttons once and writes the labels, skipping any
 * that content left empty. Both buttons pass through `TakeDecision`, a latch that is not released
 * here, so one screen object serves one decision.
 */
#include "screens/results_gui.h"

#include <cmath>
#include <cstdio>

#include "engine/engine.h"
#include "engine/log.h"
#include "flow/gameplay_manager.h"
#include "flow/world_gate.h"
#include "foundation/stored_settings.h"

namespace parkour {

std::string ResultsGUIPZ::Ordinal(int place) {
    const int lastTwo = place % 100;
    const int last = place % 10;
    const char* suffix = "th";
    // The teens take "th" whatever their last digit: 112 has lastTwo 12 and stays "112th", while
    // 22 becomes "22nd".
    if (lastTwo < 11 || lastTwo > 13) {
        if (last == 1) suffix = "st";
        if (last == 2) suffix = "nd";
        if (last == 3) suffix = "rd";
    }
    return std::to_string(place) + suffix;
}

std::string ResultsGUIPZ::FormatTime(float seconds) {
    // Rounding happens once, before the split, so a carry reaches the minutes: 59.996 becomes 6000
    // hundredths and shows as 01:00.00, never as 60 seconds. 83.45 gives 8345, which splits into
    // 1, 23 and 45.
    const long long hundredths =
        std::isfinite(seconds) && seconds > 0.f ? std::llround(seconds * 100.0) : 0;
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld.%02lld", hundredths / 6000,
                  hundredths / 100 % 60, hundredths % 100);
    return text;
}

void ResultsGUIPZ::Show(const RaceResultPZ& result) {
    result_ = result;
    BasePauseGUI::Open();
    WireButtons();
    const std::string place = Ordinal(result.place) + " of " + std::to_string(result.racers);
    if (engine::ui::Text* text = placeText.Get()) text->text = place;
    if (engine::ui::Text* text = timeText.Get()) text->text = "Time " + FormatTime(result.time);
    if (engine::ui::Text* text = bestTimeText.Get())
        text->text = "Best " + FormatTime(result.bestTime);
    if (engine::GameObject* mark = newBestMark.Get()) mark->SetActive(result.newBest);
    engine::Log::Message("Results: " + place + ", time " + FormatTime(result.time) + ", best " +
                         FormatTime(result.bestTime) + (result.newBest ? ", new best" : ""));
}

void ResultsGUIPZ::WireButtons() {
    // A second `Show` refreshes the labels but must not add the handlers again.
    if (wired_) return;
    wired_ = true;
    if (engine::ui::Button* button = nextWorldButton.Get())
        button->onClick.Add(*this, [this] { NextWorld(); });
    if (engine::ui::Button* button = runAgainButton.Get())
        button->onClick.Add(*this, [this] { RunAgain(); });
}

bool ResultsGUIPZ::TakeDecision() {
    if (decided_) return false;
    decided_ = true;
    return true;
}

void ResultsGUIPZ::NextWorld() {
    if (!TakeDecision()) return;
    engine::Engine& engine = GetEngine();
    // The gate's own rule leads on, so the way to the next world stays in one place.
    if (WorldGatePZ* gate = engine.FindObjectOfType<WorldGatePZ>()) {
        gate->Pass();
        engine.Destroy(&GetGameObject());
        return;
    }
    // The map is saved before the restart so that the new run can find it. Without a settings
    // store the game still restarts, with the stored map unchanged.
    if (engine::SettingsStore* settings = WLExtension::StoredSettings(&engine)) {
        settings->SetString("map", "1");
        settings->Save();
    }
    if (auto* manager = GameplayManagerPZ::Ins()) manager->RestartGame();
}

void ResultsGUIPZ::RunAgain() {
    if (!TakeDecision()) return;
    if (auto* manager = GameplayManagerPZ::Ins()) manager->RestartGame();
}

}  // namespace parkour
