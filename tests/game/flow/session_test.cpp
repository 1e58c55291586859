// What the session's configuration chooses: how downloads are delivered and what drives time.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/engine.h"
#include "flow/data_loader.h"
#include "flow_fixture.h"

namespace parkour::testing {
namespace {

// The remote document never answers. Asynchronously, frames go on while it is pending;
// deterministically, the first frame after the request waits for its time limit and
// delivers the failure.
TEST_F(FlowTest, AsynchronousDownloadsNeverHoldUpAFrame) {
    server.ServeSilent("/silent-config");
    config.startup.configUrl = server.Url("/silent-config");
    for (const auto mode : {app::SessionHttp::Asynchronous, app::SessionHttp::Deterministic}) {
        const bool async = mode == app::SessionHttp::Asynchronous;
        SCOPED_TRACE(async ? "asynchronous" : "deterministic");
        DataLoader::ResetStaticsForTests();
        log.Clear();
        config.httpMode = mode;
        StartGame();
        RunUntil(0.5);
        EXPECT_EQ(Engine().GetTime().frameCount, 30);
        EXPECT_EQ(session->Http().PendingCount(), async ? 1u : 0u);
        EXPECT_EQ(log.Contains("Ads URL empty or unreachable."), !async);
        EXPECT_FALSE(DataLoader::Loaded());
        session.reset();  // aborts the pending download
    }
}

TEST_F(FlowTest, SteadyClockRunsOnRealTimePacedToTheFrameRate) {
    config.clock = app::SessionClock::Steady;
    config.fps = 50;
    StartGame();
    session->RunSeconds(0.2);
    const engine::Time& time = Engine().GetTime();
    EXPECT_GE(time.unscaledTime, 0.2);
    EXPECT_GE(time.frameCount, 1);
    // Each frame waits for its turn, 20 ms after the last: never more frames than the rate
    // allows (ten, one for the frame that crosses the end, one for rounding of the clock).
    EXPECT_LE(time.frameCount, 12);
}

// The session plays sound on the device its configuration makes.
TEST_F(FlowTest, SoundGoesToTheConfiguredDevice) {
    struct CountingDevice : engine::audio::AudioDevice {
        int* mixes;
        explicit CountingDevice(int* m) : mixes(m) {}
        void Mix(const std::vector<engine::audio::Voice>&, float) override { ++*mixes; }
    };
    int mixes = 0;
    config.audioDevice = [&] { return std::make_unique<CountingDevice>(&mixes); };
    StartGame();
    RunUntil(0.5);
    EXPECT_EQ(mixes, 30);
}

}  // namespace
}  // namespace parkour::testing
