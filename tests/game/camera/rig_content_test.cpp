// The player template's camera rig as the game's content builds it: the main camera sits
// behind and above the follow target looking at it, orbits with a drag, keeps out of a wall,
// and the view switch goes to the first-person view.

#include <memory>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "camera/rotator.h"
#include "camera/virtual_camera.h"
#include "controls/touch_panel.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/physics.h"
#include "engine/resources.h"
#include "engine/settings.h"
#include "engine/transform.h"
#include "engine/tween.h"
#include "engine/type_registry.h"
#include "engine/vcam.h"
#include "player/player.h"
#include "register_types.h"

namespace parkour {
namespace {

// Measures the straight-line distance between the two points, so the tolerance bounds the error of
// all three axes together. An error of 0.015 on two axes gives about 0.021 and fails the default
// of 0.02.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 2e-2f) {
    EXPECT_NEAR(glm::distance(actual, expected), 0.f, tolerance)
        << "actual (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected ("
        << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// The engine receives resources and settings as raw pointers, so both are declared before it:
// members are destroyed in reverse order, and the engine goes while they still exist. The three
// pointers at the end stay null when the content lacks the part, which is why the tests assert
// them first.
struct RigContentTest : ::testing::Test {
    engine::TypeRegistry registry;
    std::unique_ptr<engine::Resources> resources;
    engine::MemorySettings settings;
    engine::Engine engine;
    PlayerPZ* player = nullptr;
    engine::Camera* camera = nullptr;
    engine::Transform* cft = nullptr;

    RigContentTest() {
        app::RegisterAllTypes(registry);
        resources = std::make_unique<engine::Resources>(PARKOUR_CONTENT_DIR, registry);
        engine.Provide<engine::Resources>(resources.get());
        engine.Provide<engine::SettingsStore>(&settings);
        engine.AddSubsystem<engine::PhysicsWorld>();
        engine.AddSubsystem<engine::tween::TweenManager>(engine);
        engine.AddSubsystem<engine::input::Input>();
        engine.AddSubsystem<engine::vcam::CameraBrainSystem>(engine);
        auto playerTemplate = resources->LoadTemplate("characters/Player");
        // A missing template or component falls through as null, as a constructor cannot use the
        // fatal assertions. The ASSERT_TRUE at the head of a test then reports it.
        engine::GameObject* object =
            playerTemplate ? resources->Instantiate(*playerTemplate) : nullptr;
        player = object ? object->GetComponent<PlayerPZ>() : nullptr;
        camera = object ? object->GetComponentInChildren<engine::Camera>() : nullptr;
        if (player && player->Rotator()) cft = player->Rotator()->CFT();
        engine.RunFrames(60);  // the follow target settles at its authored height
    }
    // The event is static and outlives the fixture. This body runs before the members are
    // destroyed, so the listeners go while the engine is still there.
    ~RigContentTest() override { UITouchPanelPZ::OnChangeInput.Clear(); }
};

TEST_F(RigContentTest, TheCameraSitsBehindTheFollowTargetAndOrbitsWithADrag) {
    ASSERT_TRUE(player && camera && cft);
    EXPECT_TRUE(camera->GetGameObject().CompareTag("MainCamera"));
    // Read once and used again after the drag, so the orbit has to turn around a point that stays
    // put.
    const glm::vec3 target = cft->Position();
    ExpectNear(target, {0.f, 1.6f, 0.f});
    ExpectNear(camera->GetTransform().Position(), target + glm::vec3(0.f, 0.3f, -4.5f));
    // The expected direction is the camera's offset negated, (0, 0.3, -4.5) to (0, -0.3, 4.5), so
    // the view must pass through the target itself.
    ExpectNear(camera->GetTransform().Forward(), glm::normalize(glm::vec3(0.f, -0.3f, 4.5f)),
               1e-3f);

    // A drag of 360 pixels to the right (0.25° a pixel) turns the view a quarter round.
    player->SetIsActivated(true);
    UITouchPanelPZ::OnChangeInput.Invoke({360.f, 0.f});
    engine.RunFrame();
    // 360 * 0.25 = 90 degrees: the 4.5 behind on z becomes -4.5 on x, and the height of 0.3 is
    // kept. Forward x is then 4.5 / sqrt(4.5² + 0.3²), about 0.998.
    ExpectNear(camera->GetTransform().Position(), target + glm::vec3(-4.5f, 0.3f, 0.f));
    EXPECT_GT(camera->GetTransform().Forward().x, 0.9f);
}

TEST_F(RigContentTest, AWallBehindThePlayerPullsTheCameraIn) {
    ASSERT_TRUE(camera && cft);
    engine::GameObject& wall = engine.CreateObject("Wall");
    // Half the depth of 0.4 on either side of -2 puts the faces at -1.8 and -2.2, between the
    // target at z 0 and the camera's usual place at -4.5. The wall spans heights -0.5 to 3.5, so
    // the line from target to camera cannot pass over it.
    wall.GetTransform().SetPosition({0.f, 1.5f, -2.f});
    wall.AddComponent<engine::BoxCollider>()->SetSize({6.f, 4.f, 0.4f});
    engine.RunFrames(3);
    const glm::vec3 position = camera->GetTransform().Position();
    EXPECT_GT(position.z, -1.8f) << "in front of the wall's face at -1.8";
    // The camera must still keep some distance behind the target and not collapse onto it.
    EXPECT_LT(position.z, -0.5f);
}

TEST_F(RigContentTest, TheViewSwitchGoesToTheFirstPersonViewAndBack) {
    ASSERT_TRUE(camera && cft);
    auto* cameras = VirtualCameraControllerPZ::Ins();
    ASSERT_NE(cameras, nullptr);
    // With exactly two views, one switch leads to the other and a second switch leads back.
    ASSERT_EQ(cameras->cameras.size(), 2u);
    cameras->SwitchCamera();
    engine.RunFrames(30);  // past the brain's blend
    ExpectNear(camera->GetTransform().Position(), cft->Position() + glm::vec3(0.f, 0.05f, 0.25f));
    EXPECT_NEAR(camera->FieldOfView(), 70.f, 1e-3f);
    cameras->SwitchCamera();
    engine.RunFrames(30);
    // The field of view tells the views apart: 70 in first person, 60 behind the player.
    EXPECT_NEAR(camera->FieldOfView(), 60.f, 1e-3f);
}

}  // namespace
}  // namespace parkour
