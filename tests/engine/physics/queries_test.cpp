/*
 * Puts rays, sphere casts and overlaps to small scenes and compares the answers with distances
 * worked out by hand. The fixture's helpers place the colliders, which can be queried as soon as
 * they are added. A later move of a transform reaches the queries only through `RunFrame` or
 * `SyncTransforms`, while changes of size, layer, enabled or active state are expected to show at
 * once. Destroyed objects are followed by a `RunFrame` before the tests count on their absence.
 */
#include <cmath>
#include <functional>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "engine/log.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

using QueriesTest = PhysicsTest;

TEST_F(QueriesTest, RayHitsTheNearestColliderOfEachShapeWithItsNormalAndDistance) {
    struct Case {
        const char* shape;
        // A function rather than a ready collider, so that the shape is made in its own round of
        // the loop, after the previous one has gone.
        std::function<Collider&(QueriesTest&)> place;
        float distance;
        glm::vec3 normal;
    };
    // Each shape in front of the origin, the ray along +Z; a second box behind it.
    const Case cases[] = {
        {"box",
         [](QueriesTest& t) -> Collider& {
             // The near face is at 5 - 1 = 4.
             return t.AddBox("near", {0, 0, 5}, {2, 2, 2});
         },
         4.f,
         {0, 0, -1}},
        {"sphere",
         [](QueriesTest& t) -> Collider& {
             // The surface is at 5 - 1.5 = 3.5.
             return t.AddSphere("near", {0, 0, 5}, 1.5f);
         },
         3.5f,
         {0, 0, -1}},
        {"capsule",
         [](QueriesTest& t) -> Collider& {
             auto* capsule = t.Place("near", {0, 0, 5}).AddComponent<CapsuleCollider>();
             // The capsule stands along Y, so only its radius counts for this ray: 5 - 0.5 = 4.5.
             // The height of 3 must not change the distance.
             capsule->SetRadius(0.5f);
             capsule->SetHeight(3.f);
             return *capsule;
         },
         4.5f,
         {0, 0, -1}},
        {"mesh wall",
         [](QueriesTest& t) -> Collider& {
             auto* mesh = t.Place("near", {0, 0, 3}).AddComponent<MeshCollider>();
             // This winding gives a right-hand normal along +Z, away from the ray's start. The
             // expected normal is -Z, so a mesh is also hit from behind and reports the side that
             // faces the ray.
             mesh->SetMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2, 0, 2, 3});
             return *mesh;
         },
         3.f,
         {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        Collider& near = c.place(*this);
        BoxCollider& far = AddBox("far", {0, 0, 20}, {2, 2, 2});
        // The direction has length 2 on purpose: the distance must still come out in metres, 4 and
        // not 2 for the box.
        const auto hit = world.Raycast({0, 0, 0}, {0, 0, 2}, 100.f);
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->collider.Get(), &near);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        ExpectNear(hit->normal, c.normal);
        ExpectNear(hit->point, {0, 0, c.distance});
        // Shorter than the way to it: nothing.
        EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, c.distance - 0.01f));
        engine.Destroy(&near.GetGameObject());
        engine.Destroy(&far.GetGameObject());
        // The frame completes the removal. Without it the sphere, met at 3.5, would hide the
        // capsule at 4.5 in the next round.
        engine.RunFrame();
    }
}

