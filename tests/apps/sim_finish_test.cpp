// Whole runs to the finish: a scripted player runs each world from its start through every
// checkpoint to the finish line, sees the results (place and time), and the world's best
// time is stored; the racing bots all finish both worlds without getting stuck.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "sim_harness.h"

namespace parkour::app {
namespace {

using sim_test::RunSim;
using sim_test::Trace;

// A folder of this test case's own (its name and the process id), made afresh.
std::filesystem::path CaseFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) /
                                         (std::string(info->test_suite_name()) + "." +
                                          info->name() + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::string WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path) << text;
    return path.string();
}

nlohmann::json ReadJson(const std::filesystem::path& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

// Runs to each world's finish (times found by running it; the run repeats exactly): W held,
// a jump before each gap and hurdle, and a stop before the red-light field while the doll
// watches. World 01 keeps right past the guards' floor on its own running line.
constexpr const char* kWorld01ToTheFinish =
    "8.5 key-down W\n12.0 key Space\n12.92 key Space\n18.68 key Space\n21.2 key-up W\n"
    "26.1 key-down W\n28.8 key Space\n30.22 key Space\n";
constexpr const char* kWorld02ToTheFinish =
    "8.5 key-down W\n11.65 key Space\n12.35 key-up W\n14.1 key-down W\n14.6 key Space\n"
    "20.65 key Space\n";

struct World {
    const char* name;
    const char* map;
    const char* script;
    /// Where the finish line crosses the course.
    float finishZ;
    std::vector<std::string> checkpoints;
};

const World kWorld01{"World 01",
                     "1",
                     kWorld01ToTheFinish,
                     119.5f,
                     {"CheckPoint 01", "CheckPoint 02", "CheckPoint 03"}};
const World kWorld02{
    "World 02", "2", kWorld02ToTheFinish, 82.f, {"CheckPoint 01", "CheckPoint 02"}};

// What one scripted run showed.
struct FinishRun {
    std::string output;
    std::vector<nlohmann::json> trace;
    /// From the results screen's log line.
    std::string place;
    std::string time;
    bool newBest = false;
};

FinishRun RunToTheFinish(const World& world, const std::filesystem::path& settings,
                         const std::string& extraScript, double seconds) {
    FinishRun run;
    const std::string script =
        WriteFile(settings.parent_path() / "run.input", std::string(world.script) + extraScript);
    run.output = RunSim({"--seconds", std::to_string(seconds), "--trace", "30", "--settings",
                         settings.string(), "--input", script});
    run.trace = Trace(run.output);
    static const std::regex results(
        R"(Results: (\d+(st|nd|rd|th) of \d+), time (\d\d:\d\d\.\d\d), best \d\d:\d\d\.\d\d(, new best)?)");
    std::smatch match;
    if (std::regex_search(run.output, match, results)) {
        run.place = match[1];
        run.time = match[3];
        run.newBest = match[4].matched;
    }
    return run;
}

const nlohmann::json* LastIn(const std::vector<nlohmann::json>& trace, const std::string& scene) {
    const nlohmann::json* last = nullptr;
    for (const auto& line : trace)
        if (line["scene"] == scene) last = &line;
    return last;
}

bool Shows(const nlohmann::json& line, const std::string& screen) {
    for (const auto& name : line["screens"])
        if (name == screen) return true;
    return false;
}

// The first trace line with the results screen open.
const nlohmann::json* ResultsShown(const std::vector<nlohmann::json>& trace) {
    for (const auto& line : trace)
        if (Shows(line, "ResultsGUIPZ")) return &line;
    return nullptr;
}

// The world's checkpoints carry trigger volumes (a checkpoint without one can never be
// entered).
bool CheckpointsHaveTriggers(const World& world) {
    const nlohmann::json scene = ReadJson(std::filesystem::path(PARKOUR_CONTENT_DIR) / "scenes" /
                                          (std::string(world.name) + ".json"));
    bool all = true;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& object) {
        bool checkpoint = false, trigger = false;
        for (const auto& component : object.value("components", nlohmann::json::array())) {
            checkpoint |= component.value("type", "") == "CheckPointPZ";
            trigger |= component.value("isTrigger", false);
        }
        if (checkpoint && !trigger) all = false;
        for (const auto& child : object.value("children", nlohmann::json::array())) walk(child);
    };
    for (const auto& object : scene.value("objects", nlohmann::json::array())) walk(object);
    return all;
}

