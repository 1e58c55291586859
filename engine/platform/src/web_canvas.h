#pragma once
// The page's canvas the web build draws into and hears touches on.

#include <glm/vec2.hpp>

namespace engine::platform::web {

/// The canvas's selector on the page (web/index.html).
inline constexpr const char* kCanvas = "#canvas";

/// Sizes the canvas's drawing buffer to its size on the page times the device pixel ratio,
/// so the game draws one pixel per screen pixel; returns the drawing buffer's size.
glm::ivec2 FollowPageSize();

/// From a point on the canvas in CSS pixels (top-left origin) to drawing-buffer pixels from
/// the bottom-left corner, as the interface expects.
glm::vec2 FromCssPixels(double x, double y);

}  // namespace engine::platform::web