TEST_F(QueriesTest, RaysMeetTurnedAndScaledBoxesOnTheFaceTheyEnter) {
    // A 2 m cube at z = 5 turned 45 degrees about Y (a diamond seen from above: its near edge
    // points at the origin), and a unit cube at z = 12 stretched to 4 m along X.
    BoxCollider& turned = AddBox("turned", {0, 0, 5}, {2, 2, 2});
    turned.GetTransform().SetRotation(glm::angleAxis(glm::radians(45.f), glm::vec3(0, 1, 0)));
    BoxCollider& wide = AddBox("wide", {0, 0, 12}, {1, 1, 1});
    wide.GetTransform().SetLocalScale({4, 1, 1});
    engine.RunFrame();  // the world takes the new poses
    // The turned cube's corners lie half of its 2 * sqrt(2) diagonal from its centre, about 1.414,
    // so the near edge is at z = 3.586.
    const float halfDiagonal = std::sqrt(2.f);
    // Each of the two equal parts of a unit normal at 45 degrees, about 0.707.
    const float side = std::sqrt(0.5f);
    struct Case {
        const char* ray;
        glm::vec3 origin;
        glm::vec3 direction;
        const char* hits;  // nullptr: nothing
        float distance;
        glm::vec3 normal;
    };
    // At x = 0.5 the 45 degree face lies 0.5 behind the near edge, at 4.086. At x = 1.5 the ray
    // clears the corner at 1.414 and meets the wide box, which reaches x = 2, at 12 - 0.5 = 11.5.
    // From x = -10 to its end at -2 is 8. The slanting ray falls 2.5 to the top at y = 0.5 while
    // drifting 0.25 in z, so it lands inside the edge at 12.5. At y = 0.6 a ray passes above both
    // boxes.
    const Case cases[] = {
        {"onto the turned cube's right front face",
         {0.5f, 0, 0},
         {0, 0, 1},
         "turned",
         5.f - halfDiagonal + 0.5f,
         {side, 0, -side}},
        {"onto its left front face",
         {-0.5f, 0, 0},
         {0, 0, 1},
         "turned",
         5.f - halfDiagonal + 0.5f,
         {-side, 0, -side}},
        {"past its corner onto the wide box", {1.5f, 0, 0}, {0, 0, 1}, "wide", 11.5f, {0, 0, -1}},
        {"onto the wide box's stretched end", {-10, 0, 12}, {1, 0, 0}, "wide", 8.f, {-1, 0, 0}},
        {"down onto the wide box's top, slanting",
         {1.5f, 3, 12},
         {0, -1, 0.1f},
         "wide",
         2.5f * std::sqrt(1.01f),
         glm::vec3(0, 1, 0)},
        {"beside the one and over the other", {1.5f, 0.6f, 0}, {0, 0, 1}, nullptr, 0, {}},
        {"away from both", {0, 0, 0}, {0, 0, -1}, nullptr, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ray);
        const auto hit = world.Raycast(c.origin, c.direction, 50.f);
        if (!c.hits) {
            EXPECT_FALSE(hit);
            // There is no hit to read, and the remaining checks would dereference it.
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider->Name(), c.hits);
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        ExpectNear(hit->normal, c.normal);
        // The slanting direction is longer than 1, so it has to be normalized before the distance
        // is applied.
        ExpectNear(hit->point, c.origin + glm::normalize(c.direction) * c.distance);
    }
}

TEST_F(QueriesTest, LayerMasksAndTriggerChoiceDecideWhatTheRayMeets) {
    // The three boxes stand in a row, so leaving one out of the query uncovers the next one behind
    // it and the name tells which rule applied.
    AddBox("trigger", {0, 0, 2}, {1, 1, 1}, 0, true);
    AddBox("on layer 3", {0, 0, 4}, {1, 1, 1}, 3);
    BoxCollider& wall = AddBox("on layer 5", {0, 0, 6}, {1, 1, 1}, 5);
    const glm::vec3 origin{0, 0, 0};
    const glm::vec3 ahead{0, 0, 1};

    auto nameOfHit = [&](LayerMask layers, TriggerQuery triggers) -> std::string {
        const auto hit = world.Raycast(origin, ahead, 50.f, layers, triggers);
        return hit ? hit->collider->Name() : "nothing";
    };
    EXPECT_EQ(nameOfHit(kAllLayers, TriggerQuery::Include), "trigger");
    EXPECT_EQ(nameOfHit(kAllLayers, TriggerQuery::Ignore), "on layer 3");
    // `Default` follows the world's own setting, which starts with triggers included; `Include`
    // and `Ignore` override it.
    EXPECT_EQ(nameOfHit(kAllLayers, TriggerQuery::Default), "trigger");
    world.SetQueriesHitTriggers(false);
    EXPECT_EQ(nameOfHit(kAllLayers, TriggerQuery::Default), "on layer 3");
    EXPECT_EQ(nameOfHit(kAllLayers & ~LayerBit(3), TriggerQuery::Ignore), "on layer 5");
    EXPECT_EQ(nameOfHit(LayerBit(5), TriggerQuery::Include), "on layer 5");
    EXPECT_EQ(nameOfHit(LayerBit(7), TriggerQuery::Include), "nothing");

    // The collision matrix is for collisions; a query's own mask is all that counts.
    world.SetLayerCollision(5, 0, false);
    EXPECT_EQ(nameOfHit(LayerBit(5), TriggerQuery::Ignore), "on layer 5");

    // Moving the object to another layer moves its collider with it.
    wall.GetGameObject().SetLayer(7);
    EXPECT_EQ(nameOfHit(LayerBit(7), TriggerQuery::Ignore), "on layer 5");
    EXPECT_EQ(nameOfHit(LayerBit(5), TriggerQuery::Ignore), "nothing");
}