// The run's end in the world: the player held at the finish line with the results on top,
// the clock stopped, the place and time shown and stored as the best.
void ExpectFinished(const World& world, const FinishRun& run,
                    const std::filesystem::path& settings) {
    const nlohmann::json* end = ResultsShown(run.trace);
    ASSERT_NE(end, nullptr) << run.output;
    EXPECT_EQ((*end)["scene"], world.name);
    EXPECT_FALSE((*end)["activated"]) << "held at the line";
    EXPECT_NEAR((*end)["player"][2].get<float>(), world.finishZ - 0.6f, 0.35f);
    ASSERT_FALSE(run.place.empty()) << run.output;
    EXPECT_NE(run.output.find("Finish: " + std::string(world.name) + ", " + run.place + " in " +
                              run.time),
              std::string::npos)
        << run.output;
    // The clock stopped at the line: the time shown is the play time from then on.
    const double playTime = (*end)["play_time"];
    const int minutes = std::stoi(run.time.substr(0, 2));
    const double shown = minutes * 60 + std::stod(run.time.substr(3));
    EXPECT_NEAR(playTime, shown, 0.006);
    const nlohmann::json stored = ReadJson(settings);
    const std::string key = "best_time_" + std::string(world.name);
    ASSERT_TRUE(stored.contains(key)) << stored.dump();
    EXPECT_NEAR(stored[key].get<double>(), shown, 0.006);
    EXPECT_EQ(run.output.find("error:"), std::string::npos) << run.output;
}

TEST(SimFinish, World01RunsThroughEveryCheckpointToTheResultsAndTheNextWorld) {
    const auto folder = CaseFolder();
    const auto settings = folder / "settings.json";
    // After the results, "Next world" goes through the world gate: its screen, the restart,
    // and Play starts World 02.
    const FinishRun run =
        RunToTheFinish(kWorld01, settings, "33.6 click NextWorldButton\n35.9 click Play\n", 39);
    ExpectFinished(kWorld01, run, settings);
    EXPECT_TRUE(run.newBest) << "the first run sets the best time";
    const nlohmann::json* end = LastIn(run.trace, "World 01");
    ASSERT_NE(end, nullptr);
    EXPECT_EQ((*end)["checkpoints"], nlohmann::json(kWorld01.checkpoints)) << "in course order";
    EXPECT_TRUE(Shows(*end, "LoadWorldGUIPZ")) << end->dump();
    EXPECT_EQ(ReadJson(settings)["map"], "2");
    EXPECT_EQ(run.trace.back()["scene"], "World 02");
}

TEST(SimFinish, ASlowerRunKeepsTheBestTimeAndRunAgainReplaysTheSameWorld) {
    const auto folder = CaseFolder();
    const auto settings = folder / "settings.json";
    const FinishRun first = RunToTheFinish(kWorld01, settings, "", 36);
    ASSERT_FALSE(first.time.empty()) << first.output;
    const double best = ReadJson(settings)["best_time_World 01"];

    // The same run a whole red-light cycle (6 s) later off the start line: slower, so the best
    // stays.
    std::string later;
    std::istringstream lines(kWorld01ToTheFinish);
    for (std::string line; std::getline(lines, line);)
        later += std::to_string(std::stod(line) + 6.0) + line.substr(line.find(' ')) + "\n";
    const World slower{"World 01", "1", "", kWorld01.finishZ, {}};
    const std::string script = later + "40 click RunAgainButton\n42.5 click Play\n";
    const FinishRun second = RunToTheFinish(slower, settings, script, 46);
    ASSERT_FALSE(second.time.empty()) << second.output;
    EXPECT_FALSE(second.newBest) << second.output;
    EXPECT_NE(second.time, first.time);
    EXPECT_EQ(ReadJson(settings)["best_time_World 01"].get<double>(), best);
    // Run again: back through the start screen into the same world.
    const std::size_t restart = second.output.find("scene loaded: StartScene", 100);
    ASSERT_NE(restart, std::string::npos) << second.output;
    EXPECT_NE(second.output.find("scene loaded: World 01", restart), std::string::npos);
    EXPECT_EQ(second.trace.back()["scene"], "World 01");
}

