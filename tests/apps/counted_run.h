// A scripted run of World 01 with the allocations of its last ten seconds counted, shared by
// the simulator's and the window's allocation tests. The script and its timings are described
// in frame_allocation_test.cpp.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "allocation_counting.h"
#include "case_folder.h"
#include "engine/engine.h"
#include "game_app.h"
#include "process_statics.h"
#include "sim_harness.h"

namespace parkour::app::alloc_test {

// The first run: W held from the start of play, over the first pit and the hurdle, past the
// first checkpoint into the deadly second pit, and revived at the checkpoint. The second run
// from the checkpoint falls into the same pit (about 35.6 s), the player is revived again and
// dies there a third time (about 43.1 s). Counting starts as the player lies dead after that:
// the player takes the revive offer (open from about 44.1 s), runs from the checkpoint with W
// still held and dies in the pit a fourth time (about 49.4 s). The eighth bot joins at about
// 37 s; the time it joins moves with anything that draws from the game's random numbers, so
// the counting starts well after it.
inline constexpr const char* kScript =
    "8.5 key-down W\n12.0 key Space\n12.92 key Space\n17 click NextButton\n20 key-up W\n"
    "21.5 click ReviveButton\n31 key-down W\n36 key-up W\n37.5 click ReviveButton\n"
    "38.5 key-down W\n44.8 click ReviveButton\n";
inline constexpr double kCountFrom = 43.5;
inline constexpr double kSeconds = 53.5;
inline constexpr int kCountedFrames = 600;

struct CountedRun {
    int exitCode = -1;
    std::string output;
    test::AllocationCount count;
    std::string ourSites;
    std::string theirSites;
    int frames = 0;
};

// Runs the game (in its window when `windowed`, on the fixed clock), counting the
// allocations of the frames from `kCountFrom` to the end.
inline CountedRun RunCounted(bool windowed) {
    ResetProcessStatics();
    std::string error;
    std::vector<std::string> args = {"--seconds", std::to_string(kSeconds),
                                     "--trace",   "30",
                                     "--input",   test::CaseFile("alloc.input", kScript)};
    if (windowed) args.push_back("--fixed-clock");
    auto options = ParseOptions(args, error);
    EXPECT_TRUE(options) << error;
    CountedRun run;
    if (!options) return run;
    FrameHooks hooks;
    hooks.beforeFrame = [&](engine::Engine& engine) {
        if (engine.GetTime().unscaledTime + 1e-9 < kCountFrom) return;
        ++run.frames;
        test::StartCountingAllocations();
    };
    hooks.afterFrame = [](engine::Engine&) { test::StopCountingAllocations(); };
    test::ResetCountedAllocations();
    // The input script's report of a scripted click is the test's finger, not the game.
    test::IgnoreAllocationsWhile(&InScriptedInput);
    std::ostringstream out;
    run.exitCode = windowed ? RunWindowed(*options, out, hooks)
                            : RunHeadless(*options, out, AppKind::Simulator, hooks);
    run.output = out.str();
    run.count = test::CountedAllocations();
    run.ourSites = test::AllocationSites(false);
    run.theirSites = test::AllocationSites(true);
    return run;
}

inline std::vector<nlohmann::json> CountedTrace(const std::string& output) {
    std::vector<nlohmann::json> lines = sim_test::Trace(output);
    std::erase_if(lines,
                  [](const nlohmann::json& line) { return line["t"].get<double>() <= kCountFrom; });
    return lines;
}

// The counted frames had all of it: eight bots on the course, some of them crossing a link,
// the player dead in the pit, alive again, running and dead again.
inline void ExpectTheWholeScene(const CountedRun& run) {
    EXPECT_EQ(run.frames, kCountedFrames);
    const std::vector<nlohmann::json> trace = CountedTrace(run.output);
    ASSERT_FALSE(trace.empty()) << run.output;
    bool crossing = false, dead = false, revived = false, diedAgain = false;
    float farthest = 0.f;
    for (const nlohmann::json& line : trace) {
        ASSERT_EQ(line["scene"], "World 01") << line.dump();
        EXPECT_EQ(line["bots"].size(), 8u) << line.dump();
        for (const auto& bot : line["bots"]) crossing |= bot["link"].get<bool>();
        const bool alive = line["alive"].get<bool>();
        dead |= !alive;
        diedAgain |= revived && !alive;
        revived |= dead && alive;
        if (revived && !line["player"].is_null())
            farthest = std::max(farthest, line["player"][2].get<float>());
    }
    EXPECT_TRUE(crossing);
    EXPECT_TRUE(dead);
    EXPECT_TRUE(revived);
    EXPECT_TRUE(diedAgain);
    EXPECT_GT(farthest, 45.f) << "running on from the checkpoint after the revive";
}

inline std::string Counted(const CountedRun& run) {
    return std::string(test::CountsMalloc() ? "malloc and operator new"
                                            : "operator new (the sanitizer build)") +
           " counted in " + std::to_string(run.frames) + " frames";
}

}  // namespace parkour::app::alloc_test