TEST_F(QueriesTest, RaysFindNothingFromInsideOrWithoutADirectionOrDistance) {
    BoxCollider& box = AddBox("box", {0, 0, 0}, {2, 2, 2});
    // The ray does not report the far face on its way out either.
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 10.f)) << "starts inside the box";
    // Without a distance the ray still reaches the box 4 m away.
    EXPECT_TRUE(world.Raycast({0, 0, -5}, {0, 0, 1}));
    EXPECT_FALSE(world.Raycast({0, 0, -5}, {0, 0, 0}, 10.f));
    // So short a direction is treated like none; it is not scaled up to unit length.
    EXPECT_FALSE(world.Raycast({0, 0, -5}, {0, 0, 0.000001f}, 10.f));
    EXPECT_FALSE(world.Raycast({0, 0, -5}, {0, 0, 1}, 0.f));
    EXPECT_FALSE(world.Raycast({0, 0, -5}, {0, 0, 1}, -3.f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(world.Raycast({nan, 0, -5}, {0, 0, 1}, 10.f));
    EXPECT_FALSE(world.Raycast({0, 0, -5}, {0, 0, 1}, nan));
    // Infinity is a valid reach, unlike NaN: the ray meets the face at z = -1 after 4 m.
    const auto endless =
        world.Raycast({0, 0, -5}, {0, 0, 1}, std::numeric_limits<float>::infinity());
    ASSERT_TRUE(endless);
    EXPECT_NEAR(endless->distance, 4.f, 1e-3f);
    EXPECT_EQ(endless->collider.Get(), &box);
}

TEST_F(QueriesTest, SphereCastReportsTheCentresTravelAndSkipsWhatItStartsIn) {
    // The wall spans x from -2 to 2, and its near face is at z = 9.5.
    BoxCollider& wall = AddBox("wall", {0, 0, 10}, {4, 4, 1});
    AddSphere("around the start", {0, 0, 0}, 1.f);
    // A ray beside the wall's edge misses it; a fat sphere along the same line does not.
    EXPECT_FALSE(world.Raycast({2.3f, 0, 0}, {0, 0, 1}, 20.f));
    // The line passes 0.3 beside the edge, less than the radius of 0.5, so the sphere catches it.
    const auto grazing = world.SphereCast({2.3f, 0, 0}, 0.5f, {0, 0, 1}, 20.f);
    ASSERT_TRUE(grazing);
    EXPECT_EQ(grazing->collider.Get(), &wall);

    const auto hit = world.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 20.f);
    ASSERT_TRUE(hit) << "the sphere it starts in is passed over";
    EXPECT_EQ(hit->collider.Get(), &wall);
    // The distance is how far the centre travels, 9, while the point is on the wall's surface at
    // 9.5. A cast of 8.9 therefore falls just short.
    EXPECT_NEAR(hit->distance, 9.5f - 0.5f, 1e-3f);
    ExpectNear(hit->normal, {0, 0, -1});
    ExpectNear(hit->point, {0, 0, 9.5f});

    EXPECT_FALSE(world.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 8.9f));
    // A radius of zero finds nothing; the cast does not turn into a ray.
    EXPECT_FALSE(world.SphereCast({0, 0, 0}, 0.f, {0, 0, 1}, 20.f));
    EXPECT_FALSE(world.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, 20.f, LayerBit(4)));
}