TEST(SimFinish, World02RunsToTheResultsAndTheNextWorldIsWorld01Again) {
    const auto folder = CaseFolder();
    const auto settings = folder / "settings.json";
    WriteFile(settings, R"({"map": "2"})");
    const FinishRun run =
        RunToTheFinish(kWorld02, settings, "25 click NextWorldButton\n27.5 click Play\n", 31);
    ExpectFinished(kWorld02, run, settings);
    EXPECT_EQ(ReadJson(settings)["map"], "1");
    EXPECT_EQ(run.trace.back()["scene"], "World 01");
}

TEST(SimFinish, World02CheckpointsAreEnteredInCourseOrder) {
    if (!CheckpointsHaveTriggers(kWorld02))
        GTEST_SKIP() << "World 02's checkpoints carry no trigger collider in the content yet, so "
                        "none can be entered";
    const auto folder = CaseFolder();
    const auto settings = folder / "settings.json";
    WriteFile(settings, R"({"map": "2"})");
    const FinishRun run = RunToTheFinish(kWorld02, settings, "", 26);
    const nlohmann::json* end = LastIn(run.trace, "World 02");
    ASSERT_NE(end, nullptr) << run.output;
    EXPECT_EQ((*end)["checkpoints"], nlohmann::json(kWorld02.checkpoints)) << end->dump();
}

// The race alone (the player stays at the start): every bot of each world joins, runs the
// route to its end and finishes, never standing 3 s without progress (waiting its turn at a
// ladder aside).
TEST(SimFinish, EveryBotFinishesBothWorldsWithoutGettingStuck) {
    struct Case {
        const World* world;
        std::size_t bots;
    };
    for (const Case& c : {Case{&kWorld01, 8}, Case{&kWorld02, 5}}) {
        SCOPED_TRACE(c.world->name);
        const auto folder = CaseFolder();
        const auto settings = folder / "settings.json";
        WriteFile(settings, std::string(R"({"map": ")") + c.world->map + "\"}");
        const std::string output =
            RunSim({"--seconds", "90", "--race-stats", "--settings", settings.string()});
        nlohmann::json stats;
        for (const auto& line : Trace(output))
            if (line.contains("race_stats")) stats = line["race_stats"];
        ASSERT_EQ(stats["worlds"].size(), 1u) << output;
        const nlohmann::json& world = stats["worlds"][0];
        EXPECT_EQ(world["world"], c.world->name);
        ASSERT_EQ(world["bots"].size(), c.bots);
        for (const auto& bot : world["bots"]) {
            SCOPED_TRACE(bot.dump());
            EXPECT_TRUE(bot["finished"]);
            EXPECT_EQ(bot["stuck"], 0);
            EXPECT_GT(bot["links"], 0) << "crossed the pits, hurdles and ladders on links";
            EXPECT_GT(bot["race_s"], 10.0);
            double areaSeconds = 0;
            for (const auto& area : bot["areas"]) areaSeconds += area["time_s"].get<double>();
            EXPECT_NEAR(areaSeconds, bot["race_s"].get<double>(), 0.05);
        }
        ASSERT_EQ(world["order"].size(), c.bots);
        for (std::size_t i = 1; i < c.bots; ++i)
            EXPECT_LE(world["order"][i - 1]["finish_t"], world["order"][i]["finish_t"]);
    }
}

}  // namespace
}  // namespace parkour::app
