#include "engine/ui.h"

#include "engine/game_object.h"

namespace engine::ui {

bool Button::Click() {
    if (!interactable || !IsActiveAndEnabled()) return false;
    onClick.Invoke();
    return true;
}

}  // namespace engine::ui