TEST_F(QueriesTest, OverlapFindsWhatPenetratesEachOnceButNotWhatOnlyTouchesNearby) {
    BoxCollider& box = AddBox("box", {0, 0, 0}, {2, 2, 2});
    SphereCollider& trigger = AddSphere("trigger", {0, 1.5f, 0}, 0.5f, 2, true);
    MeshCollider& floor = AddFloorMesh("floor", -1.2f, 10.f);
    AddSphere("apart", {3.001f, 0, 0}, 1.f);  // a millimetre from the probe below

    std::vector<Collider*> found;
    // The probe reaches x = 1.5 - 0.5 = 1, exactly the box face, and contact without depth does
    // not count. Its other side ends at x = 2, a millimetre short of the sphere that begins at
    // 2.001.
    EXPECT_EQ(world.OverlapSphere({1.5f, 0, 0}, 0.5f, found), 0) << "touches the box face only";
    // Moved 0.1 closer, the probe reaches x = 0.9 and is inside the box.
    EXPECT_EQ(world.OverlapSphere({1.4f, 0, 0}, 0.5f, found), 1);
    EXPECT_EQ(found, std::vector<Collider*>{&box});

    // The probe reaches the box, the trigger and the floor (two triangles, reported once).
    const glm::vec3 corner{0.f, 0.f, 0.f};
    // From the origin, the trigger begins 1 m up and the floor lies 1.2 m down, both within 1.5.
    // The centre is above the floor's diagonal, so both triangles are reached and would count
    // twice if they weren't merged. The sphere to the side begins at 2.001 and stays out.
    EXPECT_EQ(world.OverlapSphere(corner, 1.5f, found, kAllLayers, TriggerQuery::Include), 3);
    EXPECT_NE(std::find(found.begin(), found.end(), &floor), found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), &trigger), found.end());
    // Box and floor remain once the trigger is left out.
    EXPECT_EQ(world.OverlapSphere(corner, 1.5f, found, kAllLayers, TriggerQuery::Ignore), 2);
    EXPECT_EQ(world.OverlapSphere(corner, 1.5f, found, LayerBit(2), TriggerQuery::Include), 1);
    EXPECT_EQ(world.OverlapSphere(corner, 1.5f, LayerBit(9)).size(), 0u);

    EXPECT_TRUE(world.CheckSphere({1.4f, 0, 0}, 0.5f));
    EXPECT_FALSE(world.CheckSphere({1.5f, 0, 0}, 0.5f));
    EXPECT_FALSE(world.CheckSphere({1.4f, 0, 0}, 0.5f, LayerBit(2)));
    // A negative radius finds nothing, even at a place where 0.5 overlaps the box.
    EXPECT_FALSE(world.CheckSphere({1.4f, 0, 0}, -1.f));
}

