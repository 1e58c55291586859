#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/trigonometric.hpp>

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
    AddMesh(*engine, "Box", MeshShape::Box, {0, 0, 5}, {1, 0, 0, 1});
    const platform::Picture frame = DrawFrom({0, 0, 0});
    EXPECT_TRUE(Reddish(ColorAt(frame, 80, 45))) << ColorAt(frame, 80, 45);
    EXPECT_TRUE(IsSky(ColorAt(frame, 2, 2))) << ColorAt(frame, 2, 2);
    EXPECT_EQ(renderer->Stats().objects, 1);
    EXPECT_EQ(MeshDraws(), 1);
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

TEST_P(WorldRender, MovingThingsAreOneDrawPerMaterialWhateverTheirMeshesAndOrder) {
    for (int i = 0; i < 10; ++i) {
        AddMesh(*engine, "Box", MeshShape::Box, {i - 5.f, 0, 8}, {1, 0, 0, 1}, glm::vec3(0.4f));
        AddMesh(*engine, "Ball", MeshShape::Sphere, {i - 5.f, 1, 8}, {0, 0, 1, 1}, glm::vec3(0.4f));
        AddMesh(*engine, "Post", MeshShape::Cylinder, {i - 5.f, 2, 8}, {0, 0, 1, 1},
                glm::vec3(0.4f))
            .material = Material::Tiles;
    }
    const platform::Picture frame = DrawFrom({0, 0, 0});
    EXPECT_EQ(renderer->Stats().objects, 30);
    EXPECT_EQ(MeshDraws(), 2) << "the boxes and balls in one draw, the tiled posts in another";
    EXPECT_EQ(renderer->Stats().batched, 0) << "nothing has stood still long enough yet";
    EXPECT_TRUE(Reddish(ColorAt(frame, 80, 45))) << "each copy in its own place";
}

// Pieces that stay put are merged into one draw; one that moves, is hidden or is destroyed
// afterwards is drawn where it is now, or not at all, and never from the old batch.
TEST_P(WorldRender, StillPiecesShareOneDrawAndAPieceThatMovesLaterIsDrawnWhereItIs) {
    constexpr int kRow = 6;
    std::vector<MeshRenderer*> row;
    for (int i = 0; i < kRow; ++i) {
        row.push_back(&AddMesh(*engine, "Step", MeshShape::Box, {i * 0.5f - 4.f, -1.5f, 8},
                               {0, 0, 1, 1}, glm::vec3(0.4f)));
    }
    MeshRenderer& door = AddMesh(*engine, "Door", MeshShape::Box, {0, 0, 5}, {1, 0, 0, 1});
    AddMesh(*engine, "Lamp", MeshShape::Sphere, {2, 1, 6}, {0, 1, 0, 1}, glm::vec3(0.3f));
    for (int i = 0; i < StaticBatchSettleFrames(); ++i) DrawFrom({0, 0, 0});
    const platform::Picture settled = DrawFrom({0, 0, 0});
    EXPECT_EQ(renderer->Stats().batched, kRow + 2);
    EXPECT_EQ(MeshDraws(), 2) << "the boxes' upright sides in one merged draw, the rest in another";
    EXPECT_TRUE(Reddish(ColorAt(settled, 80, 45)));

    door.GetTransform().SetPosition({3, 0, 5});  // the door slides aside
    const platform::Picture opened = DrawFrom({0, 0, 0});
    EXPECT_FALSE(Reddish(ColorAt(opened, 80, 45))) << "gone from where it stood";
    EXPECT_TRUE(Reddish(ColorAt(opened, 127, 45))) << "drawn where it is now";
    EXPECT_EQ(renderer->Stats().batched, kRow + 1);

    row[0]->SetEnabled(false);
    engine->Destroy(&row[1]->GetGameObject());
    engine->RunFrame();
    DrawFrom({0, 0, 0});
    EXPECT_EQ(renderer->Stats().objects, kRow);
    EXPECT_EQ(renderer->Stats().batched, kRow - 1);
    for (int i = 0; i < 3 * StaticBatchSettleFrames(); ++i) DrawFrom({0, 0, 0});
    EXPECT_LE(MeshDraws(), 3) << "the batch's two and the door";
}

