#pragma once
/// Keeping the screens of a run from piling up: a new checkpoint screen replaces the one
/// still showing, and the revive offer clears every popup of the run beneath it.

#include "engine/engine.h"
#include "gui/base_gui.h"

namespace parkour {

class CheckPointGUIPZ;

/// Closes `popup` through its own close step (popups destroy themselves), hiding it at once
/// so it neither shows nor takes touches for the rest of the frame.
void CloseRunPopup(WLExtension::BasePopupGUI& popup);

/// Closes every checkpoint screen but `keep` (which may be null).
void CloseOtherCheckpointScreens(engine::Engine& engine, const CheckPointGUIPZ* keep);

/// Closes every popup of the run but `keep`: the checkpoint screens, the settings, the skin
/// screen and any earlier offer.
void CloseRunPopupsBut(engine::Engine& engine, const WLExtension::BasePopupGUI* keep);

}  // namespace parkour
