#pragma once
/// The size of the screen (the window, or the simulator's pretend screen) in pixels. Whoever
/// sets the engine up provides one (`engine.Provide(std::make_unique<Screen>())`) and the
/// window changes it when it is resized; without one the engine counts on a 1920×1080 screen.

#include <glm/vec2.hpp>

namespace engine {

class Engine;

class Screen {
public:
    /// The size a screen has until told otherwise, and without a `Screen` service.
    static constexpr glm::vec2 kDefaultSize{1920.f, 1080.f};

    Screen() = default;
    explicit Screen(glm::vec2 size) { SetSize(size); }

    /// Pixels, width and height.
    glm::vec2 Size() const { return size_; }
    float Width() const { return size_.x; }
    float Height() const { return size_.y; }
    /// [Limits: each side at least 1 pixel; smaller or non-finite sides become 1]
    void SetSize(glm::vec2 size);

private:
    glm::vec2 size_ = kDefaultSize;
};

/// The engine's screen size: its `Screen` service's, else `Screen::kDefaultSize`.
glm::vec2 ScreenSize(const Engine& engine);

}  // namespace engine
