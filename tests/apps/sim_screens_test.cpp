// The run's screens met in scripted runs: the checkpoint banner never holds the joystick up,
// no two screens of the run stack, the red light's warning gives a runner time to stop, the
// bots wait for the loading screen, and the speed offer comes in World 01's second room.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "case_folder.h"
#include "sim_harness.h"

namespace parkour::app {
namespace {
using namespace sim_test;

using parkour::test::CaseFile;

bool Shows(const nlohmann::json& line, const std::string& screen) {
    for (const auto& name : line["screens"])
        if (name == screen) return true;
    return false;
}

int Count(const nlohmann::json& line, const std::string& screen) {
    int count = 0;
    for (const auto& name : line["screens"]) count += name == screen ? 1 : 0;
    return count;
}

const nlohmann::json& At(const std::vector<nlohmann::json>& trace, double t) {
    for (const nlohmann::json& line : trace)
        if (line["t"].get<double>() >= t - 1e-6) return line;
    return trace.back();
}

float Z(const nlohmann::json& line) {
    return line["player"].is_array() ? line["player"][2].get<float>() : 0.f;
}

// W held from the start of play, jumping the first pit and the hurdle: the player enters
// World 01's first checkpoint (z = 36) at about 14.5 s; its banner opens a second later.
constexpr const char* kToTheFirstCheckpoint = "8.5 key-down W\n12.0 key Space\n12.92 key Space\n";

// A finger on the left half, under the banner's left end (screen pixels from the bottom-left
// of the 1920×1080 screen), pushed up: the joystick takes it and the player runs forward.
TEST(SimScreens, TheJoystickRunsThePlayerWhileTheCheckpointBannerShows) {
    const std::string script = CaseFile(
        "input.txt", std::string(kToTheFirstCheckpoint) +
                         "15.0 key-up W\n15.8 touch-down 1 650 650\n15.9 touch-move 1 650 800\n"
                         "17.0 touch-up 1 650 800\n");
    const auto trace = Trace(RunSim({"--seconds", "17.5", "--trace", "6", "--input", script}));
    ASSERT_FALSE(trace.empty());
    const nlohmann::json& before = At(trace, 15.8);
    EXPECT_TRUE(Shows(before, "CheckPointGUIPZ")) << before.dump();
    EXPECT_LT(Z(At(trace, 15.8)) - Z(At(trace, 15.5)), 0.2f) << "standing when the finger lands";
    const nlohmann::json& running = At(trace, 16.9);
    EXPECT_GT(Z(running) - Z(before), 3.f) << running.dump();
    EXPECT_TRUE(Shows(running, "CheckPointGUIPZ")) << "the banner stays while the finger runs";
}

// The run that used to pile screens up: the banner left open, the settings opened on the
// way, then the death in the deadly pit. Each screen of the run closes the one before it,
// and the revive offer stands alone.
TEST(SimScreens, NoTwoScreensOfTheRunStackAndTheReviveOfferStandsAlone) {
    const std::string script = CaseFile(
        "input.txt", std::string(kToTheFirstCheckpoint) + "18.7 key Escape\n20 key-up W\n");
    const std::string out = RunSim({"--seconds", "22", "--trace", "6", "--input", script});
    const auto trace = Trace(out);
    bool banner = false, settings = false, offer = false;
    for (const nlohmann::json& line : trace) {
        EXPECT_LE(Count(line, "CheckPointGUIPZ") + Count(line, "ReviveGUIPZ"), 1) << line.dump();
        banner |= Shows(line, "CheckPointGUIPZ");
        settings |= Shows(line, "SettingGUIPZ");
        if (!Shows(line, "ReviveGUIPZ")) continue;
        offer = true;
        EXPECT_EQ(line["screens"].back(), "ReviveGUIPZ") << line.dump();
        EXPECT_FALSE(Shows(line, "SettingGUIPZ")) << line.dump();
    }
    EXPECT_TRUE(banner && settings && offer) << out;
    // Three seconds of running on closed the banner before the death.
    EXPECT_FALSE(Shows(At(trace, 18.9), "CheckPointGUIPZ")) << At(trace, 18.9).dump();
}

// World 02's field (z = 27 to 34.5): the doll watches from 11 s to 14 s, from 17 s to 20 s and
// so on, and warns in the second before each watch. A runner in the field who stops when the
// warning shows stands through the watch; one who runs on into it is shot.
TEST(SimScreens, ARunnerWhoStopsOnTheRedLightWarningSurvivesTheWatch) {
    const std::string settings = CaseFile("settings.json", R"({"map": "2"})");
    // Into the field in the safe phase, then across it, right and left.
    const std::string approach =
        "8.5 key-down W\n11.65 key Space\n12.35 key-up W\n"
        "14.1 key-down W\n14.6 key-up W\n14.7 key-down D\n"
        "15.3 key-up D\n15.3 key-down A\n16.3 key-up A\n";
    struct Case {
        const char* after;
        bool survives;
    };
    for (const Case c : {Case{"", true}, Case{"16.3 key-down D\n17.4 key-up D\n", false}}) {
        SCOPED_TRACE(c.after);
        const std::string script = CaseFile("input.txt", approach + c.after);
        const auto trace = Trace(RunSim(
            {"--seconds", "19.5", "--trace", "6", "--settings", settings, "--input", script}));
        ASSERT_FALSE(trace.empty());
        const nlohmann::json& warned = At(trace, 16.3);
        EXPECT_TRUE(Shows(warned, "Get Ready Screen")) << warned.dump();
        EXPECT_FALSE(Shows(warned, "Red Light Screen"));
        EXPECT_FALSE(Shows(At(trace, 15.8), "Get Ready Screen")) << "only the last second";
        EXPECT_GT(Z(warned), 27.f) << "in the field";
        EXPECT_TRUE(At(trace, 16.95)["alive"].get<bool>()) << "the warning itself never kills";
        EXPECT_EQ(At(trace, 17.2)["alive"].get<bool>(), c.survives) << At(trace, 17.2).dump();
        EXPECT_EQ(trace.back()["alive"].get<bool>(), c.survives) << trace.back().dump();
        if (!c.survives) continue;
        const nlohmann::json& watched = At(trace, 17.5);
        EXPECT_TRUE(Shows(watched, "Red Light Screen")) << watched.dump();
        EXPECT_FALSE(Shows(watched, "Get Ready Screen"));
    }
}

// The bots wait for the loading screen: the first one joins once it has gone, where the
// player sees it, and the race then fills up as before.
TEST(SimScreens, TheFirstBotJoinsAfterTheLoadingScreenGoes) {
    const auto trace = Trace(RunSim({"--seconds", "16", "--trace", "3"}));
    double loadingGone = -1, firstBot = -1;
    bool loadingSeen = false;
    for (const nlohmann::json& line : trace) {
        const double t = line["t"].get<double>();
        const bool loading = Shows(line, "LoadingGUI");
        loadingSeen |= loading;
        if (loadingSeen && !loading && loadingGone < 0) loadingGone = t;
        if (firstBot < 0 && line["bots"].is_array() && !line["bots"].empty()) {
            firstBot = t;
            EXPECT_FALSE(loading) << line.dump();
        }
    }
    ASSERT_GT(loadingGone, 0);
    ASSERT_GT(firstBot, 0);
    EXPECT_GE(firstBot, loadingGone);
    EXPECT_LT(firstBot - loadingGone, 0.2) << "at once: the first attempt is due";
    EXPECT_GE(At(trace, 15.9)["bots"].size(), 2u);
}

// The speed offer: after 20 s of running in World 01's second room (past the first checkpoint
// at z = 36, short of the second at 76), here back and forth across the room.
TEST(SimScreens, TheSpeedOfferComesInWorldOnesSecondRoom) {
    std::string script = std::string(kToTheFirstCheckpoint) + "15.0 key-up W\n15.0 key-down D\n";
    double t = 15.8;
    for (bool left = true; t < 38.0; left = !left, t += 1.6) {
        script += std::to_string(t) + " key-up " + (left ? "D" : "A") + "\n";
        script += std::to_string(t) + " key-down " + (left ? "A" : "D") + "\n";
    }
    const auto trace = Trace(
        RunSim({"--seconds", "38", "--trace", "6", "--input", CaseFile("input.txt", script)}));
    const nlohmann::json* offered = nullptr;
    for (const nlohmann::json& line : trace) {
        const auto& boosters = line["boosters"];
        if (boosters.is_array() && !boosters.empty() && boosters[0] == "booster_speed") {
            offered = &line;
            break;
        }
    }
    ASSERT_NE(offered, nullptr) << trace.back().dump();
    EXPECT_GT(Z(*offered), 36.f) << offered->dump();
    EXPECT_LT(Z(*offered), 64.f) << "short of the room's deadly pit";
    EXPECT_NEAR((*offered)["t"].get<double>(), 35.0, 1.0) << "20 s of running after 14.5 s";
}

}  // namespace
}  // namespace parkour::app
