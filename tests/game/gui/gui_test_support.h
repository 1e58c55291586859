#pragma once
// Shared set-up of the interface tests: a headless engine with tweens, stepped 1/60 s a frame.

#include <cmath>

#include <gtest/gtest.h>
#include <glm/vec3.hpp>

#include "engine/engine.h"
#include "engine/tween.h"
#include "engine/ui.h"

namespace WLExtension::testing {

constexpr int kFramesPerSecond = 60;

inline void ExpectNear(const glm::vec3& actual, const glm::vec3& expected,
                       float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct GuiFixture : ::testing::Test {
    engine::Engine engine;
    engine::tween::TweenManager& tweens = engine.AddSubsystem<engine::tween::TweenManager>(engine);

    void RunSeconds(float seconds) {
        engine.RunFrames(static_cast<int>(std::lround(seconds * kFramesPerSecond)));
    }
};

/// A pointer event as the event system would deliver it to a button.
inline engine::ui::PointerEventData Pointer(int pointerId = 0) {
    engine::ui::PointerEventData data;
    data.pointerId = pointerId;
    return data;
}

}  // namespace WLExtension::testing
