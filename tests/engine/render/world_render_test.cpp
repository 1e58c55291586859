/*
 * Checks what the renderer draws by placing objects a few units ahead of an eye at the origin and
 * sampling single pixels, mostly the centre one at (80, 45). Each test builds its own scene, draws
 * it through the fixture, and compares colours loosely, since lighting changes their brightness.
 * Where pixels cannot tell, the counts in the renderer's Stats are read after the draw. Every test
 * runs once per graphics API.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/physics.h"
#include "render_fixture.h"

namespace engine::render::testing {
namespace {

using WorldRender = RenderTest;

// Returns the component so a test can switch it off, turn it or destroy its object; the reference
// must not be used once that object is gone.
MeshRenderer& AddMesh(Engine& engine, const std::string& name, MeshShape shape, glm::vec3 at,
                      glm::vec4 color, glm::vec3 size = glm::vec3(1.f)) {
    GameObject& object = engine.CreateObject(name);
    object.GetTransform().SetPosition(at);
    auto* renderer = object.AddComponent<MeshRenderer>();
    renderer->mesh = shape;
    renderer->size = size;
    renderer->color = color;
    return *renderer;
}

// Judges by ratio because shading darkens a colour: (200, 90, 90) passes, (200, 110, 90) does not,
// and the floor of 60 rules out near-black.
bool Reddish(Rgb c) {
    return c.r > 60 && c.r > c.g * 2 && c.r > c.b * 2;
}

TEST_P(WorldRender, ABoxAheadIsDrawnInItsColourOverTheSky) {
    // The box's front face is at z = 4.5, where one unit covers about 17 pixels, so it reaches
    // some 9 pixels either side of the centre and leaves the corner at (2, 2) to the sky.
    AddMesh(*engine, "Box", MeshShape::Box, {0, 0, 5}, {1, 0, 0, 1});
    const platform::Picture frame = DrawFrom({0, 0, 0});
    EXPECT_TRUE(Reddish(ColorAt(frame, 80, 45))) << ColorAt(frame, 80, 45);
    EXPECT_LE(Distance(ColorAt(frame, 2, 2), Sky()), 3) << ColorAt(frame, 2, 2);
    EXPECT_EQ(renderer->Stats().objects, 1);
    EXPECT_EQ(renderer->Stats().drawCalls, 1);
}

TEST_P(WorldRender, EveryShapeDrawsSomethingWhereItStands) {
    struct Case {
        MeshShape shape;
        glm::vec3 size;
    };
    const Case cases[] = {{MeshShape::Box, glm::vec3(1.f)},
                          {MeshShape::Sphere, glm::vec3(1.f)},
                          {MeshShape::Capsule, {1.f, 2.f, 1.f}},
                          {MeshShape::Cylinder, {1.f, 2.f, 1.f}},
                          {MeshShape::Plane, {4.f, 1.f, 4.f}}};
    for (const Case& c : cases) {
        MeshRenderer& mesh = AddMesh(*engine, "Shape", c.shape, {0, 0, 5}, {1, 0, 0, 1}, c.size);
        // A plane is flat: it is seen from above, tipped towards the eye.
        if (c.shape == MeshShape::Plane) mesh.GetTransform().SetEulerAngles({-60, 0, 0});
        const platform::Picture frame = DrawFrom({0, 0, 0});
        EXPECT_TRUE(Reddish(ColorAt(frame, 80, 45)))
            << static_cast<int>(c.shape) << " " << ColorAt(frame, 80, 45);
        // The shapes all stand at the same spot, so the last one has to be gone, with a frame run
        // after Destroy, before the next is judged; otherwise its red could pass for the new
        // shape's.
        engine->Destroy(&mesh.GetGameObject());
        engine->RunFrame();
    }
}

TEST_P(WorldRender, ColliderShapesAreDrawnAsTheColliderIs) {
    GameObject& wall = engine->CreateObject("Wall");
    wall.GetTransform().SetPosition({0, 0, 6});
    auto* box = wall.AddComponent<BoxCollider>();
    // The box then spans x from -5 to -1, roughly columns 9 to 66, so column 30 hits it and column
    // 80 sees past it.
    box->SetCenter({-3, 0, 0});  // only the left of the picture
    box->SetSize({4, 4, 1});
    wall.AddComponent<MeshRenderer>()->mesh = MeshShape::Collider;
    wall.GetComponent<MeshRenderer>()->color = {0, 1, 0, 1};

    GameObject& ramp = engine->CreateObject("Ramp");
    ramp.GetTransform().SetPosition({3, 0, 6});
    auto* triangles = ramp.AddComponent<MeshCollider>();
    triangles->SetMesh({{-1.5f, -1.5f, 0}, {1.5f, -1.5f, 0}, {0, 1.5f, 0}}, {0, 1, 2});
    auto* drawn = ramp.AddComponent<MeshRenderer>();
    drawn->mesh = MeshShape::Collider;
    drawn->color = {0, 0, 1, 1};

    const platform::Picture frame = DrawFrom({0, 0, 0});
    // (130, 50) is about x = 3.9 and a little below the eye, inside the triangle, which narrows
    // upwards from its base at y = -1.5.
    const Rgb left = ColorAt(frame, 30, 45), middle = ColorAt(frame, 80, 45),
              right = ColorAt(frame, 130, 50);
    EXPECT_TRUE(left.g > 60 && left.g > left.r * 2) << left;
    EXPECT_LE(Distance(middle, Sky()), 3) << "the box's centre is offset: " << middle;
    EXPECT_TRUE(right.b > 60 && right.b > right.r * 2 && right.b > right.g) << right;

    // A mesh that cannot be drawn draws nothing and breaks nothing (the collider keeps its
    // old shape; the renderer draws the fields as they are now).
    triangles->SetMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 5});
    drawn->MeshChanged();
    GameObject& bare = engine->CreateObject("No collider");
    bare.AddComponent<MeshRenderer>()->mesh = MeshShape::Collider;
    const platform::Picture after = DrawFrom({0, 0, 0});
    EXPECT_TRUE(ColorAt(after, 30, 45).g > 60);
    EXPECT_LE(Distance(ColorAt(after, 130, 50), Sky()), 3) << ColorAt(after, 130, 50);
    // Just the wall counts: neither the ramp with its bad indices nor the object without a
    // collider reaches the statistics.
    EXPECT_EQ(renderer->Stats().objects, 1);
}

TEST_P(WorldRender, OnlyEnabledRenderersOnActiveObjectsAreDrawn) {
    MeshRenderer& box = AddMesh(*engine, "Box", MeshShape::Box, {0, 0, 5}, {1, 0, 0, 1});
    // Each switch is turned back on before the next is tried, so every sky-coloured centre has one
    // cause.
    box.SetEnabled(false);
    EXPECT_LE(Distance(ColorAt(DrawFrom({0, 0, 0}), 80, 45), Sky()), 3);
    box.SetEnabled(true);
    box.GetGameObject().SetActive(false);
    EXPECT_LE(Distance(ColorAt(DrawFrom({0, 0, 0}), 80, 45), Sky()), 3);
    box.GetGameObject().SetActive(true);
    EXPECT_TRUE(Reddish(ColorAt(DrawFrom({0, 0, 0}), 80, 45)));
    engine->Destroy(&box.GetGameObject());
    engine->RunFrame();
    EXPECT_LE(Distance(ColorAt(DrawFrom({0, 0, 0}), 80, 45), Sky()), 3);
    EXPECT_EQ(renderer->Stats().objects, 0);
}

TEST_P(WorldRender, DrawsOfOneMeshFollowEachOtherWhateverTheOrderTheyCameIn) {
    // Boxes and balls are created in turn, so drawing in creation order would switch meshes 20
    // times; grouped by mesh it takes 2.
    for (int i = 0; i < 10; ++i) {
        AddMesh(*engine, "Box", MeshShape::Box, {i - 5.f, 0, 8}, {1, 0, 0, 1}, glm::vec3(0.4f));
        AddMesh(*engine, "Ball", MeshShape::Sphere, {i - 5.f, 1, 8}, {0, 0, 1, 1}, glm::vec3(0.4f));
    }
    DrawFrom({0, 0, 0});
    EXPECT_EQ(renderer->Stats().drawCalls, 20);
    EXPECT_EQ(renderer->Stats().meshSwitches, 2);
}

TEST_P(WorldRender, NearerThingsHideFartherOnesAndFogFadesDistantOnesIntoTheSky) {
    AddMesh(*engine, "Far", MeshShape::Box, {0, 0, 10}, {0, 0, 1, 1}, glm::vec3(4.f));
    AddMesh(*engine, "Near", MeshShape::Box, {0, 0, 5}, {1, 0, 0, 1});
    EXPECT_TRUE(Reddish(ColorAt(DrawFrom({0, 0, 0}), 80, 45)));

    GameObject& lightObject = engine->CreateObject("Light");
    auto* lighting = lightObject.AddComponent<SceneLighting>();
    lighting->skyColor = {0.2f, 0.9f, 0.2f, 1.f};
    lighting->fogStart = 1.f;
    lighting->fogEnd = 2.f;
    // Fog is complete at 2 units and the near box starts at 4.5, so the centre must show the new
    // sky colour: 0.2 and 0.9 of 255 are 51 and about 230.
    const Rgb fogged = ColorAt(DrawFrom({0, 0, 0}), 80, 45);
    EXPECT_LE(Distance(fogged, {51, 230, 51}), 6) << fogged;
}

TEST_P(WorldRender, SeeThroughThingsShowWhatIsBehindThem) {
    AddMesh(*engine, "Behind", MeshShape::Box, {0, 0, 10}, {0, 0, 1, 1}, glm::vec3(4.f));
    AddMesh(*engine, "Glass", MeshShape::Box, {0, 0, 5}, {1, 0, 0, 0.5f});
    const Rgb mixed = ColorAt(DrawFrom({0, 0, 0}), 80, 45);
    EXPECT_GT(mixed.r, 30) << mixed;
    EXPECT_GT(mixed.b, 15) << mixed;
}

TEST_P(WorldRender, TheLitSideOfABoxIsBrighterThanTheShadedOne) {
    GameObject& lightObject = engine->CreateObject("Light");
    lightObject.AddComponent<SceneLighting>()->lightDirection = {1, 0, 0};  // from the left
    AddMesh(*engine, "Box", MeshShape::Box, {0, 0, 5}, {1, 1, 1, 1}, {2, 2, 2})
        .GetTransform()
        .SetEulerAngles({0, 45, 0});  // a corner towards the eye: left and right faces show
    const platform::Picture frame = DrawFrom({0, 0, 0});
    // Columns 70 and 90 fall on either side of the corner edge at column 80, one on each visible
    // face; on a white box any channel can be compared.
    const Rgb left = ColorAt(frame, 70, 45), right = ColorAt(frame, 90, 45);
    EXPECT_GT(left.r, right.r + 40) << left << " " << right;
}

INSTANTIATE_TEST_SUITE_P(BothApis, WorldRender,
                         ::testing::Values(platform::GraphicsApi::OpenGL33,
                                           platform::GraphicsApi::OpenGLES30),
                         ApiName);

}  // namespace
}  // namespace engine::render::testing
