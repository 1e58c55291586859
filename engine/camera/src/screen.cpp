/*
 * Keeps both sides of a screen finite and at least 1 pixel, so code that divides by a Screen's
 * width or height never meets zero.
 */
#include "engine/screen.h"

#include <cmath>

#include "engine/engine.h"

namespace engine {
namespace {
float Side(float pixels) {
    return std::isfinite(pixels) && pixels >= 1.f ? pixels : 1.f;
}
}  // namespace

void Screen::SetSize(glm::vec2 size) {
    size_ = {Side(size.x), Side(size.y)};
}

glm::vec2 ScreenSize(const Engine& engine) {
    const Screen* screen = engine.Get<Screen>();
    return screen ? screen->Size() : Screen::kDefaultSize;
}

}  // namespace engine
