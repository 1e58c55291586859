#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/log.h"

namespace engine {
namespace {

class Host : public Component {};

struct RoutineTest : ::testing::Test {
    Engine engine;  // 60 frames per second
    GameObject& object = engine.CreateObject("host");
    Host* host = object.AddComponent<Host>();
    std::vector<std::string> steps;
};

TEST_F(RoutineTest, RunsAtOnceUntilFirstWaitThenOncePerFrame) {
    host->StartRoutine([](std::vector<std::string>& log) -> Routine {
        log.push_back("begin");
        co_await NextFrame{};
        log.push_back("second");
        co_await NextFrame{};
        log.push_back("third");
    }(steps));
    EXPECT_EQ(steps, (std::vector<std::string>{"begin"}));
    engine.RunFrame();
    EXPECT_EQ(steps.size(), 2u);
    engine.RunFrame();
    EXPECT_EQ(steps.size(), 3u);
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(RoutineTest, StopsWhenItsObjectIsDeactivated) {
    auto local = std::make_shared<int>(0);
    std::weak_ptr<int> watch = local;
    host->StartRoutine([](std::shared_ptr<int> held) -> Routine {
        for (;;) {
            ++*held;
            co_await NextFrame{};
        }
    }(std::move(local)));
    engine.RunFrames(3);
    object.SetActive(false);
    EXPECT_TRUE(watch.expired()) << "stopping destroys the routine and its locals";
    EXPECT_EQ(engine.Routines().Count(), 0u);
    object.SetActive(true);
    engine.RunFrames(3);
    EXPECT_EQ(engine.Routines().Count(), 0u) << "reactivation does not restart routines";
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
    object.SetActive(false);
    LogCapture capture;
    const auto handle = host->StartRoutine([](std::vector<std::string>& log) -> Routine {
        log.push_back("ran");
        co_return;
    }(steps));
    EXPECT_FALSE(handle);
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "host"));
}

TEST_F(RoutineTest, ScaledWaitPausesAtTimeScaleZeroWhileRealWaitRuns) {
    host->StartRoutine([](std::vector<std::string>& log) -> Routine {
        co_await WaitForSeconds{0.5f};
        log.push_back("scaled");
    }(steps));
    host->StartRoutine([](std::vector<std::string>& log) -> Routine {
        co_await WaitForSecondsRealtime{0.5f};
        log.push_back("real");
    }(steps));
    engine.SetTimeScale(0);
    engine.RunFrames(60);
    EXPECT_EQ(steps, (std::vector<std::string>{"real"}));
    engine.SetTimeScale(1);
    engine.RunFrames(31);
    EXPECT_EQ(steps, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(RoutineTest, ScaledWaitEndsOnTheFrameTimeIsReached) {
    int frameDone = -1;
    host->StartRoutine([](const Engine& e, int& done) -> Routine {
        co_await WaitForSeconds{1.f};
        done = static_cast<int>(e.GetTime().frameCount);
    }(engine, frameDone));
    engine.RunFrames(61);
    EXPECT_EQ(frameDone, 59) << "frame 59 is the one whose time reaches 1 s";
}

TEST_F(RoutineTest, WaitUntilAndNestedRoutines) {
    bool open = false;
    host->StartRoutine([](bool& gate, std::vector<std::string>& log) -> Routine {
        co_await WaitUntil([&gate] { return gate; });
        log.push_back("gate");
        co_await [](std::vector<std::string>& inner) -> Routine {
            inner.push_back("inner start");
            co_await NextFrame{};
            inner.push_back("inner end");
        }(log);
        log.push_back("after inner");
    }(open, steps));
    engine.RunFrames(3);
    EXPECT_TRUE(steps.empty());
    open = true;
    engine.RunFrame();
    EXPECT_EQ(steps, (std::vector<std::string>{"gate", "inner start"}));
    engine.RunFrames(2);
    EXPECT_EQ(steps, (std::vector<std::string>{"gate", "inner start", "inner end", "after inner"}));
}

TEST_F(RoutineTest, StopAllFromInsideStopsAtTheNextWait) {
    host->StartRoutine([](Host& self, std::vector<std::string>& log) -> Routine {
        co_await NextFrame{};
        self.StopAllRoutines();
        log.push_back("runs on to its wait");
        co_await NextFrame{};
        log.push_back("never");
    }(*host, steps));
    engine.RunFrames(3);
    EXPECT_EQ(steps, (std::vector<std::string>{"runs on to its wait"}));
}

TEST_F(RoutineTest, UnownedRoutineOutlivesDestroyedObjects) {
    engine.StartRoutine([](std::vector<std::string>& log) -> Routine {
        co_await WaitForSeconds{0.1f};
        log.push_back("still here");
    }(steps));
    engine.Destroy(&object);
    engine.RunFrames(10);
    EXPECT_EQ(steps, (std::vector<std::string>{"still here"}));
}

TEST_F(RoutineTest, WaitForAnotherRoutine) {
    const auto first = host->StartRoutine([]() -> Routine { co_await WaitForSeconds{0.2f}; }());
    host->StartRoutine([](RoutineHandle other, std::vector<std::string>& log) -> Routine {
        co_await WaitForRoutine{other};
        log.push_back("other ended");
    }(first, steps));
    engine.RunFrames(5);
    EXPECT_TRUE(steps.empty());
    engine.RunFrames(10);
    EXPECT_EQ(steps.size(), 1u);
}

}  // namespace
}  // namespace engine
