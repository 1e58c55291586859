#pragma once
/// What interface elements hear of pointers (fingers or the mouse): the event data and the
/// receiver interfaces are the engine's own (receivers.h); the event system calls them
/// directly on the object it hit.

#include "engine/receivers.h"

namespace engine::ui {

using engine::BeginDragReceiver;
using engine::DragReceiver;
using engine::EndDragReceiver;
using engine::PointerClickReceiver;
using engine::PointerDownReceiver;
using engine::PointerEnterReceiver;
using engine::PointerEventData;
using engine::PointerExitReceiver;
using engine::PointerUpReceiver;

}  // namespace engine::ui
