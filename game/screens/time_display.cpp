/*
 * Adds up frame times while running and writes the sum to the label as text on each frame.
 */
#include "screens/time_display.h"

#include <cmath>
#include <cstdio>

#include "engine/time.h"

namespace parkour {

std::string TimeDisplayPZ::Format(float seconds) {
    const double value = std::isfinite(seconds) && seconds > 0.f ? seconds : 0.0;
    const auto minutes = static_cast<long long>(std::floor(value / 60.0));
    // Both parts are rounded down, so 59.9 shows as 00:59 and not 00:60. For 125.7 the minutes are
    // 2 and the remainder 5.7 gives 5, shown as 02:05.
    const auto wholeSeconds = static_cast<int>(std::floor(std::fmod(value, 60.0)));
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02d", minutes, wholeSeconds);
    return text;
}

void TimeDisplayPZ::Start() {
    currentTime = 0.f;
    isRunning = true;
    Show(currentTime);
}

void TimeDisplayPZ::Update() {
    if (!isRunning) return;
    currentTime += GetTime().deltaTime;
    Show(currentTime);
}

void TimeDisplayPZ::ResetTimer() {
    currentTime = 0.f;
    Show(currentTime);
}

void TimeDisplayPZ::Show(float seconds) {
    if (engine::ui::Text* text = timeText.Get()) text->text = Format(seconds);
}

}  // namespace parkour
