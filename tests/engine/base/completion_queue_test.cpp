/*
 * Checks the order, thread and lifetime rules of a queue that takes jobs from several threads and
 * runs them on the thread that drains it. Jobs handed to Post, directly or through a Poster, wait
 * for Drain, which returns how many it ran. The jobs write to plain, unguarded variables, which
 * works only because they run inside Drain on the test's own thread.
 */
#include "engine/completion_queue.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(CompletionQueue, JobsPostedOnOtherThreadsRunOnlyInDrainInPostOrder) {
    CompletionQueue queue;
    std::vector<int> ran;  // touched by the jobs, so on the draining thread only
    const auto drainer = std::this_thread::get_id();
    bool allOnDrainer = true;
    constexpr int kThreads = 4;
    constexpr int kJobsEach = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([&queue, &ran, &allOnDrainer, drainer, t] {
            for (int i = 0; i < kJobsEach; ++i) {
                queue.Post([&ran, &allOnDrainer, drainer, value = t * kJobsEach + i] {
                    allOnDrainer = allOnDrainer && std::this_thread::get_id() == drainer;
                    ran.push_back(value);
                });
            }
        });
    }
    // Joining first makes the pending count exact: 4 * 200 = 800 jobs.
    for (auto& worker : workers) worker.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs until the drain";
    EXPECT_EQ(queue.PendingCount(), static_cast<std::size_t>(kThreads * kJobsEach));

    EXPECT_EQ(queue.Drain(), static_cast<std::size_t>(kThreads * kJobsEach));
    EXPECT_TRUE(allOnDrainer);
    ASSERT_EQ(ran.size(), static_cast<std::size_t>(kThreads * kJobsEach));
    // Each worker's jobs keep the order it posted them in.
    std::vector<int> lastOf(kThreads, -1);
    for (const int value : ran) {
        // The value carries its thread: job 5 of thread 2 is 2 * 200 + 5 = 405, and 405 / 200
        // gives 2 again. Order between different threads is left open.
        const int thread = value / kJobsEach;
        EXPECT_GT(value, lastOf[thread]);
        lastOf[thread] = value;
    }
    EXPECT_EQ(queue.PendingCount(), 0u);
    EXPECT_EQ(queue.Drain(), 0u);
}

TEST(CompletionQueue, PostsFromOneThreadRunInPostOrderWhileWorkersKeepPosting) {
    CompletionQueue queue;
    std::vector<int> ran;
    std::thread worker([&queue, &ran] {
        for (int i = 0; i < 2000; ++i) queue.Post([&ran, i] { ran.push_back(i); });
    });
    // Drains race with the posts: none may be lost, run twice or run out of order.
    while (ran.size() < 2000) queue.Drain();
    worker.join();
    // The loop stops as soon as 2000 jobs have run; this drain would bring out a surplus one and
    // push the size past 2000.
    queue.Drain();
    ASSERT_EQ(ran.size(), 2000u);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(ran[i], i);
}

TEST(CompletionQueue, AJobPostedDuringADrainWaitsForTheNextOne) {
    CompletionQueue queue;
    std::vector<std::string> ran;
    // The inner post happens while Drain is running, so that drain counts 2 and leaves 1 pending.
    // If it also took new jobs, a job that reposts itself would keep it from returning.
    queue.Post([&] {
        ran.push_back("first");
        queue.Post([&] { ran.push_back("posted by first"); });
    });
    queue.Post([&] { ran.push_back("second"); });

    EXPECT_EQ(queue.Drain(), 2u);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(queue.PendingCount(), 1u);
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(ran.back(), "posted by first");
}

TEST(CompletionQueue, AJobMayOwnAMoveOnlyResult) {
    CompletionQueue queue;
    int delivered = 0;
    auto result = std::make_unique<int>(42);
    // Capturing a unique_ptr makes the lambda move-only, so the job type must accept callables
    // that cannot be copied, which std::function does not.
    queue.Post([&delivered, result = std::move(result)] { delivered = *result; });
    queue.Drain();
    EXPECT_EQ(delivered, 42);
}

TEST(CompletionQueue, APosterThatOutlivesItsQueueDropsItsJobsUnrun) {
    auto owned = std::make_shared<int>(0);
    std::weak_ptr<int> watch = owned;
    CompletionQueue::Poster poster;
    bool ran = false;
    {
        CompletionQueue queue;
        poster = queue.MakePoster();
        // The move leaves the job as the sole owner of the int, so `watch` expires exactly when
        // the job is destroyed.
        EXPECT_TRUE(poster.Post([&ran, owned = std::move(owned)] { ran = true; }));
        EXPECT_EQ(queue.PendingCount(), 1u);
    }
    EXPECT_TRUE(watch.expired()) << "the queue's end frees what its unrun jobs held";
    EXPECT_FALSE(poster.Post([&ran] { ran = true; }));
    // A default-made poster has no queue and refuses in the same way.
    EXPECT_FALSE(CompletionQueue::Poster().Post([&ran] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(CompletionQueue, AnEmptyJobIsRefused) {
    CompletionQueue queue;
    EXPECT_FALSE(queue.Post(CompletionQueue::Job()));
    EXPECT_EQ(queue.PendingCount(), 0u);
}

}  // namespace
}  // namespace engine
