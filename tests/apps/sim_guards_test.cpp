// The guards and the boss as a player meets them in the simulator: a walk into a guard's
// watch in World 01, and the boss fight in World 02's arena, twice.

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

// The game time of the first log line containing `text`, or -1.
double LoggedAt(const std::string& output, const std::string& text) {
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.size() > 1 && line[0] == '[' && line.find(text) != std::string::npos)
            return std::stod(line.substr(1));
    }
    return -1;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// World 01, run to the third room, then left into the first guard's watch and stand there.
TEST(SimGuards, AWalkIntoAGuardsWatchIsCaughtAndOfferedARevive) {
    const std::string settings = TempFile("guards-catch.json", R"({"map": "1"})");
    const std::string script = TempFile("guards-catch.input",
                                        "8.5 key-down W\n12.0 key Space\n12.92 key Space\n"
                                        "18.68 key Space\n21.7 key-down A\n22.3 key-up A\n"
                                        "22.3 key-up W\n");
    const std::string output =
        RunSim({"--seconds", "25", "--trace", "15", "--settings", settings, "--input", script});
    const double caught = LoggedAt(output, "Guard 01 caught the player");
    ASSERT_GT(caught, 22.0) << output;
    double revive = -1;
    for (const nlohmann::json& line : Trace(output)) {
        const double t = line["t"].get<double>();
        if (t < caught) {
            EXPECT_TRUE(line["scene"] != "World 01" || line["alive"].get<bool>()) << t;
        } else {
            EXPECT_FALSE(line["alive"].get<bool>()) << t;
        }
        for (const auto& screen : line["screens"])
            if (screen == "ReviveGUIPZ" && revive < 0) revive = t;
    }
    EXPECT_GT(revive, caught) << "the revive offer opens after the death";
    EXPECT_LT(revive, caught + 1.5);
    EXPECT_EQ(output.find("error:"), std::string::npos) << output;
}

// World 02: past the red-light field (waiting at its edge while the doll watches), through the
// arena door, three attack items in turn while the warden comes on.
TEST(SimGuards, TheBossFightIsStoredOpensTheDoorAndTheBossStaysGoneAfterwards) {
    const std::string settings = TempFile("guards-boss.json", R"({"map": "2"})");
    const std::string script = TempFile(
        "guards-boss.input",
        "8.5 key-down W\n11.65 key Space\n12.35 key-up W\n14.2 key-down W\n14.7 key Space\n"
        "20.75 key Space\n21.975 key-up W\n21.975 key-down A\n22.808 key-up A\n"
        "22.808 key-down W\n23.89 key-up W\n23.89 key-down S\n23.89 key-down D\n"
        "24.55 key-up S\n24.55 key-up D\n");
    const std::vector<std::string> run = {"--seconds",  "28",     "--trace", "30",
                                          "--settings", settings, "--input", script};
    const std::string first = RunSim(run);
    const double start = LoggedAt(first, "The Warden: the fight starts");
    const std::vector<double> hits = {LoggedAt(first, "hit, 2 of 3"),
                                      LoggedAt(first, "hit, 1 of 3"),
                                      LoggedAt(first, "hit, 0 of 3")};
    const double defeated = LoggedAt(first, "The Warden is defeated");
    const double opened = LoggedAt(first, "Arena Door opens");
    ASSERT_GT(start, 20.0) << first;
    EXPECT_LT(start, hits[0]);
    EXPECT_LT(hits[0], hits[1]);
    EXPECT_LT(hits[1], hits[2]);
    EXPECT_DOUBLE_EQ(defeated, hits[2]);
    EXPECT_NEAR(opened - defeated, 2.0, 0.02) << "the door opens two seconds after the defeat";
    for (const nlohmann::json& line : Trace(first)) {
        if (line["scene"] == "World 02") {
            EXPECT_TRUE(line["alive"].get<bool>()) << line.dump();
        }
    }
    const nlohmann::json stored = nlohmann::json::parse(ReadFile(settings));
    EXPECT_EQ(stored.value("BOSS_WARDEN_DEFEATED", 0), 1) << stored.dump();

    const std::string second = RunSim(run);
    EXPECT_NE(second.find("scene loaded: World 02"), std::string::npos);
    EXPECT_EQ(second.find("The Warden"), std::string::npos) << "no boss, no fight:\n" << second;
    EXPECT_EQ(first.find("error:"), std::string::npos) << first;
    EXPECT_EQ(second.find("error:"), std::string::npos) << second;
}

}  // namespace
}  // namespace parkour::app
