#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/screen.h"

namespace engine {
namespace {

class CameraTest : public ::testing::Test {
protected:
    // The engine member is already constructed when this body runs. The test only borrows the
    // camera pointer, which is usable as long as the engine and its object live.
    CameraTest() {
        GameObject& object = engine.CreateObject("Eye");
        object.GetTransform().SetPosition({2, 1, -5});
        object.GetTransform().SetEulerAngles({10, 30, 0});
        camera = object.AddComponent<Camera>();
    }

    Engine engine;
    Camera* camera = nullptr;
};

TEST_F(CameraTest, WorldPointsAndScreenRaysAgree) {
    const glm::vec2 size{1280, 720};
    const Transform& eye = camera->GetTransform();
    // The point straight ahead is the screen's centre, at its distance.
    const glm::vec3 ahead = camera->WorldToScreenPoint(eye.Position() + eye.Forward() * 7.f, size);
    EXPECT_NEAR(ahead.x, 640, 1e-3);
    EXPECT_NEAR(ahead.y, 360, 1e-3);
    EXPECT_NEAR(ahead.z, 7, 1e-4);
    // Above and to the right of the view's axis is up and right on the screen.
    const glm::vec3 upRight = camera->WorldToScreenPoint(
        eye.Position() + eye.Forward() * 7.f + eye.Right() + eye.Up(), size);
    EXPECT_GT(upRight.x, 640);
    EXPECT_GT(upRight.y, 360);
    // The sign of z is what tells a point behind the camera from one in front.
    EXPECT_LT(camera->WorldToScreenPoint(eye.Position() - eye.Forward(), size).z, 0) << "behind";

    // A ray through a pixel passes through every world point that shows there, and the
    // matrices put it at the same place.
    const glm::mat4 viewProjection =
        camera->ProjectionMatrix(size.x / size.y) * camera->ViewMatrix();
    // Screen y grows upwards, so these are the centre, a pixel near the top left and one near the
    // bottom right.
    for (const glm::vec2 pixel : {glm::vec2(640, 360), glm::vec2(10, 700), glm::vec2(1200, 33)}) {
        const Ray ray = camera->ScreenPointToRay(pixel, size);
        EXPECT_NEAR(glm::length(ray.direction), 1.f, 1e-5f);
        // A near and a far point on one ray must land on the same pixel.
        for (const float distance : {1.f, 40.f}) {
            const glm::vec3 world = ray.GetPoint(distance);
            const glm::vec3 back = camera->WorldToScreenPoint(world, size);
            EXPECT_NEAR(back.x, pixel.x, 1e-2);
            EXPECT_NEAR(back.y, pixel.y, 1e-2);
            const glm::vec4 clip = viewProjection * glm::vec4(world, 1.f);
            // Dividing by w gives -1 to 1, which is then mapped to 0 to 1 and scaled to pixels: 0
            // becomes 0.5 * 1280 = 640. The y axis needs no flip.
            EXPECT_NEAR((clip.x / clip.w * 0.5f + 0.5f) * size.x, pixel.x, 1e-2);
            EXPECT_NEAR((clip.y / clip.w * 0.5f + 0.5f) * size.y, pixel.y, 1e-2);
        }
    }
}

TEST_F(CameraTest, TheEngineScreenSizeIsUsedAndAFarPlaneShortOfTheNearOneIsMovedOut) {
    const glm::vec3 point = camera->GetTransform().Position() + camera->GetTransform().Forward();
    EXPECT_NEAR(camera->WorldToScreenPoint(point).x, Screen::kDefaultSize.x / 2, 1e-3);
    engine.Provide(std::make_unique<Screen>(glm::vec2{800, 600}));
    EXPECT_NEAR(camera->WorldToScreenPoint(point).x, 400, 1e-3);

    auto& screen = *engine.Get<Screen>();
    screen.SetSize({0, -5});
    EXPECT_EQ(screen.Size(), glm::vec2(1, 1));
    const Ray ray = camera->ScreenPointToRay({0.5f, 0.5f});
    EXPECT_NEAR(glm::length(ray.direction), 1.f, 1e-5f);

    // Each plane is within its own limits, but the far one is nearer: the view is drawn to
    // twice the near plane's distance, so a point 4 m ahead lies on the far plane.
    camera->SetNearClipPlane(2.f);
    camera->SetFarClipPlane(1.f);
    EXPECT_FLOAT_EQ(camera->FarClipPlane(), 1.f);
    const glm::vec4 clip = camera->ProjectionMatrix(1.f) * glm::vec4(0, 0, 4, 1);
    EXPECT_NEAR(clip.z / clip.w, 1.f, 1e-4f);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(MainCamera, IsTheNewestEnabledTaggedCameraElseTheNewestEnabledOne) {
    Engine engine;
    EXPECT_EQ(Camera::Main(engine), nullptr);
    auto* first = engine.CreateObject("First").AddComponent<Camera>();
    auto* second = engine.CreateObject("Second").AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(engine), second);

    GameObject& tagged = engine.CreateObject("Player view");
    tagged.SetTag(Camera::kMainCameraTag);
    auto* main = tagged.AddComponent<Camera>();
    auto* cutscene = engine.CreateObject("Cutscene").AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(engine), main) << "a tagged camera wins over newer untagged ones";

    // A second tagged camera switched on takes over, and hands back when switched off.
    GameObject& scripted = engine.CreateObject("Scripted view");
    scripted.SetTag(Camera::kMainCameraTag);
    auto* view = scripted.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(engine), view);
    // Deactivating the object removes its camera from the choice, just as disabling the component
    // does below.
    scripted.SetActive(false);
    EXPECT_EQ(Camera::Main(engine), main);
    main->SetEnabled(false);
    EXPECT_EQ(Camera::Main(engine), cutscene);
    // The frame in between lets the destruction take effect before the camera is looked up again.
    engine.Destroy(&cutscene->GetGameObject());
    engine.RunFrame();
    EXPECT_EQ(Camera::Main(engine), second);
    // By now the other cameras are disabled, inactive or destroyed, so `first` is the only
    // candidate left once it is switched back on.
    second->SetEnabled(false);
    first->SetEnabled(false);
    first->SetEnabled(true);
    EXPECT_EQ(Camera::Main(engine), first);
}

}  // namespace
}  // namespace engine
