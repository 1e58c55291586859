/*
 * Gives the declared hooks empty bodies; IsPaused answers false even after a call to Pause.
 */
#include "foundation/extension_hooks.h"

namespace WLExtension {

bool WLEManager::IsPaused() const {
    return false;
}
void WLEManager::Pause() {}
void WLEManager::UnPause() {}
void WLEManager::ShowClickTutorial() {}

void WLLogger::Log(std::string_view, const glm::vec4&) {}

void Identificator::ResetID() {}

}  // namespace WLExtension
