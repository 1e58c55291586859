// What the simulator's scripted-run tests share: files for a run's settings and input, the run
// itself (as a fresh process would make it), and its trace lines read back as JSON.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "case_folder.h"
#include "game_app.h"
#include "process_statics.h"

namespace parkour::app {
namespace sim_test {

// Writes `text` to a file called `name` in the running case's own folder and returns its path.
inline std::string TempFile(const std::string& name, const std::string& text) {
    return parkour::test::CaseFile(name, text);
}

// Runs the simulator with `args` and returns all it printed; the run must end with exit 0.
inline std::string RunSim(const std::vector<std::string>& args) {
    ResetProcessStatics();  // each run stands for a fresh process
    std::string error;
    auto options = ParseOptions(args, error);
    EXPECT_TRUE(options) << error;
    std::ostringstream out;
    EXPECT_EQ(options ? RunHeadless(*options, out) : -1, 0);
    return out.str();
}

// The trace lines of a run, in order.
inline std::vector<nlohmann::json> Trace(const std::string& output) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] != '{') continue;
        nlohmann::json json = nlohmann::json::parse(line, nullptr, false);
        if (!json.is_discarded()) lines.push_back(std::move(json));
    }
    return lines;
}

}  // namespace sim_test
}  // namespace parkour::app
