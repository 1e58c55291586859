// Out-of-limit lens values given to the camera's setters are programmer mistakes: each fails
// an assert with a message naming the setter (in the tests' debug builds the game stops), and
// when an assert handler lets the game go on the value is refused and the old one kept.

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assert.h"
#include "engine/camera.h"
#include "engine/engine.h"

namespace engine {
namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

struct SetterCase {
    std::string name;
    std::function<void(Camera&)> call;
    const char* message;
};

std::vector<SetterCase> SetterCases() {
    const char* fov = "Camera::SetFieldOfView: the field of view is not within 1..179 degrees";
    const char* near = "Camera::SetNearClipPlane: the distance is not above 0 or not finite";
    const char* far = "Camera::SetFarClipPlane: the distance is not above 0 or not finite";
    return {
        {"zero field of view", [](Camera& c) { c.SetFieldOfView(0.f); }, fov},
        {"a half turn of view", [](Camera& c) { c.SetFieldOfView(180.f); }, fov},
        {"NaN field of view", [](Camera& c) { c.SetFieldOfView(kNaN); }, fov},
        {"zero near plane", [](Camera& c) { c.SetNearClipPlane(0.f); }, near},
        {"negative near plane", [](Camera& c) { c.SetNearClipPlane(-0.3f); }, near},
        {"NaN near plane", [](Camera& c) { c.SetNearClipPlane(kNaN); }, near},
        {"negative far plane", [](Camera& c) { c.SetFarClipPlane(-1000.f); }, far},
        {"infinite far plane", [](Camera& c) { c.SetFarClipPlane(kInfinity); }, far},
    };
}

TEST(CameraLimitsDeathTest, OutOfLimitLensValuesFailAnAssertNamingTheSetter) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const SetterCase& c : SetterCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                Engine engine;
                c.call(*engine.CreateObject("eye").AddComponent<Camera>());
            },
            c.message);
    }
}

TEST(CameraLimits, ARefusedValueKeepsTheOldOneAndTheEdgesAreTaken) {
    Engine engine;
    Camera& camera = *engine.CreateObject("eye").AddComponent<Camera>();
    camera.SetFieldOfView(1.f);
    camera.SetFieldOfView(179.f);
    camera.SetNearClipPlane(0.01f);
    camera.SetFarClipPlane(500.f);
    {
        AssertCapture capture;
        for (const SetterCase& c : SetterCases()) c.call(camera);
        EXPECT_EQ(capture.Count(), static_cast<int>(SetterCases().size()));
    }
    EXPECT_FLOAT_EQ(camera.FieldOfView(), 179.f);
    EXPECT_FLOAT_EQ(camera.NearClipPlane(), 0.01f);
    EXPECT_FLOAT_EQ(camera.FarClipPlane(), 500.f);
}

}  // namespace
}  // namespace engine
