#pragma once
/// The screen-space interface: canvases and their scaler, rectangles with anchors, images
/// with fill, text labels, canvas groups, buttons, the layout and the event system that
/// delivers pointer events to the receivers of pointer.h.

#include "engine/pointer.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
