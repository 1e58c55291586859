// A bot's name tag hides while its box on the screen meets something the screen-space
// interface draws, and shows again once that is gone; tags elsewhere on the screen stay. It
// also hides while a wall of the level stands between the camera and it, but not for the
// player's capsule or a projectile in the way.
#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/ui.h"
#include "racing/hide_near_camera.h"
#include "racing/race_ranking.h"

namespace parkour {
namespace {

class NameTagTest : public ::testing::Test {
protected:
    NameTagTest() {
        engine::GameObject& camera = engine.CreateObject("Camera");
        camera.SetTag(engine::Camera::kMainCameraTag);
        camera.AddComponent<engine::Camera>();
        // A panel in the middle of the screen (pixels of the overlay), off until shown.
        engine::GameObject& overlay = engine.CreateObject("Overlay");
        overlay.AddComponent<engine::ui::Canvas>();
        engine::GameObject& panelObject = engine.CreateObject("Panel", &overlay.GetTransform());
        panel = panelObject.AddComponent<engine::ui::Image>();
        panel->GetRectTransform().SetSizeDelta({300, 300});
        panelObject.GetTransform().SetPosition({960, 540, 0});
        panel->SetEnabled(false);
    }
    /// A tag in the world at `position`, 2 m wide, in front of the camera, under `parent`.
    BotNameTagPZ& AddTag(const char* name, const glm::vec3& position,
                         engine::Transform* parent = nullptr) {
        engine::GameObject& object = engine.CreateObject(name, parent);
        object.GetTransform().SetPosition(position);
        object.AddComponent<engine::ui::Canvas>()->renderMode = engine::ui::RenderMode::WorldSpace;
        engine::GameObject& labelObject = engine.CreateObject("Label", &object.GetTransform());
        auto* label = labelObject.AddComponent<engine::ui::Text>();
        label->GetRectTransform().SetSizeDelta({2, 0.5f});
        label->text = name;
        auto* tag = object.AddComponent<BotNameTagPZ>();
        tag->text = label;
        tag->fullSizeDistance = 0.f;
        return *tag;
    }