TEST_F(QueriesTest, BoundsFollowRotationScaleAndCentre) {
    BoxCollider& box = AddBox("box", {10, 0, 0}, {2, 4, 6});
    box.SetCenter({0, 1, 0});
    Transform& t = box.GetTransform();
    t.SetLocalScale({2, 1, 1});
    t.SetEulerAngles({0, 90, 0});  // local X now runs along world -Z
    // Scale comes first: 2 x 4 x 6 becomes 4 x 4 x 6, and the quarter turn swaps X and Z to give 6
    // x 4 x 4. The offset of the centre lies on the turning axis, so it only lifts the box by 1.
    // No frame has run, so the bounds must come from the present transform.
    const Bounds bounds = box.WorldBounds();
    ExpectNear(bounds.Center(), {10, 1, 0});
    ExpectNear(bounds.Size(), {6, 4, 4});

    SphereCollider& sphere = AddSphere("sphere", {0, 0, 0}, 1.f);
    // The largest scale, 3, makes the radius 3 and the bounds 6 on every axis; a sphere never
    // becomes an ellipsoid.
    sphere.GetTransform().SetLocalScale({1, 3, 2});
    ExpectNear(sphere.WorldBounds().Size(), {6, 6, 6});  // the largest axis scales a sphere

    MeshCollider& floor = AddFloorMesh("floor", 2.f, 5.f);
    ExpectNear(floor.WorldBounds().min, {-5, 2, -5});
    ExpectNear(floor.WorldBounds().max, {5, 2, 5});

    // A disabled collider has bounds of size zero.
    sphere.SetEnabled(false);
    ExpectNear(sphere.WorldBounds().Size(), {0, 0, 0});
    // The box's top is at 1 + 2 = 3, so bounds starting at 2.9 meet it and bounds starting at 3.1
    // do not.
    EXPECT_TRUE(box.WorldBounds().Intersects(Bounds{{10, 2.9f, 0}, {11, 4, 1}}));
    EXPECT_FALSE(box.WorldBounds().Intersects(Bounds{{10, 3.1f, 0}, {11, 4, 1}}));
}

TEST_F(QueriesTest, MovedCollidersAreFoundAtTheirNewPlaceAndUnmovedOnesAreSkipped) {
    BoxCollider& mover = AddBox("mover", {0, 0, 5}, {1, 1, 1});
    GameObject& parent = Place("parent", {0, 0, 0});
    // Local (0, 10, 5) under a parent at the origin, so the collider on the child starts at the
    // same place in the world.
    GameObject& child = engine.CreateObject("child", &parent.GetTransform());
    child.GetTransform().SetLocalPosition({0, 10, 5});
    child.AddComponent<SphereCollider>()->SetRadius(0.5f);
    // These stand far from the rays and never move. They give the update counts meaning: with 22
    // colliders in the world, a sync that took them all would not report 0 or 1.
    for (int i = 0; i < 20; ++i)
        AddBox("still " + std::to_string(i), {50.f + 3 * i, 0, 0}, {1, 1, 1});
    engine.RunFrame();
    world.SyncTransforms();
    EXPECT_EQ(world.LastSyncUpdateCount(), 0) << "nothing moved since the colliders were added";

    mover.GetTransform().SetPosition({0, 5, 5});
    // Queries read the poses of the last sync, not the transforms, so the ray still meets the
    // mover where it was.
    EXPECT_EQ(world.Raycast({0, 0, 0}, {0, 0, 1})->collider.Get(), &mover)
        << "not seen at its new place before the next sync";
    engine.RunFrame();
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}));
    const auto moved = world.Raycast({0, 5, 0}, {0, 0, 1});
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->collider.Get(), &mover);
    world.SyncTransforms();
    EXPECT_EQ(world.LastSyncUpdateCount(), 0) << "taken once, by the frame";

    // A parent's move carries its children's colliders; SyncTransforms takes it at once.
    parent.GetTransform().SetPosition({0, -20, 0});
    world.SyncTransforms();
    // Only the child's collider is counted; the parent has none. The child is now at y = -20 + 10
    // = -10, where the next ray looks.
    EXPECT_EQ(world.LastSyncUpdateCount(), 1);
    const auto carried = world.Raycast({0, -10, 0}, {0, 0, 1});
    ASSERT_TRUE(carried);
    EXPECT_EQ(&carried->collider->GetGameObject(), &child);

    // A scale change rebuilds the shape.
    mover.GetTransform().SetLocalScale({1, 1, 3});
    world.SyncTransforms();
    // The depth is now 3, so the near face is at 5 - 1.5 = 3.5.
    EXPECT_NEAR(world.Raycast({0, 5, 0}, {0, 0, 1})->distance, 3.5f, 1e-3f);
    // A third of a metre scaled by 3 is 1 m again, which puts the face back at 4.5. The new size
    // is seen without a sync, unlike a changed transform.
    mover.SetSize({1, 1, 1.f / 3});
    EXPECT_NEAR(world.Raycast({0, 5, 0}, {0, 0, 1})->distance, 4.5f, 1e-3f);
}

