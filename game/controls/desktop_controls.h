#pragma once
/// Desktop play beside the touch controls: Escape presses the play screen's pause button, so
/// it opens the settings popup as a tap on the button would (and does nothing while the
/// popup, or anything else, covers the button). The movement keys feed the player's move
/// input (see move_input.h); Space and C jump and crouch through the player itself; the
/// mouse's left button is a finger to the interface, so it drags the look panel. The touch
/// hints go for good once the player runs by the keys.

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace parkour {

class DesktopControlsPZ : public engine::Component {
public:
    DesktopControlsPZ() { UseFrameHooks(engine::FrameHooks::Update); }

    /// The play screen's pause button (authored).
    engine::Ref<engine::ui::Button> pauseButton;
    /// The touch controls' hints ("Touch here to run", "Drag to look around"), hidden once
    /// a movement key is held; empty entries are skipped.
    std::vector<engine::Ref<engine::GameObject>> keyHints;

    /// Presses the pause button when it can be pressed and nothing covers it; true when it was.
    bool PressPause();

    void Update() override;

private:
    void HideKeyHints();

    bool reportedMissing_ = false;
    bool hintsHidden_ = false;
};

}  // namespace parkour
