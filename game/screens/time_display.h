#pragma once
/// A clock label: elapsed seconds shown as minutes and seconds.

#include <string>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace parkour {

/// Counts seconds of game time from its first frame and shows them as "mm:ss" (minutes above
/// 99 keep all their digits).
class TimeDisplayPZ : public engine::Component {
public:
    TimeDisplayPZ() { UseFrameHooks(engine::FrameHooks::Update); }

    /// The label the time is shown in.
    engine::Ref<engine::ui::Text> timeText;
    /// Seconds counted.
    float currentTime = 0.f;
    /// Whether it counts.
    bool isRunning = true;

    /// "{0:D2}:{1:D2}" with the whole minutes and the whole seconds past them; a value below
    /// 0 or not finite shows as 00:00.
    static std::string Format(float seconds);

    /// Stops counting.
    void StopTimer() { isRunning = false; }
    /// Counts on.
    void ResumeTimer() { isRunning = true; }
    /// Back to 0, shown at once; counting goes on or stays stopped.
    void ResetTimer();
    /// Shows `seconds` in the label.
    void Show(float seconds);

    void Start() override;
    void Update() override;
};

}  // namespace parkour