TEST_F(QueriesTest, CollidersLeaveTheWorldWhenDisabledDeactivatedOrDestroyed) {
    BoxCollider& box = AddBox("box", {0, 0, 5}, {1, 1, 1});
    // Casts afresh at each call, so every check sees the world as it is then. The checks on
    // enabling and activating run no frame between change and ray.
    const auto hits = [&] { return world.Raycast({0, 0, 0}, {0, 0, 1}).has_value(); };
    EXPECT_EQ(world.ColliderCount(), 1);
    box.SetEnabled(false);
    EXPECT_FALSE(hits());
    box.SetEnabled(true);
    EXPECT_TRUE(hits());
    box.GetGameObject().SetActive(false);
    EXPECT_FALSE(hits());
    box.GetGameObject().SetActive(true);
    EXPECT_TRUE(hits());
    // Kept past the destruction to show that a hit does not hold a dangling pointer: its collider
    // handle turns empty.
    const auto kept = world.Raycast({0, 0, 0}, {0, 0, 1});
    engine.Destroy(&box.GetGameObject());
    engine.RunFrame();
    EXPECT_FALSE(hits());
    EXPECT_EQ(world.ColliderCount(), 0);
    EXPECT_FALSE(kept->collider) << "a kept hit's collider tests empty once destroyed";
}

TEST_F(QueriesTest, BadMeshesAreReportedAndStayOutOfTheWorld) {
    struct Case {
        const char* what;
        std::vector<glm::vec3> vertices;
        std::vector<int> indices;
        const char* message;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Two indices do not make a triangle; three vertices allow only 0 to 2, so 3 and -1 are both
    // outside. The flat triangle has its corners on one line and so no area.
    const Case cases[] = {
        {"partial triangle", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1}, "whole triangles"},
        {"index too big", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 3}, "outside the 3 vertices"},
        {"negative index", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, -1, 2}, "index -1"},
        {"only flat triangles", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2}, "no triangles"},
        {"not finite", {{0, 0, 0}, {nan, 0, 0}, {0, 0, 1}}, {0, 1, 2}, "not finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so a message from an earlier mesh can't satisfy this one's
        // check.
        LogCapture log;
        GameObject& object = Place(c.what, {0, 0, 0});
        auto* mesh = object.AddComponent<MeshCollider>();
        // Adding the component and giving it a mesh are separate steps, so the moment between them
        // must not log an error.
        EXPECT_TRUE(log.Entries().empty()) << "an empty mesh is not a mistake yet";
        mesh->SetMesh(c.vertices, c.indices);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.message));
        EXPECT_FALSE(mesh->InWorld());
    }
    // The objects of the loop still exist, so this shows that none of their meshes was let in.
    EXPECT_EQ(world.ColliderCount(), 0);

    // A good mesh replacing a bad one in the world keeps working; a bad replacement keeps it.
    MeshCollider& floor = AddFloorMesh("floor", 0.f, 1.f);
    ASSERT_TRUE(floor.InWorld());
    LogCapture log;
    // One vertex used three times is a valid index list but has no area, so the mesh is refused.
    floor.SetMesh({{0, 0, 0}}, {0, 0, 0});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no triangles"));
    // The ray comes down at x = z = 0.5, right on the diagonal the floor's two triangles share, so
    // a hit on that edge has to count.
    EXPECT_TRUE(world.Raycast({0.5f, 1, 0.5f}, {0, -1, 0})) << "the previous mesh stays";
}

}  // namespace
}  // namespace engine::physics_test
