/*
 * Builds the race figures by comparing the racers' state from one frame to the next. Sample picks
 * the record of the current world, notes where bots are crossing links, then lets SampleBot update
 * each bot's record. Those records hold what the previous call saw, so crossings and falls are
 * counted as changes. Area times add up the frame's delta, so Sample has to run once per frame; a
 * second call would count the same time twice.
 */
#include "race_stats.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "flow/gameplay_manager.h"
#include "racing/bot_manager.h"
#include "racing/jumper_bot.h"

namespace parkour::app {
namespace {

double Rounded(double seconds) {
    return std::round(seconds * 1000.0) / 1000.0;
}

// Either the bot itself or its controller may report the crossing; a bot that is not a JumperBotPZ
// is judged by its controller alone.
bool CrossingLink(const ParkourBot& bot) {
    const auto* jumper = dynamic_cast<const JumperBotPZ*>(&bot);
    const AgentController* controller = bot.controller.Get();
    return (jumper && jumper->IsDoingOffMeshLink()) ||
           (controller && controller->isDoingOffMeshLink());
}

}  // namespace

// The reference points into worlds_, so it holds only until a later call adds a world.
RaceStats::World& RaceStats::CurrentWorld(engine::Engine& engine, ParkourBotManager& manager) {
    // A new manager is a new world's race (or the same world run again).
    if (manager_.Get() != &manager || worlds_.empty()) {
        manager_ = &manager;
        const engine::Scene* scene = engine.Scenes().ActiveScene();
        worlds_.push_back({scene ? scene->Name() : std::string(), {}, {}, false});
    }
    return worlds_.back();
}

void RaceStats::Sample(engine::Engine& engine) {
    ParkourBotManager* manager = ParkourBotManager::Ins();
    if (!manager) return;
    World& world = CurrentWorld(engine, *manager);
    const double now = engine.GetTime().time;
    const double dt = engine.GetTime().deltaTime;
    // Gathered before any bot is sampled, so a waiting bot sees a crossing racer wherever the two
    // stand in the list.
    std::vector<glm::vec3> crossing;
    for (const auto& ref : manager->CreatedBots())
        if (const ParkourBot* racer = ref.Get(); racer && CrossingLink(*racer))
            crossing.push_back(racer->GetTransform().Position());
    for (const auto& ref : manager->CreatedBots()) {
        const ParkourBot* racer = ref.Get();
        if (!racer) continue;
        // The display name is the key of a bot's record, so it has to be unique within a world.
        auto found = std::find_if(world.bots.begin(), world.bots.end(),
                                  [&](const Bot& b) { return b.name == racer->DisplayName; });
        if (found == world.bots.end()) {
            Bot bot;
            bot.name = racer->DisplayName;
            bot.joined = now;
            bot.anchor = racer->GetTransform().Position();
            bot.anchorTime = now;
            world.bots.push_back(bot);
            found = world.bots.end() - 1;
        }
        SampleBot(*found, *racer, now, dt, world, crossing);
    }
    const auto playerFinish = manager->PlayerFinishTime();
    // The flag keeps the player from being entered in the order again on later frames.
    if (playerFinish && !world.playerFinished) {
        world.playerFinished = true;
        const auto* gameplay = GameplayManagerPZ::Ins();
        world.order.push_back({"You", *playerFinish, gameplay ? gameplay->playTime : 0.0});
    }
}

void RaceStats::SampleBot(Bot& bot, const ParkourBot& racer, double now, double dt, World& world,
                          const std::vector<glm::vec3>& crossing) {
    if (bot.finished || bot.left) return;
    // Tested before the connection, so a racer that has both finished and disconnected by this
    // frame counts as finished, not as left.
    if (racer.HasFinished()) {
        bot.finished = true;
        bot.finishTime = racer.FinishTime();
        world.order.push_back({bot.name, bot.finishTime, bot.finishTime - bot.joined});
        return;
    }
    if (!racer.IsConnected()) {
        bot.left = true;
        return;
    }
    Area& area = bot.areas[racer.RouteAreaIndex()];
    area.seconds += dt;
    const bool onLink = CrossingLink(racer);
    // Counts the step onto a link, not the frames spent on it: off, on, on, off adds one.
    if (onLink && !bot.onLink) ++area.links;
    bot.onLink = onLink;
    // Adding the difference catches several deaths between samples: a count going from 1 to 3
    // gives two falls, charged to the area the bot is in now.
    if (racer.DieCount() > bot.deaths) {
        area.falls += racer.DieCount() - bot.deaths;
        bot.deaths = racer.DieCount();
    }
    // Progress is measured from the anchor, not from the last frame. A bot creeping 0.01 m a frame
    // in one direction passes 0.5 m after about 51 frames and restarts its clock, while one
    // jittering on the spot does not.
    const glm::vec3 position = racer.GetTransform().Position();
    // A bot that is down (falling, reviving) is not stalling: its clock starts again.
    if (!racer.IsAlive() || glm::distance(position, bot.anchor) > kProgressMetres) {
        bot.anchor = position;
        bot.anchorTime = now;
        bot.stuckCounted = false;
        bot.queued = false;
        return;
    }
    // A crossing bot is itself in the list, at distance zero, so it must not be compared. Once
    // set, the flag stays until the bot makes progress, even if the racer on the link has moved
    // on.
    if (!onLink)
        for (const glm::vec3& other : crossing)
            bot.queued |= glm::distance(other, position) <= kQueueMetres;
    // One stall counts once: with the anchor set at 10.0 s it is booked at 13.0 s, and standing
    // until 20.0 s adds nothing more. It goes to waits if a crossing racer was near at some point
    // of the stall, otherwise to stuck.
    if (!bot.stuckCounted && now - bot.anchorTime >= kStuckSeconds) {
        ++(bot.queued ? area.waits : area.stuck);
        bot.stuckCounted = true;
    }
}

nlohmann::json RaceStats::WorldJson(const World& world) {
    nlohmann::json bots = nlohmann::json::array();
    for (const Bot& bot : world.bots) {
        nlohmann::json areas = nlohmann::json::array();
        int links = 0, falls = 0, stuck = 0, waits = 0;
        for (const auto& [index, area] : bot.areas) {
            areas.push_back({{"area", index},
                             {"time_s", Rounded(area.seconds)},
                             {"links", area.links},
                             {"falls", area.falls},
                             {"stuck", area.stuck},
                             {"waits", area.waits}});
            links += area.links;
            waits += area.waits;
            falls += area.falls;
            stuck += area.stuck;
        }
        nlohmann::json line = {{"name", bot.name},
                               {"joined_t", Rounded(bot.joined)},
                               {"finished", bot.finished},
                               {"left", bot.left},
                               {"links", links},
                               {"falls", falls},
                               {"stuck", stuck},
                               {"waits", waits},
                               {"areas", areas}};
        if (bot.finished) {
            line["finish_t"] = Rounded(bot.finishTime);
            line["race_s"] = Rounded(bot.finishTime - bot.joined);
        }
        bots.push_back(line);
    }
    // Finishers were appended as they were noticed, and within one frame the bots come before the
    // player, so the true order needs a sort by time. It works on a copy, as the record is const.
    std::vector<Finisher> finishers = world.order;
    std::stable_sort(finishers.begin(), finishers.end(),
                     [](const Finisher& a, const Finisher& b) { return a.time < b.time; });
    nlohmann::json order = nlohmann::json::array();
    for (const Finisher& finisher : finishers)
        order.push_back({{"name", finisher.name},
                         {"finish_t", Rounded(finisher.time)},
                         {"race_s", Rounded(finisher.raceSeconds)}});
    return {{"world", world.name}, {"bots", bots}, {"order", order}};
}

nlohmann::json RaceStats::ToJson() const {
    nlohmann::json worlds = nlohmann::json::array();
    for (const World& world : worlds_) worlds.push_back(WorldJson(world));
    return {{"race_stats", {{"worlds", worlds}}}};
}

}  // namespace parkour::app