    engine::Engine engine;
    engine::ui::Image* panel = nullptr;
};

TEST_F(NameTagTest, ATagHidesBehindThePanelForTheFramesItShowsAndOthersStay) {
    BotNameTagPZ& middle = AddTag("middle", {0, 0, 10});
    BotNameTagPZ& aside = AddTag("aside", {-8, 0, 10});
    BotNameTagPZ& behind = AddTag("behind", {0, 0, -10});
    struct Frame {
        bool panelShown;
        bool middleCovered;
    };
    // Each frame looks at the interface again: the panel's coming and going is seen at once.
    for (const Frame frame : {Frame{false, false}, Frame{true, true}, Frame{true, true},
                              Frame{false, false}, Frame{true, true}}) {
        SCOPED_TRACE(frame.panelShown ? "panel shown" : "panel hidden");
        panel->SetEnabled(frame.panelShown);
        engine.RunFrame();
        EXPECT_EQ(middle.IsCovered(), frame.middleCovered);
        EXPECT_EQ(middle.text->Enabled(), !frame.middleCovered);
        EXPECT_FALSE(aside.IsCovered()) << "its box is left of the panel";
        EXPECT_FALSE(behind.IsCovered()) << "behind the camera nothing covers it";
    }
}

TEST_F(NameTagTest, ATagBehindAWallOfTheLevelHidesAndShowsWhenTheWallGoes) {
    engine.AddSubsystem<engine::PhysicsWorld>();
    // The camera looks along +z from the origin; a wall 5 m ahead covers x -3 to 3 and y -1
    // to 1.
    engine::GameObject& wall = engine.CreateObject("Wall");
    wall.GetTransform().SetPosition({0, 0, 5});
    wall.AddComponent<engine::BoxCollider>()->SetSize({6, 2, 0.5f});
    // Things that move on their own are looked through: the player's capsule and a
    // projectile, both on the way to the tag at the side.
    engine::GameObject& player = engine.CreateObject("Player");
    player.GetTransform().SetPosition({-2.4f, 0, 3});
    player.AddComponent<engine::CharacterController>();
    engine::GameObject& bullet = engine.CreateObject("Bullet");
    bullet.GetTransform().SetPosition({-5.6f, 0, 7});
    bullet.AddComponent<engine::SphereCollider>();
    bullet.AddComponent<engine::Rigidbody>();
    // A trigger in the way hides nothing either.
    engine::GameObject& area = engine.CreateObject("Area");
    area.GetTransform().SetPosition({0, 2.4f, 8});
    area.AddComponent<engine::BoxCollider>()->SetIsTrigger(true);

    BotNameTagPZ& hidden = AddTag("behind the wall", {0, 0, 10});
    BotNameTagPZ& aside = AddTag("beside the wall, past the movers", {-8, 0, 10});
    BotNameTagPZ& above = AddTag("over the wall, past the trigger", {0, 3, 10});
    BotNameTagPZ& before = AddTag("before the wall", {1, 0, 4.5f});
    engine.RunFrame();
    EXPECT_TRUE(hidden.IsBehindTheLevel());
    EXPECT_FALSE(hidden.text->Enabled());
    for (BotNameTagPZ* tag : {&aside, &above, &before}) {
        SCOPED_TRACE(tag->text->text);
        EXPECT_FALSE(tag->IsBehindTheLevel());
        EXPECT_TRUE(tag->text->Enabled());
    }

    // The tags look at the level again every few frames: the wall's going is seen then.
    wall.SetActive(false);
    engine.RunFrames(BotNameTagPZ::kFramesBetweenLevelLooks);
    EXPECT_FALSE(hidden.IsBehindTheLevel());
    EXPECT_TRUE(hidden.text->Enabled());
}

// A bot passing the camera has its body hidden; its name goes with it.
TEST_F(NameTagTest, ATagHidesWithItsBotsBodyNearTheCamera) {
    engine::GameObject& bot = engine.CreateObject("Bot");
    bot.AddComponent<HideNearCameraPZ>();
    BotNameTagPZ& tag = AddTag("passing", {0, 2.25f, 0}, &bot.GetTransform());
    for (const float z : {2.f, 10.f, 1.f}) {
        SCOPED_TRACE(::testing::Message() << "the bot " << z << " m ahead");
        bot.GetTransform().SetPosition({0, 0, z});
        engine.RunFrames(2);
        const bool near = z < 3.f;
        EXPECT_EQ(bot.GetComponent<HideNearCameraPZ>()->Hidden(), near);
        EXPECT_EQ(tag.text->Enabled(), !near);
    }
}

TEST_F(NameTagTest, AnEngineMadeLaterLooksAtItsOwnInterface) {
    panel->SetEnabled(true);
    AddTag("middle", {0, 0, 10});
    engine.RunFrame();
    // A second engine on the same thread, at the same frame count, with no panel at all.
    engine::Engine other;
    engine::GameObject& camera = other.CreateObject("Camera");
    camera.SetTag(engine::Camera::kMainCameraTag);
    camera.AddComponent<engine::Camera>();
    engine::GameObject& object = other.CreateObject("tag");
    object.GetTransform().SetPosition({0, 0, 10});
    object.AddComponent<engine::ui::Canvas>()->renderMode = engine::ui::RenderMode::WorldSpace;
    auto* label =
        other.CreateObject("Label", &object.GetTransform()).AddComponent<engine::ui::Text>();
    label->GetRectTransform().SetSizeDelta({2, 0.5f});
    label->text = "tag";
    auto* tag = object.AddComponent<BotNameTagPZ>();
    tag->text = label;
    other.RunFrame();
    EXPECT_FALSE(tag->IsCovered());
}

}  // namespace
}  // namespace parkour
