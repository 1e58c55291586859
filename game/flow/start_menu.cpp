/*
 * Connects the play and quit buttons to the start-up loader, which is looked up at each click, so
 * a click while no loader exists does nothing.
 */
#include "flow/start_menu.h"

#include "flow/data_loader.h"

namespace parkour {

void StartMenuPZ::Start() {
    if (auto* button = playButton.Get()) {
        button->onClick.Add(*this, [] {
            if (auto* loader = DataLoader::Instance()) loader->LaunchGame();
        });
    }
    if (auto* button = quitButton.Get()) {
        button->onClick.Add(*this, [] {
            if (auto* loader = DataLoader::Instance()) loader->QuitGame();
        });
    }
}

}  // namespace parkour
