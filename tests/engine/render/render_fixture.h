#pragma once
// A small offscreen window with an engine and its renderer, and helpers to read what was
// drawn. The checks are on colours of regions, never on exact pictures.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

#include "engine/engine.h"
#include "engine/render.h"
#include "engine/window.h"

namespace engine::render::testing {

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline Rgb ColorAt(const platform::Picture& picture, int x, int y) {
    // Red sits in the top byte and the lowest byte is dropped: 0xFF8000FF gives (255, 128, 0).
    const std::uint32_t p = picture.Pixel(x, y);
    return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 0xFF),
            static_cast<int>((p >> 8) & 0xFF)};
}

inline int Distance(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

/// A view from `eye` looking along +Z (the camera's convention: +Z ahead, left-handed).
inline ViewSetup LookingForwardFrom(glm::vec3 eye, float aspect, float fov = 60.f) {
    ViewSetup view;
    view.view = glm::inverse(glm::translate(glm::mat4(1.f), eye));
    view.projection = glm::perspectiveLH_NO(glm::radians(fov), aspect, 0.3f, 500.f);
    view.eye = eye;
    return view;
}

class RenderTest : public ::testing::TestWithParam<platform::GraphicsApi> {
public:
    // The last argument 0 keeps a driver already set in the environment, so a run can choose
    // another.
    static void SetUpTestSuite() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }

    void SetUp() override {
        platform::WindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.api = GetParam();
        options.vsync = false;
        std::string error;
        window = platform::Window::Open(options, error);
        ASSERT_TRUE(window) << error;
        engine = std::make_unique<Engine>();
        renderer = &engine->AddSubsystem<Renderer>(*engine, *window);
        ASSERT_TRUE(renderer->Ready());
    }
    void TearDown() override {
        // The renderer was built with a reference to the window, so the engine that holds it goes
        // first.
        engine.reset();
        window.reset();
    }

    platform::Picture Draw(const ViewSetup& view) {
        renderer->DrawWorld(view);
        return window->ReadFrame();
    }
    platform::Picture DrawFrom(glm::vec3 eye) {
        return Draw(LookingForwardFrom(eye, static_cast<float>(kWidth) / kHeight));
    }
    Rgb Sky() const {
        // A default SceneLighting gives the sky of a scene without one. Adding 0.5 rounds to the
        // nearest step: 0.5 gives 128, not 127.
        const SceneLighting defaults;
        return {static_cast<int>(defaults.skyColor.r * 255.f + 0.5f),
                static_cast<int>(defaults.skyColor.g * 255.f + 0.5f),
                static_cast<int>(defaults.skyColor.b * 255.f + 0.5f)};
    }

    /// Whether `c` is the default sky: between its horizon and overhead colours.
    static bool IsSky(Rgb c) {
        const SceneLighting defaults;
        auto between = [](int value, float a, float b) {
            const int low = static_cast<int>(std::min(a, b) * 255.f) - 3;
            const int high = static_cast<int>(std::max(a, b) * 255.f) + 3;
            return value >= low && value <= high;
        };
        return between(c.r, defaults.skyColor.r, defaults.skyTopColor.r) &&
               between(c.g, defaults.skyColor.g, defaults.skyTopColor.g) &&
               between(c.b, defaults.skyColor.b, defaults.skyTopColor.b);
    }
    /// The last frame's draws of meshes: without the sun's shadow map and the sky.
    int MeshDraws() const {
        return renderer->Stats().drawCalls - renderer->Stats().shadowDraws - kSkyDraws;
    }

    static constexpr int kSkyDraws = 1;
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 90;
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<Engine> engine;
    Renderer* renderer = nullptr;
};

/// Frames a still piece takes to join the static batch, and the one it is built in.
inline int StaticBatchSettleFrames() {
    return kStaticBatchSettleFrames + 1;
}

inline std::string ApiName(const ::testing::TestParamInfo<platform::GraphicsApi>& info) {
    return info.param == platform::GraphicsApi::OpenGL33 ? "Core33" : "Es30";
}

}  // namespace engine::render::testing