// Back faces are culled; a piece placed through a mirror, an open one seen from behind and
// one in a mirrored view still show their fronts, moving or in the still level.
TEST_P(WorldRender, MirroredAndOpenPiecesShowFromEverySide) {
    struct Case {
        const char* name;
        MeshShape shape;
        glm::vec3 at, size;
        int x, y;  // a pixel it covers
    };
    const Case cases[] = {
        // Half through a wall: with its faces taken the wrong way round only its far half,
        // behind the wall, would be drawn.
        {"a box mirrored in x", MeshShape::Box, {0, 0, 8}, {-2, 2, 2}, 80, 45},
        {"a box mirrored in x and z", MeshShape::Box, {0, 0, 8}, {-2, 2, -2}, 80, 45},
        {"a ball mirrored in y", MeshShape::Sphere, {0, 0, 8}, {2, -2, 2}, 80, 45},
        // A plane faces up: from below the eye sees its back.
        {"a plane over the eye", MeshShape::Plane, {0, 1.5f, 6}, {6, 1, 6}, 80, 15},
    };
    for (const bool settled : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (settled ? ", still" : ", moving"));
            TearDown();
            SetUp();
            AddMesh(*engine, "Wall", MeshShape::Box, {0, 0, 8}, {0, 0, 1, 1}, {20, 20, 0.1f});
            AddMesh(*engine, "Piece", c.shape, c.at, {1, 0, 0, 1}, c.size);
            const int frames = settled ? StaticBatchSettleFrames() : 0;
            for (int i = 0; i < frames; ++i) DrawFrom({0, 0, 0});
            const platform::Picture frame = DrawFrom({0, 0, 0});
            EXPECT_EQ(renderer->Stats().batched, settled ? 2 : 0);
            EXPECT_TRUE(Reddish(ColorAt(frame, c.x, c.y))) << ColorAt(frame, c.x, c.y);
        }
    }
    // The same box seen through a mirrored eye (x turned over), whose picture is the
    // other way round: its near face still shows in front of the wall.
    TearDown();
    SetUp();
    AddMesh(*engine, "Wall", MeshShape::Box, {0, 0, 8}, {0, 0, 1, 1}, {20, 20, 0.1f});
    AddMesh(*engine, "Piece", MeshShape::Box, {0, 0, 8}, {1, 0, 0, 1}, glm::vec3(2.f));
    ViewSetup mirrored = LookingForwardFrom({0, 0, 0}, static_cast<float>(kWidth) / kHeight);
    mirrored.view = glm::scale(glm::mat4(1.f), {-1.f, 1.f, 1.f}) * mirrored.view;
    const platform::Picture frame = Draw(mirrored);
    EXPECT_TRUE(Reddish(ColorAt(frame, 80, 45))) << ColorAt(frame, 80, 45);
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

// Seen from `eye` looking at `target` (the camera's convention, left-handed).
ViewSetup LookingAt(glm::vec3 eye, glm::vec3 target) {
    ViewSetup view;
    view.view = glm::lookAtLH(eye, target, glm::vec3(0, 1, 0));
    view.projection = glm::perspectiveLH_NO(
        glm::radians(60.f), static_cast<float>(RenderTest::kWidth) / RenderTest::kHeight, 0.3f,
        500.f);
    view.eye = eye;
    return view;
}

