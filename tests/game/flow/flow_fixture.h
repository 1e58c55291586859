#pragma once
// A whole game on the project's content, with a loopback server standing in for the
// connectivity page and the remote configuration.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/ads.h"
#include "engine/local_server.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "flow/data_loader.h"
#include "game_session.h"
#include "rooms/checkpoint.h"

namespace parkour::testing {

inline constexpr const char* kConnectivityPath = "/connectivity.txt";
inline constexpr const char* kConfigPath = "/config/remote.json";

/// A remote document with every switch set to `value`.
std::string DocumentWithSwitches(const std::string& value, const std::string& version = "2.5.1");

class FlowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Starts the game from "StartScene" against the loopback server.
    void StartGame();
    /// Runs frames until `seconds` of game time have passed since the start.
    void RunUntil(double seconds);
    void RunSeconds(double seconds) { session->RunSeconds(seconds); }
    bool IsLoaded(const std::string& scene);
    engine::Engine& Engine() { return session->GetEngine(); }

    engine::LogCapture log{false};
    engine::ads::LoggingAds ads;
    engine::net::LocalServer server;
    engine::MemorySettings settings;
    app::SessionConfig config;
    std::unique_ptr<app::GameSession> session;
};

}  // namespace parkour::testing
