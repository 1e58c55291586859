#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/engine.h"

namespace engine {
namespace {

::testing::AssertionResult Near(const glm::vec3& a, const glm::vec3& b) {
    if (glm::all(glm::epsilonEqual(a, b, 1e-4f))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

TEST(Transform, AxesFollowYawAndPitch) {
    Engine engine;
    auto& t = engine.CreateObject("t").GetTransform();
    EXPECT_TRUE(Near(t.Forward(), {0, 0, 1}));
    t.SetEulerAngles({0, 90, 0});
    EXPECT_TRUE(Near(t.Forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(t.Right(), {0, 0, -1}));
    t.SetEulerAngles({90, 0, 0});
    EXPECT_TRUE(Near(t.Forward(), {0, -1, 0})) << "positive pitch looks down";
}

TEST(Transform, EulerAnglesRoundTrip) {
    for (const glm::vec3 angles :
         {glm::vec3(10, 20, 30), glm::vec3(0, 270, 0), glm::vec3(350, 45, 5)}) {
        EXPECT_TRUE(Near(QuatToEuler(EulerToQuat(angles)), angles));
    }
}

TEST(Transform, ParentingKeepsWorldPoseOrLocalPose) {
    Engine engine;
    auto& parent = engine.CreateObject("parent").GetTransform();
    parent.SetPosition({10, 0, 0});
    parent.SetEulerAngles({0, 90, 0});
    auto& child = engine.CreateObject("child").GetTransform();
    child.SetPosition({0, 0, 5});

    child.SetParent(&parent, true);
    EXPECT_TRUE(Near(child.Position(), {0, 0, 5}));
    EXPECT_TRUE(Near(child.LocalPosition(), {-5, 0, -10}));

    child.SetParent(nullptr, false);
    EXPECT_TRUE(Near(child.Position(), {-5, 0, -10}));
    child.SetParent(&parent, false);
    EXPECT_TRUE(Near(child.Position(), parent.TransformPoint({-5, 0, -10})));
}

TEST(Transform, FindsChildrenByPath) {
    Engine engine;
    auto& root = engine.CreateObject("LoadingGUI").GetTransform();
    auto& bar = engine.CreateObject("LoadingBar", &root).GetTransform();
    auto& fill = engine.CreateObject("Fill", &bar).GetTransform();
    EXPECT_EQ(root.Find("LoadingBar/Fill"), &fill);
    EXPECT_EQ(root.Find("LoadingBar"), &bar);
    EXPECT_EQ(root.Find("Fill"), nullptr) << "paths start at direct children";
    EXPECT_EQ(root.Find("LoadingBar/Missing"), nullptr);
}

TEST(Transform, RefusesToParentUnderItsOwnDescendant) {
    Engine engine;
    auto& a = engine.CreateObject("a").GetTransform();
    auto& b = engine.CreateObject("b", &a).GetTransform();
    a.SetParent(&b);
    EXPECT_EQ(b.Parent(), &a);
    EXPECT_EQ(a.Parent(), nullptr);
}

TEST(Transform, LookAtTurnsForwardToTarget) {
    Engine engine;
    auto& t = engine.CreateObject("t").GetTransform();
    t.SetPosition({1, 0, 1});
    t.LookAt({1, 0, -4});
    EXPECT_TRUE(Near(t.Forward(), {0, 0, -1}));
}

}  // namespace
}  // namespace engine
