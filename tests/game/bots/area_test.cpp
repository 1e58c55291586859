/*
 * Checks how a group picks the suicide points in front of a bot, and how an area comes by its
 * first point group. The front test is a static function tried on plain vectors; the list filter
 * applies it to real objects, and the area lookup needs a frame to run before its result can be
 * read.
 */
#include <gtest/gtest.h>

#include "bots/parkour_area.h"
#include "engine/engine.h"
#include "engine/game_object.h"

namespace parkour {
namespace {

TEST(AreaPointGroupTest, FrontTest) {
    const glm::vec3 origin{0.f};
    const glm::vec3 forward{0, 0, 1};
    // A unit vector, as 0.75 + 0.25 = 1, so the dot product is the cosine itself. The limit is
    // strict: 0.5 fails, while (0.8, 0, 0.6), also of length 1, gives 0.6 and passes.
    const glm::vec3 at60Degrees{0.8660254f, 0, 0.5f};  // dot with forward is 0.5
    struct Case {
        glm::vec3 position, direction;
        float minFrontDistance;
        bool front;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0, 3}, forward, 1.f, true, "straight ahead"},
        {at60Degrees * 3.f, forward, 0.f, false, "exactly 60 degrees off is not in front"},
        {glm::vec3(0.8f, 0, 0.6f) * 3.f, forward, 0.f, true, "just inside 60 degrees"},
        {origin, forward, 0.f, false, "the bot's own position"},
        {{0, 0, 3}, glm::vec3(0.f), 0.f, false, "no direction"},
        {{0, 0, 3}, forward, 3.5f, false, "too near"},
        {{0, 0, 0.01f}, forward, -1.f, true, "no minimum distance"},
        {{0, 0, -3}, forward, 0.f, false, "behind"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AreaPointGroup::IsFrontOf(c.position, origin, c.direction, c.minFrontDistance),
                  c.front)
            << c.what;
}

TEST(AreaPointGroupTest, ValidSuicidePointsKeepListOrderAndSkipEmptyEntries) {
    engine::Engine engine;
    auto* group = engine.CreateObject("Group").AddComponent<AreaPointGroup>();
    auto addPoint = [&](const char* name, glm::vec3 position) {
        engine::GameObject& object = engine.CreateObject(name);
        object.GetTransform().SetPosition(position);
        return object.AddComponent<BotSuicidePoint>();
    };
    BotSuicidePoint* far = addPoint("Far", {0, 0, 9});
    BotSuicidePoint* behind = addPoint("Behind", {0, 0, -9});
    BotSuicidePoint* near = addPoint("Near", {0, 0, 2});
    BotSuicidePoint* own = addPoint("Own", {0, 0, 0});
    // Far stands before near on purpose: a result sorted by distance would swap them. The null
    // entry must be skipped without being read, and own drops out because a point at the bot's
    // position has no direction.
    group->SuicidePoints = {far, nullptr, behind, near, own};
    const std::vector<BotSuicidePoint*> all = group->GetValidSuicidePoints({0, 0, 0}, {0, 0, 1}, 0);
    EXPECT_EQ(all, (std::vector<BotSuicidePoint*>{far, near}));
    // The minimum of 3 m drops near, at 2 m, and keeps far, at 9 m.
    EXPECT_EQ(group->GetValidSuicidePoints({0, 0, 0}, {0, 0, 1}, 3.f),
              std::vector<BotSuicidePoint*>{far});
    EXPECT_TRUE(group->GetValidSuicidePoints({0, 0, 0}, {0, 0, 0}, 0).empty());
}

TEST(ParkourAreaTest, AnAuthoredFirstGroupIsKeptAndAMissingOneIsFoundByPath) {
    engine::Engine engine;
    engine::GameObject& authoredArea = engine.CreateObject("AreaA");
    auto* authored = engine.CreateObject("Elsewhere").AddComponent<AreaPointGroup>();
    // A child group that a lookup could find, there to show that the authored reference wins over
    // it.
    engine.CreateObject("AreaPointGroup", &authoredArea.GetTransform())
        .AddComponent<AreaPointGroup>();
    auto* a = authoredArea.AddComponent<ParkourArea>();
    a->FirstPointGroup = authored;

    engine::GameObject& pathArea = engine.CreateObject("AreaB");
    engine::GameObject& holder = engine.CreateObject("Groups", &pathArea.GetTransform());
    auto* found =
        engine.CreateObject("Entry", &holder.GetTransform()).AddComponent<AreaPointGroup>();
    auto* b = pathArea.AddComponent<ParkourArea>();
    // The path starts below the area itself and names one child per step, here Groups and then its
    // child Entry.
    b->areaPointGroupPath = "Groups/Entry";

    // Neither an authored group nor a child: the reference stays null and the frame runs on
    // without trouble.
    engine::GameObject& bareArea = engine.CreateObject("AreaC");
    auto* c = bareArea.AddComponent<ParkourArea>();
    // The authored group and the path are set before this frame, because the lookup that uses them
    // has happened by its end.
    engine.RunFrame();
    EXPECT_EQ(a->FirstPointGroup.Get(), authored);
    EXPECT_EQ(b->FirstPointGroup.Get(), found);
    EXPECT_EQ(c->FirstPointGroup.Get(), nullptr);
}

}  // namespace
}  // namespace parkour
