#include "engine/completion_queue.h"

#include <atomic>
#include <mutex>

namespace engine {

struct CompletionQueue::Shared {
    std::mutex mutex;
    // Guarded by `mutex`.
    std::vector<Job> jobs;
    bool closed = false;
    // The size of `jobs`, changed under `mutex` and read without it, so that an empty drain
    // costs one atomic load.
    std::atomic<std::size_t> pending{0};
};

namespace {

bool PostTo(CompletionQueue::Shared& shared, CompletionQueue::Job job) {
    if (!job) return false;
    {
        std::lock_guard lock(shared.mutex);
        if (!shared.closed) {
            shared.jobs.push_back(std::move(job));
            shared.pending.store(shared.jobs.size(), std::memory_order_release);
            return true;
        }
    }
    // Dropped outside the lock: what the job owns may take a while to free.
    return false;
}

}  // namespace

bool CompletionQueue::Poster::Post(Job job) const {
    return shared_ && PostTo(*shared_, std::move(job));
}

CompletionQueue::CompletionQueue() : shared_(std::make_shared<Shared>()) {}

CompletionQueue::~CompletionQueue() {
    std::vector<Job> dropped;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->closed = true;
        dropped.swap(shared_->jobs);
        shared_->pending.store(0, std::memory_order_release);
    }
}

bool CompletionQueue::Post(Job job) {
    return PostTo(*shared_, std::move(job));
}

std::size_t CompletionQueue::Drain() {
    if (shared_->pending.load(std::memory_order_acquire) == 0) return 0;
    // Left over only if a job threw during the last drain; those are not run twice.
    running_.clear();
    {
        std::lock_guard lock(shared_->mutex);
        running_.swap(shared_->jobs);
        shared_->pending.store(0, std::memory_order_release);
    }
    for (Job& job : running_) job();
    const std::size_t ran = running_.size();
    running_.clear();
    return ran;
}

std::size_t CompletionQueue::PendingCount() const {
    return shared_->pending.load(std::memory_order_acquire);
}

}  // namespace engine
