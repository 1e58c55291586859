// Ten minutes of World 01 with the racing bots: they join one by one up to the maximum, run
// the route to its end over the pits, hurdles, the ladder tower and the ledge, never stand
// still for long on the way and never drop below the course. The key gate halfway is shut
// until the player opens it: the bots wait at it till then.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "case_folder.h"
#include "game_app.h"
#include "process_statics.h"

namespace parkour::app {
namespace {

struct BotSample {
    double t = 0;
    glm::vec3 position{0.f};
    bool link = false;
    bool finished = false;
    bool alive = false;
};

// Each bot's samples by name, and the number of bots at each trace line.
struct BotsRun {
    std::map<std::string, std::vector<BotSample>> bots;
    std::vector<std::size_t> counts;
};

// The z of World 01's key gate (its panel is 0.4 m thick).
constexpr float kGateZ = 46.5f;

// Stored settings in which the player opened the key gate in an earlier run.
std::string SettingsWithTheGateOpened() {
    return parkour::test::CaseFile("settings.json",
                                   R"({"map": "1", "world_01_gate_INTERACTED": 1})");
}

BotsRun RunWorld01(double seconds, int traceEvery, const std::string& settings = "") {
    ResetProcessStatics();
    std::string error;
    std::vector<std::string> args = {"--seconds", std::to_string(seconds), "--trace",
                                     std::to_string(traceEvery)};
    if (!settings.empty()) args.insert(args.end(), {"--settings", settings});
    auto options = ParseOptions(args, error);
    EXPECT_TRUE(options) << error;
    std::ostringstream out;
    if (options) RunHeadless(*options, out);
    BotsRun run;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] != '{') continue;
        const auto trace = nlohmann::json::parse(line);
        if (trace.value("scene", "") != "World 01") continue;
        run.counts.push_back(trace["bots"].size());
        for (const auto& bot : trace["bots"]) {
            const auto& p = bot["position"];
            run.bots[bot["name"]].push_back(
                {trace["t"], {p[0], p[1], p[2]}, bot["link"], bot["finished"], bot["alive"]});
        }
    }
    return run;
}

TEST(SimBots, TenMinutesOfWorld01BotsJoinOneByOneAndRunTheRouteToItsEnd) {
    constexpr double kSeconds = 608;
    // A line every quarter of a second; the gate was opened in an earlier run.
    const BotsRun run = RunWorld01(kSeconds, 15, SettingsWithTheGateOpened());
    ASSERT_GT(run.counts.size(), 2000u);

    // One at a time, up to World 01's eight, never more.
    for (std::size_t i = 1; i < run.counts.size(); ++i)
        EXPECT_LE(run.counts[i], run.counts[i - 1] + 1) << "at line " << i;
    EXPECT_EQ(run.counts.back(), 8u);
    EXPECT_EQ(run.bots.size(), 8u) << "each bot has a name of its own";

    bool climbedTower = false, climbedLedge = false;
    for (const auto& [name, samples] : run.bots) {
        bool crossed = false;
        const BotSample* anchor = &samples.front();
        for (const BotSample& s : samples) {
            EXPECT_GT(s.position.y, -0.3f) << name << " fell below the course at t " << s.t;
            EXPECT_TRUE(s.alive) << name;
            crossed |= s.link;
            climbedTower |= s.position.y > 2.8f;
            climbedLedge |= s.position.y > 1.4f && s.position.y < 1.6f && s.position.z > 83.f;
            if (glm::distance(s.position, anchor->position) > 0.5f) anchor = &s;
            if (!s.finished && s.t - anchor->t > 5.0) {
                ADD_FAILURE() << name << " stood still for 5 s near " << s.position.x << ", "
                              << s.position.y << ", " << s.position.z << " at t " << s.t;
                break;  // one report is enough
            }
        }
        EXPECT_TRUE(crossed) << name << " never crossed a link";
        EXPECT_TRUE(samples.back().finished) << name << " did not finish the route";
        EXPECT_GT(samples.back().position.z, 110.f) << name;
    }
    EXPECT_TRUE(climbedTower) << "no bot went up the ladder tower";
    EXPECT_TRUE(climbedLedge) << "no bot climbed the ledge";
}

// Nobody opens the gate: the bots come up to it, stand before it and never pass it.
TEST(SimBots, ABotWaitsAtTheShutKeyGate) {
    const BotsRun run = RunWorld01(120, 30);
    ASSERT_FALSE(run.bots.empty());
    std::size_t waiting = 0;
    for (const auto& [name, samples] : run.bots) {
        for (const BotSample& s : samples) {
            EXPECT_LT(s.position.z, kGateZ - 0.2f) << name << " passed the shut gate at t " << s.t;
            EXPECT_TRUE(s.alive) << name;
        }
        const BotSample& last = samples.back();
        EXPECT_FALSE(last.finished) << name;
        // Those that had time to come up to it stand close before it, still.
        if (last.t - samples.front().t < 60.0) continue;
        ++waiting;
        EXPECT_GT(last.position.z, kGateZ - 4.f) << name << " stopped short of the gate";
        const BotSample& before = samples[samples.size() - 9];  // two seconds earlier
        EXPECT_LT(glm::distance(before.position, last.position), 0.3f) << name << " still moves";
    }
    EXPECT_GE(waiting, 1u) << "no bot had time to reach the gate";
}

}  // namespace
}  // namespace parkour::app
