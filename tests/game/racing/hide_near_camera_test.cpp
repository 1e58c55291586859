// A racing bot passing through the camera stops being drawn while it is close, and is drawn
// again, with the parts of its model added meanwhile, once it is past.
#include <gtest/gtest.h>

#include "../bots/nav_fixture.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/render_components.h"
#include "racing/hide_near_camera.h"

namespace parkour {
namespace {

class HideNearCameraTest : public bots_test::NavFixture {
protected:
    HideNearCameraTest() {
        engine::GameObject& camera = engine.CreateObject("Camera");
        camera.SetTag(engine::Camera::kMainCameraTag);
        camera.AddComponent<engine::Camera>();
        camera.GetTransform().SetPosition({0, 1.5f, 0});
        engine::GameObject& bot = engine.CreateObject("Bot");
        hider = bot.AddComponent<HideNearCameraPZ>();
        head = engine.CreateObject("Head", &bot.GetTransform())
                   .AddComponent<engine::render::MeshRenderer>();
    }
    void PlaceBotAt(float z) {
        hider->GetTransform().SetPosition({0, 0, z});
        engine.RunFrame();
    }

    HideNearCameraPZ* hider = nullptr;
    engine::render::MeshRenderer* head = nullptr;
};

TEST_F(HideNearCameraTest, CloseToTheCameraTheBotIsNotDrawnAndPastItItIsAgain) {
    PlaceBotAt(6.f);
    EXPECT_FALSE(hider->Hidden());
    EXPECT_TRUE(head->Enabled());

    // Its head just under the camera, though its feet are farther off than the distance.
    hider->GetTransform().SetPosition({0, 0, 2.5f});
    engine.RunFrame();
    EXPECT_TRUE(hider->Hidden());
    EXPECT_FALSE(head->Enabled());
    // A new skin's model arrives while the bot is hidden: it is drawn again with the rest.
    auto* figure = engine.CreateObject("Figure", &hider->GetTransform())
                       .AddComponent<engine::render::FigureRenderer>();

    PlaceBotAt(-3.f);
    EXPECT_FALSE(hider->Hidden());
    EXPECT_TRUE(head->Enabled());
    EXPECT_TRUE(figure->Enabled());
}

TEST_F(HideNearCameraTest, SwitchingTheBotOffLeavesItsModelDrawable) {
    PlaceBotAt(0.f);
    ASSERT_FALSE(head->Enabled());
    hider->GetGameObject().SetActive(false);
    EXPECT_TRUE(head->Enabled());
}

}  // namespace
}  // namespace parkour
