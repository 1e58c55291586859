#pragma once
// A flat course 60 m long with a route of point groups, and bots made in code.

#include <string>
#include <vector>

#include "../bots/nav_fixture.h"
#include "bots/agent_controller.h"
#include "bots/parkour_area.h"
#include "engine/game_object.h"
#include "engine/tween.h"
#include "racing/jumper_bot.h"
#include "racing/parkour_area_manager.h"

namespace parkour::racing_test {

class RacingFixture : public bots_test::NavFixture {
protected:
    RacingFixture() {
        engine.AddSubsystem<engine::tween::TweenManager>(engine);
        AddFloor("Floor", {0, 0, 30}, {20, 60});
        areaObject = &engine.CreateObject("Area");
        area = areaObject->AddComponent<ParkourArea>();
    }

    /// A group under the area at `z` with a point at each x.
    AreaPointGroup* Group(const std::string& name, float z, std::vector<float> xs = {0.f}) {
        engine::GameObject& object = engine.CreateObject(name, &areaObject->GetTransform());
        object.GetTransform().SetPosition({0, 0, z});
        auto* group = object.AddComponent<AreaPointGroup>();
        for (std::size_t i = 0; i < xs.size(); ++i) {
            engine::GameObject& point =
                engine.CreateObject(name + " point " + std::to_string(i), &object.GetTransform());
            point.GetTransform().SetPosition({xs[i], 0, z});
            group->Points.emplace_back(&point.GetTransform());
        }
        return group;
    }
    static void Link(AreaPointGroup* from, AreaPointGroup* to) {
        from->NextGroups.emplace_back(to);
    }

    JumperBotPZ* MakeBot(const std::string& name = "Bot") {
        engine::GameObject& object = engine.CreateObject(name);
        auto* agent = object.AddComponent<engine::NavAgent>();
        agent->SetRadius(0.35f);
        agent->SetStoppingDistance(0.3f);
        auto* controller = object.AddComponent<AgentController>();
        controller->baseAcceleration = 20.f;
        controller->baseAngularSpeed = 720.f;
        controller->Awake();  // takes up the values, as a bot made from a template does
        auto* bot = object.AddComponent<JumperBotPZ>();
        bot->reachTargetRange = 1.f;
        bot->maxDie = 3;
        bot->suicideDepth = 4.f;
        return bot;
    }

    engine::GameObject* areaObject = nullptr;
    ParkourArea* area = nullptr;
};

}  // namespace parkour::racing_test
