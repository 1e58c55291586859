// The level mechanics met on the worlds' courses, played in the simulator with scripted
// input: the red-light field, a trap with the revive after it, and the key gate whose opening
// is kept across runs. Times come from running the scripts; the runs repeat exactly.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "sim_harness.h"

namespace parkour::app {
namespace {
using namespace sim_test;

// The trace lines of a run once the player is in the world.
std::vector<nlohmann::json> PlayerTrace(const std::string& output) {
    std::vector<nlohmann::json> lines = Trace(output);
    std::erase_if(lines, [](const nlohmann::json& line) { return !line["player"].is_array(); });
    return lines;
}

const nlohmann::json& At(const std::vector<nlohmann::json>& trace, double t) {
    for (const nlohmann::json& line : trace)
        if (line["t"].get<double>() >= t - 1e-6) return line;
    return trace.back();
}

float Z(const nlohmann::json& line) {
    return line["player"][2].get<float>();
}
bool Alive(const nlohmann::json& line) {
    return line["alive"].get<bool>();
}
// The red-light bar is on the screen while the doll watches a player on its field or near it.
bool DollWatches(const nlohmann::json& line) {
    for (const auto& screen : line["screens"])
        if (screen == "Red Light Screen") return true;
    return false;
}

std::string WorldTwoSettings() {
    return TempFile("mechanics-world-2.json", R"({"map": "2"})");
}

// World 02's field runs from z = 27 to 34.5, just after the first pit. The doll looks away
// for 3 s and watches for 3 s, from about 8 s on: the runner steps into the field in a safe
// phase and stands there through a whole watch, then moves in the next one.
TEST(SimMechanics, InTheRedLightFieldStandingStillSurvivesTheWatchAndMovingIsShot) {
    const std::string script = TempFile("mechanics-red-light.input",
                                        "8.5 key-down W\n11.65 key Space\n12.35 key-up W\n"
                                        "14.1 key-down W\n14.6 key-up W\n24.0 key-down S\n");
    const std::string out = RunSim(
        {"--seconds", "26", "--trace", "6", "--settings", WorldTwoSettings(), "--input", script});
    const auto trace = PlayerTrace(out);
    ASSERT_FALSE(trace.empty()) << out;

    int watchedWhileStanding = 0;
    for (const nlohmann::json& line : trace) {
        const double t = line["t"].get<double>();
        if (t < 14.8 || t > 23.9) continue;
        EXPECT_TRUE(Alive(line)) << line.dump();
        EXPECT_GT(Z(line), 27.f) << "in the field";
        EXPECT_LT(Z(line), 34.5f);
        watchedWhileStanding += DollWatches(line) ? 1 : 0;
    }
    EXPECT_GE(watchedWhileStanding, 25) << "a whole watch, 3 s, passed over the standing player";

    const nlohmann::json& moving = At(trace, 23.9);
    ASSERT_TRUE(DollWatches(moving)) << "the step back falls in a watch: " << moving.dump();
    const nlohmann::json& shot = At(trace, 24.3);
    EXPECT_FALSE(Alive(shot)) << shot.dump();
    EXPECT_GT(Z(shot), 26.f) << "shot where it moved, in the field";
    EXPECT_EQ(out.find("error:"), std::string::npos) << out;
}

// A runner outside the field is free to move while the doll watches.
TEST(SimMechanics, MovingBeforeTheRedLightFieldIsSafe) {
    const std::string script = TempFile("mechanics-before-field.input",
                                        "8.5 key-down W\n11.65 key Space\n12.35 key-up W\n"
                                        "12.8 key-down A\n13.3 key-up A\n13.4 key-down D\n"
                                        "13.7 key-up D\n");
    const auto trace = PlayerTrace(RunSim({"--seconds", "14.5", "--trace", "6", "--settings",
                                           WorldTwoSettings(), "--input", script}));
    ASSERT_FALSE(trace.empty());
    const nlohmann::json& during = At(trace, 13.0);
    EXPECT_TRUE(DollWatches(during)) << during.dump();
    EXPECT_LT(during["player"][0].get<float>(), -0.5f) << "moving along the field's edge";
    EXPECT_TRUE(Alive(trace.back())) << trace.back().dump();
    EXPECT_LT(Z(trace.back()), 26.f);
}

// World 02's first spikes lie left of the running line at z = 9. Running half left
// meets them; the revive puts the player back at the start, able to run again.
TEST(SimMechanics, TheSpikesKillAndTheReviveLetsThePlayerRunOn) {
    const std::string script = TempFile("mechanics-spikes.input",
                                        "8.5 key-down W\n8.5 key-down A\n11 key-up W\n11 key-up A\n"
                                        "12.5 click ReviveButton\n13.5 key-down W\n");
    const std::string out = RunSim(
        {"--seconds", "15.5", "--trace", "6", "--settings", WorldTwoSettings(), "--input", script});
    const auto trace = PlayerTrace(out);
    ASSERT_FALSE(trace.empty()) << out;

    const nlohmann::json& struck = At(trace, 10.4);
    EXPECT_FALSE(Alive(struck)) << struck.dump();
    EXPECT_LT(struck["player"][0].get<float>(), -1.8f) << "on the spikes, left of the line";
    EXPECT_NEAR(Z(struck), 8.5f, 1.f);
    EXPECT_NE(
        out.find(R"(click "ReviveButton" at (960, 330): hit "Label" on "ReviveGUIPZ", clicked)"),
        std::string::npos)
        << out;

    const nlohmann::json& revived = At(trace, 12.6);
    EXPECT_TRUE(Alive(revived)) << revived.dump();
    EXPECT_LT(Z(revived), 1.f) << "back at the start";
    EXPECT_GT(Z(trace.back()), 10.f) << "running on, past the spikes beside the line";
    EXPECT_TRUE(Alive(trace.back()));
}

// The gate of World 01 (z = 46.5) spans the course; its key lies on the line at z = 40.5.
// A runner who passes the key by is stopped at the gate; one who carries it opens the gate,
// and in the next run, from the same stored settings, the gate stands open and the key, used
// up, lies there no more: the same straight run goes through without picking anything up.
TEST(SimMechanics, TheKeyOpensTheGateAndTheGateStaysOpenInTheNextRun) {
    const std::string run = "8.5 key-down W\n12.0 key Space\n12.92 key Space\n";
    const auto lastZ = [](const std::string& settings, const std::string& script) {
        const auto trace = PlayerTrace(RunSim(
            {"--seconds", "17.5", "--trace", "30", "--settings", settings, "--input", script}));
        return trace.empty() ? 0.f : Z(trace.back());
    };
    const auto stored = [](const std::string& settings) {
        std::ifstream in(settings);
        return nlohmann::json::parse(in, nullptr, false);
    };

    const std::string keyless = TempFile("mechanics-keyless.json", "{}");
    // Right of the line: the bots' ladder tower stands on the left there.
    const std::string passKeyBy = run + "13.6 key-down D\n14.1 key-up D\n";
    EXPECT_NEAR(lastZ(keyless, TempFile("mechanics-pass-by.input", passKeyBy)), 46.f, 0.3f)
        << "held at the closed gate";
    EXPECT_FALSE(stored(keyless).contains("world_01_gate_INTERACTED"));

    const std::string settings = TempFile("mechanics-gate.json", "{}");
    const std::string straight = TempFile("mechanics-straight.input", run);
    EXPECT_GT(lastZ(settings, straight), 50.f) << "through the gate";
    EXPECT_EQ(stored(settings).value("world_01_gate_INTERACTED", 0), 1) << stored(settings).dump();
    EXPECT_EQ(stored(settings).value("item_gate_key_QTY", -1), 0) << "the key was used up";

    EXPECT_GT(lastZ(settings, straight), 50.f) << "open from the start of the next run";
    EXPECT_EQ(stored(settings).value("item_gate_key_QTY", -1), 0) << "no key to pick up again";
}

}  // namespace
}  // namespace parkour::app
