#pragma once
/// The race in figures, for `--race-stats`: per world, per racing bot and per parkour area the
/// time spent, the links crossed, the falls and the stuck events (no progress for 3 s), and
/// the finishing order with times, printed as one JSON line at the end of a run.

#include <map>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/object.h"

namespace engine {
class Engine;
}

namespace parkour {
class ParkourBot;
class ParkourBotManager;
}  // namespace parkour

namespace parkour::app {

class RaceStats {
public:
    /// Seconds without progress that count as one stuck event.
    static constexpr double kStuckSeconds = 3.0;
    /// Metres a bot must move to count as progress.
    static constexpr float kProgressMetres = 0.5f;
    /// How near a racer crossing a link a waiting bot stands, metres.
    static constexpr float kQueueMetres = 4.f;

    /// Reads the race after a frame.
    void Sample(engine::Engine& engine);
    /// {"race_stats": {"worlds": [...]}}, one entry per world raced in.
    nlohmann::json ToJson() const;

private:
    struct Area {
        double seconds = 0;
        int links = 0;
        int falls = 0;
        int stuck = 0;
        int waits = 0;
    };
    struct Bot {
        std::string name;
        double joined = 0;
        bool finished = false;
        bool left = false;
        double finishTime = 0;
        std::map<int, Area> areas;
        // Following the bot between frames.
        bool onLink = false;
        int deaths = 0;
        glm::vec3 anchor{0.f};
        double anchorTime = 0;
        bool stuckCounted = false;
        bool queued = false;
    };
    struct Finisher {
        std::string name;
        double time = 0;
        /// Seconds from joining (bots) or from the start of play (the player).
        double raceSeconds = 0;
    };
    struct World {
        std::string name;
        std::vector<Bot> bots;
        std::vector<Finisher> order;
        bool playerFinished = false;
    };

    World& CurrentWorld(engine::Engine& engine, ParkourBotManager& manager);
    void SampleBot(Bot& bot, const ParkourBot& racer, double now, double dt, World& world,
                   const std::vector<glm::vec3>& crossing);
    static nlohmann::json WorldJson(const World& world);

    std::vector<World> worlds_;
    engine::Ref<ParkourBotManager> manager_;
};

}  // namespace parkour::app
