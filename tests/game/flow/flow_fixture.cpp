/*
 * Sets up a whole game for each test: it clears static state, starts the loopback server with a
 * reachable page and a document whose switches are off, and points the configuration at both. A
 * test may change the server or the configuration before StartGame, and then steps frames with
 * RunUntil.
 */
#include "flow_fixture.h"

#include <cmath>

#include "engine/engine.h"

namespace parkour::testing {

// Both arguments are pasted into the JSON without escaping, so a quote or backslash in them would
// change the document. The value fills the five ad switches, while HasApplicationURL stays
// "false".
std::string DocumentWithSwitches(const std::string& value, const std::string& version) {
    return R"({"version": ")" + version + R"(", "admobrunads": ")" + value +
           R"(", "admobbannerId": "banner-1", "admobInterId": "inter-1", "admobReward": "reward-1",
              "vastaRunAds": ")" +
           value + R"(", "vastaAppID": "app-2", "vastabanner": "banner-2",
              "vastainterstitial": "inter-2", "vastareward": "reward-2",
              "facebookRunAds": ")" +
           value + R"(", "facebookbanner": "banner-3",
              "facebookinterstitial": "inter-3", "facebookreward": "reward-3",
              "ApplovingRunAds": ")" +
           value + R"(", "ApplovingSdkKey": "key-4", "Applovingbanner": "banner-4",
              "Applovinginterstitial": "inter-4", "Applovingreward": "reward-4",
              "ironrunads": ")" +
           value + R"(", "ironsourceId": "app-5", "ironbanner": "banner-5",
              "ironInter": "inter-5", "ironReward": "reward-5", "HasApplicationURL": "false"})";
}

void FlowTest::SetUp() {
    DataLoader::ResetStaticsForTests();
    CheckPointPZ::LastCheckpointPosition = glm::vec3(0.f);
    ASSERT_TRUE(server.Start());
    server.Serve(kConnectivityPath, 200, "reachable");
    server.Serve(kConfigPath, 200, DocumentWithSwitches("false"), "application/json");
    config.contentDir = PARKOUR_CONTENT_DIR;
    // The configuration holds addresses of fixture members, so stored settings and recorded ad
    // calls survive session.reset() and carry over to the next session of the same test.
    config.settings = &settings;
    config.ads = &ads;
    config.startup.connectivityUrl = server.Url(kConnectivityPath);
    config.startup.configUrl = server.Url(kConfigPath);
    config.http.connectTimeoutSeconds = 0.5f;
    config.http.totalTimeoutSeconds = 1.0f;
}

void FlowTest::TearDown() {
    // The session goes first, since it still uses the loader and the fixture's members.
    session.reset();
    DataLoader::ResetStaticsForTests();
}

void FlowTest::StartGame() {
    session = std::make_unique<app::GameSession>(config);
    session->LoadStartScene();
}

// The time is absolute, so a moment already passed runs no frame. The small margin absorbs
// rounding: a clock at 0.9999999999 counts as having reached 1.0 and does not run one frame more.
void FlowTest::RunUntil(double seconds) {
    while (Engine().GetTime().unscaledTime + 1e-9 < seconds) Engine().RunFrame();
}

bool FlowTest::IsLoaded(const std::string& scene) {
    return Engine().Scenes().GetSceneByName(scene) != nullptr;
}

}  // namespace parkour::testing