// Where `point` shows in the frame, pixels from the top left.
glm::ivec2 PixelOf(const ViewSetup& view, glm::vec3 point) {
    const glm::vec4 clip = view.projection * view.view * glm::vec4(point, 1.f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {static_cast<int>((ndc.x + 1.f) * 0.5f * RenderTest::kWidth),
            static_cast<int>((1.f - ndc.y) * 0.5f * RenderTest::kHeight)};
}

int Brightness(Rgb c) {
    return c.r + c.g + c.b;
}

void AddSun(Engine& engine, glm::vec3 direction) {
    auto* sun = engine.CreateObject("Sun").AddComponent<SceneLighting>();
    sun->lightDirection = direction;
}

TEST_P(WorldRender, TheSkyRisesFromTheHorizonColourToTheOverheadOne) {
    const platform::Picture frame =
        Draw(LookingAt({0, 0, 0}, {0, 1.f, 1.f}));  // tipped up: the top row is high in the sky
    const SceneLighting defaults;
    const Rgb top{static_cast<int>(defaults.skyTopColor.r * 255.f),
                  static_cast<int>(defaults.skyTopColor.g * 255.f),
                  static_cast<int>(defaults.skyTopColor.b * 255.f)};
    const Rgb high = ColorAt(frame, 80, 1), low = ColorAt(frame, 80, kHeight - 2);
    EXPECT_LT(Distance(high, top), Distance(low, top)) << high << " " << low;
    EXPECT_LT(Distance(low, Sky()), Distance(high, Sky())) << high << " " << low;
}

TEST_P(WorldRender, TheSunCastsShadowsAndEveryRunnerStandsOnABlob) {
    AddSun(*engine, {1, -1, 0});  // shadows fall towards +x
    AddMesh(*engine, "Ground", MeshShape::Box, {0, -0.5f, 10}, {0.8f, 0.8f, 0.8f, 1}, {40, 1, 40});
    AddMesh(*engine, "Roof", MeshShape::Box, {-3, 3, 10}, {0.8f, 0.8f, 0.8f, 1}, {2, 0.2f, 2});
    GameObject& runner = engine->CreateObject("Runner");
    runner.GetTransform().SetPosition({-2, 0, 14});
    runner.AddComponent<FigureRenderer>();
    const ViewSetup view = LookingAt({0, 10, 4}, {0, 0, 11});
    const platform::Picture frame = Draw(view);
    auto at = [&](glm::vec3 point) {
        const glm::ivec2 pixel = PixelOf(view, point);
        return ColorAt(frame, pixel.x, pixel.y);
    };
    // The roof's shadow lies 3 m along +x from under it; the ground beside it is in the sun.
    EXPECT_LT(Brightness(at({0, 0, 10})) + 60, Brightness(at({0, 0, 7.2f})))
        << at({0, 0, 10}) << " " << at({0, 0, 7.2f});
    // Just before the runner's feet (its own shadow falls away to +x) the ground darkens.
    EXPECT_LT(Brightness(at({-2, 0, 13.65f})) + 30, Brightness(at({-2, 0, 12})))
        << at({-2, 0, 13.65f}) << " " << at({-2, 0, 12});
    EXPECT_GT(renderer->Stats().shadowDraws, 0);
}

// The sun's shadow map lies mostly ahead of where the eye looks, whichever way it looks, so
// a shadow 25 m ahead shows.
TEST_P(WorldRender, ShadowsReachFarAheadOfTheEye) {
    AddSun(*engine, {0, -1, 0});  // straight down: each roof's shadow lies right under it
    AddMesh(*engine, "Ground", MeshShape::Box, {0, -0.5f, 0}, {0.8f, 0.8f, 0.8f, 1}, {120, 1, 120});
    for (const float z : {-25.f, 25.f})
        AddMesh(*engine, "Roof", MeshShape::Box, {0, 3, z}, {0.8f, 0.8f, 0.8f, 1}, {4, 0.2f, 4});
    for (const float facing : {1.f, -1.f}) {
        SCOPED_TRACE(facing > 0 ? "looking along +z" : "looking along -z");
        const ViewSetup view = LookingAt({0, 8, 0}, {0, 0, 25 * facing});
        const platform::Picture frame = Draw(view);
        auto at = [&](glm::vec3 point) {
            const glm::ivec2 pixel = PixelOf(view, point);
            return Brightness(ColorAt(frame, pixel.x, pixel.y));
        };
        // The eye sees the ground under the roof's near half; beside the roof it is lit.
        EXPECT_LT(at({0, 0, 24 * facing}) + 60, at({3.5f, 0, 24 * facing}))
            << "the roof 25 m ahead casts its shadow";
    }
}

// The still level's shadow is drawn once and kept; what moves casts its shadow where it is
// now, and leaves none where it was.
TEST_P(WorldRender, TheStillShadowIsKeptWhileAMovingShadowFollowsItsCaster) {
    AddSun(*engine, {1, -1, 0});  // shadows fall 1 m along +x per metre of height
    AddMesh(*engine, "Ground", MeshShape::Box, {0, -0.5f, 10}, {0.8f, 0.8f, 0.8f, 1}, {40, 1, 40});
    AddMesh(*engine, "Roof", MeshShape::Box, {-3, 3, 10}, {0.8f, 0.8f, 0.8f, 1}, {2, 0.2f, 2});
    MeshRenderer& crate = AddMesh(*engine, "Crate", MeshShape::Box, {-3, 2, 14},
                                  {0.8f, 0.8f, 0.8f, 1}, {1.5f, 0.2f, 1.5f});
    const ViewSetup view = LookingAt({0, 10, 4}, {0, 0, 11});
    // The crate rocks a little each frame, so it never joins the still level.
    auto frame = [&](float crateX) {
        crate.GetTransform().SetPosition({crateX, 2, 14});
        return Draw(view);
    };
    for (int i = 0; i < StaticBatchSettleFrames(); ++i) frame(i % 2 ? -3.f : -3.01f);
    const std::int64_t drawnBefore = renderer->Stats().stillShadowDraws;
    platform::Picture before = frame(-3);
    for (int i = 0; i < 5; ++i) before = frame(-3.f + 0.01f * static_cast<float>(i % 2));
    EXPECT_EQ(renderer->Stats().stillShadowDraws, drawnBefore) << "the same view keeps it";

    const platform::Picture after = frame(3);
    auto at = [&](const platform::Picture& picture, glm::vec3 point) {
        const glm::ivec2 pixel = PixelOf(view, point);
        return Brightness(ColorAt(picture, pixel.x, pixel.y));
    };
    const glm::vec3 oldShadow{-1, 0, 14}, newShadow{5, 0, 14}, roofShadow{0, 0, 10};
    EXPECT_LT(at(before, oldShadow) + 60, at(after, oldShadow)) << "lit again once it left";
    EXPECT_LT(at(after, newShadow) + 60, at(before, newShadow)) << "shaded where it went";
    EXPECT_LT(at(after, roofShadow) + 60, at(after, {0, 0, 7.2f})) << "the roof's is kept";
    EXPECT_EQ(renderer->Stats().stillShadowDraws, drawnBefore);

    Draw(LookingAt({12, 10, 4}, {12, 0, 11}));
    EXPECT_EQ(renderer->Stats().stillShadowDraws, drawnBefore + 1) << "drawn again for a new view";
}

// Every runner gets its blob, however many stand in view, and only on the ground under it.
TEST_P(WorldRender, EachOfManyRunnersStandsOnItsOwnBlob) {
    AddSun(*engine, {0, -1, 0});  // straight down: the runners' own shadows lie under them
    AddMesh(*engine, "Ground", MeshShape::Box, {0, -0.5f, 10}, {0.8f, 0.8f, 0.8f, 1}, {40, 1, 40});
    const std::vector<glm::vec3> feet = {{-6, 0, 12},   {-3, 0, 9}, {0, 0, 13},
                                         {0.5f, 0, 13}, {3, 0, 10}, {5, 0, 12}};
    for (const glm::vec3& at : feet) {
        GameObject& runner = engine->CreateObject("Runner");
        runner.GetTransform().SetPosition(at);
        runner.AddComponent<FigureRenderer>();
    }
    const ViewSetup view = LookingAt({0, 12, 2}, {0, 0, 11});
    // The ground settles into the still level, whose floors (unlike its walls) take blobs.
    for (int i = 0; i < StaticBatchSettleFrames(); ++i) Draw(view);
    const platform::Picture frame = Draw(view);
    ASSERT_EQ(renderer->Stats().batched, 1);
    auto at = [&](glm::vec3 point) {
        const glm::ivec2 pixel = PixelOf(view, point);
        return Brightness(ColorAt(frame, pixel.x, pixel.y));
    };
    const int open = at({-4.5f, 0, 15});
    for (const glm::vec3& foot : feet) {
        // Just in front of the feet, clear of the figure, but inside its blob.
        const glm::vec3 front = foot + glm::vec3(0, 0, -0.3f);
        EXPECT_LT(at(front) + 30, open) << "runner at " << foot.x << ", " << foot.z;
        EXPECT_GT(at(foot + glm::vec3(0, 0, -1.5f)) + 10, open) << "clear beyond its blob";
    }
}

TEST_P(WorldRender, EveryMaterialButPlainPatternsItsSurface) {
    const std::pair<Material, const char*> materials[] = {
        {Material::Plain, "Plain"},   {Material::Tiles, "Tiles"},
        {Material::Bricks, "Bricks"}, {Material::Stripes, "Stripes"},
        {Material::Planks, "Planks"}, {Material::Bars, "Bars"},
        {Material::Rungs, "Rungs"},   {Material::Landing, "Landing"},
        {Material::Lava, "Lava"}};
    // A wall ahead (its face shows bricks, planks, bars and rungs) on a floor below (tiles),
    // under a sun overhead, so no shadow falls across what is looked at.
    AddSun(*engine, {0, -1, 0});
    for (const auto& [material, name] : materials) {
        MeshRenderer& wall =
            AddMesh(*engine, "Wall", MeshShape::Box, {0, 0, 6}, {0.7f, 0.6f, 0.5f, 1}, {6, 6, 1});
        wall.material = material;
        MeshRenderer& floor = AddMesh(*engine, "Floor", MeshShape::Box, {0, -1.5f, 4},
                                      {0.7f, 0.6f, 0.5f, 1}, {8, 0.2f, 8});
        floor.material = material;
        const platform::Picture frame = DrawFrom({0.13f, 0.21f, 0});
        int spread = 0;
        for (const int row : {20, 80}) {
            int lowest = 1000, highest = 0;
            for (int x = 40; x < 120; ++x) {
                lowest = std::min(lowest, Brightness(ColorAt(frame, x, row)));
                highest = std::max(highest, Brightness(ColorAt(frame, x, row)));
            }
            spread = std::max(spread, highest - lowest);
        }
        if (material == Material::Plain)
            EXPECT_LE(spread, 6) << name;
        else
            EXPECT_GE(spread, 25) << name;
        engine->Destroy(&wall.GetGameObject());
        engine->Destroy(&floor.GetGameObject());
        engine->RunFrame();
    }
}

// The same scene photographed through OpenGL 3.3 core and OpenGL ES 3.0 (what phones run)
// looks the same: the shaders, the batch, the instanced copies and the light agree.
TEST(SamePicture, BothApisDrawTheSameFrame) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto photograph = [](platform::GraphicsApi api) {
        platform::WindowOptions options;
        options.width = RenderTest::kWidth;
        options.height = RenderTest::kHeight;
        options.api = api;
        options.vsync = false;
        std::string error;
        auto window = platform::Window::Open(options, error);
        EXPECT_TRUE(window) << error;
        if (!window) return platform::Picture{};
        Engine engine;
        auto& renderer = engine.AddSubsystem<Renderer>(engine, *window);
        for (int i = 0; i < 5; ++i) {
            AddMesh(engine, "Step", MeshShape::Box, {i - 2.f, -1.f, 7 + i}, {0.9f, 0.5f, 0.1f, 1},
                    {0.8f, 0.5f, 0.8f});
        }
        AddMesh(engine, "Ball", MeshShape::Sphere, {-1.5f, 0.5f, 5}, {0.2f, 0.4f, 1, 1});
        AddMesh(engine, "Pillar", MeshShape::Cylinder, {1.5f, 0, 6}, {0.3f, 0.8f, 0.3f, 1},
                {0.6f, 2, 0.6f});
        AddMesh(engine, "Glass", MeshShape::Box, {0, 0, 4}, {1, 1, 1, 0.4f}, {1, 1, 0.1f});
        AddMesh(engine, "Marker", MeshShape::Capsule, {0, 1.2f, 6}, {1, 0, 1, 1}, {0.3f, 1, 0.3f})
            .unlit = true;
        GameObject& runner = engine.CreateObject("Runner");
        runner.GetTransform().SetPosition({0.5f, -1.5f, 6});
        runner.AddComponent<FigureRenderer>();
        const ViewSetup view = LookingForwardFrom(
            {0, 0, 0}, static_cast<float>(RenderTest::kWidth) / RenderTest::kHeight);
        // Half the pieces still moving, then all of them merged: both ways through.
        for (int i = 0; i < StaticBatchSettleFrames() + 1; ++i) renderer.DrawWorld(view);
        EXPECT_GT(renderer.Stats().batched, 0);
        return window->ReadFrame();
    };
    const platform::Picture core = photograph(platform::GraphicsApi::OpenGL33);
    const platform::Picture es = photograph(platform::GraphicsApi::OpenGLES30);
    ASSERT_EQ(core.width, es.width);
    ASSERT_EQ(core.height, es.height);
    int differing = 0, worst = 0;
    for (int y = 0; y < core.height; ++y) {
        for (int x = 0; x < core.width; ++x) {
            const int d = Distance(ColorAt(core, x, y), ColorAt(es, x, y));
            worst = std::max(worst, d);
            differing += d > 6;
        }
    }
    // Rounding may differ along an edge; nothing more.
    EXPECT_LE(differing, core.width * core.height / 200) << "worst difference " << worst;
}

INSTANTIATE_TEST_SUITE_P(BothApis, WorldRender,
                         ::testing::Values(platform::GraphicsApi::OpenGL33,
                                           platform::GraphicsApi::OpenGLES30),
                         ApiName);

}  // namespace
}  // namespace engine::render::testing
