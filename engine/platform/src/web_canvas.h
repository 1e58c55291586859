#pragma once
// The page's canvas the web build draws into and hears touches on.

#include <glm/vec2.hpp>

namespace engine::platform::web {

/// The canvas's selector on the page (web/index.html).
inline constexpr const char* kCanvas = "#canvas";

/// The most drawing-buffer pixels per CSS pixel, whatever the screen's device pixel ratio.
inline constexpr double kMostPixelRatio = 2.0;

/// Sizes the canvas's drawing buffer to its size on the page times the device pixel ratio
/// (at most kMostPixelRatio); returns the drawing buffer's size. Asks the page only after
/// `PageResized` and every few frames.
glm::ivec2 FollowPageSize();

/// The page resized, turned or went fullscreen: the next `FollowPageSize` asks it again.
void PageResized();

/// From a point on the canvas in CSS pixels (top-left origin) to drawing-buffer pixels from
/// the bottom-left corner, as the interface expects.
glm::vec2 FromCssPixels(double x, double y);

}  // namespace engine::platform::web
