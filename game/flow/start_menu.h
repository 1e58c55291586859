#pragma once
/// The start screen's controls: play (or play again after a restart) and quit, through the
/// start-up loader that survives every scene load.

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace parkour {

class StartMenuPZ : public engine::Component {
public:
    engine::Ref<engine::ui::Button> playButton;
    engine::Ref<engine::ui::Button> quitButton;

    void Start() override;
};

}  // namespace parkour
