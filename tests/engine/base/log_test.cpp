#include "engine/log.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Log, LinesFromSeveralThreadsArriveWholeAndNoneIsLost) {
    constexpr int kThreads = 6;
    constexpr int kLinesEach = 300;
    LogCapture log;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([t] {
            const std::string line = "worker " + std::to_string(t) + " " + std::string(40, 'a' + t);
            for (int i = 0; i < kLinesEach; ++i) {
                Log::Write(i % 2 ? LogLevel::Warning : LogLevel::Message, line);
            }
        });
    }
    // The main thread reads the capture while the workers write to it.
    while (log.Count("worker") < kThreads * kLinesEach / 2) std::this_thread::yield();
    EXPECT_FALSE(log.Snapshot().empty());
    for (auto& worker : workers) worker.join();

    ASSERT_EQ(log.Entries().size(), static_cast<std::size_t>(kThreads * kLinesEach));
    for (int t = 0; t < kThreads; ++t) {
        const std::string line = "worker " + std::to_string(t) + " " + std::string(40, 'a' + t);
        int whole = 0;
        for (const LogEntry& entry : log.Entries()) whole += entry.text == line;
        EXPECT_EQ(whole, kLinesEach) << line;
    }
}

TEST(Log, ASinkReplacedWhileAThreadLogsGetsEachLineExactlyOnce) {
    constexpr int kLines = 3000;
    int seen = 0;  // every sink call runs under the log's lock, so this needs no guard
    const auto counting = [&seen](LogLevel, std::string_view) { ++seen; };
    Log::SetSink(counting);
    std::thread worker([] {
        for (int i = 0; i < kLines; ++i) Log::Message("line");
    });
    // Each replaced sink is destroyed at once: a line still inside it would be a use after free.
    for (int i = 0; i < 200; ++i) Log::SetSink(counting);
    worker.join();
    Log::SetSink({});
    EXPECT_EQ(seen, kLines);
}

TEST(Log, ASinkThatLogsDoesNotDeadlock) {
    std::vector<std::string> lines;
    bool echoing = false;
    Log::SetSink([&](LogLevel, std::string_view text) {
        lines.emplace_back(text);
        if (echoing) return;
        echoing = true;
        Log::Warning("echo: " + std::string(text));
        echoing = false;
    });
    Log::Message("hello");
    Log::SetSink({});
    EXPECT_EQ(lines, (std::vector<std::string>{"hello", "echo: hello"}));
}

}  // namespace
}  // namespace engine
