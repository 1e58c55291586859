#pragma once
/// The state line of a run as JSON: the time, the scenes, the open screens, the player (where,
/// how fast, grounded, jumping...), the boosters, the room and checkpoints, and each racing
/// bot. The simulator prints it every `--trace` frames; the web page hands it to its tests.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/event.h"

namespace engine {
class Engine;
}

namespace parkour::app {

/// The checkpoints the player entered in this run, by object name, in the order first entered
/// (heard from the moment it is made until it goes).
class ReachedCheckpoints {
public:
    ReachedCheckpoints();
    ~ReachedCheckpoints();
    ReachedCheckpoints(const ReachedCheckpoints&) = delete;
    ReachedCheckpoints& operator=(const ReachedCheckpoints&) = delete;

    const std::vector<std::string>& Names() const { return names_; }

private:
    std::vector<std::string> names_;
    engine::ListenerId listener_;
};

/// The state line of `engine`'s game now.
nlohmann::json TraceLine(engine::Engine& engine, const ReachedCheckpoints& reached);

}  // namespace parkour::app
