#pragma once
/// Hands the results of work done on worker threads (navigation-mesh builds, decoding) back
/// to the main thread, where the game's objects may be touched.
///
///     auto post = engine.Get<CompletionQueue>()->MakePoster();
///     std::thread([post, target = Ref<Level>(level)] {
///         auto mesh = BuildMesh();                       // worker thread
///         post.Post([target, mesh = std::move(mesh)]() mutable {
///             if (Level* level = target.Get()) level->UseMesh(std::move(mesh));  // main thread
///         });
///     }).detach();
///
/// The engine drains its queue once a frame, at the start of the frame. A job captures what
/// it needs by value; what it points at on the main thread may be gone by the time it runs,
/// so it holds a `Ref` and tests it when it runs, never while it is posted.

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class CompletionQueue {
public:
    /// A job for the main thread: any callable taking nothing, move-only ones included (it
    /// may own the result it delivers). It must not throw.
    class Job {
    public:
        Job() = default;
        template <class F>
        requires(!std::is_same_v<std::decay_t<F>, Job> && std::is_invocable_v<std::decay_t<F>&>)
            Job(F&& callable)  // NOLINT(google-explicit-constructor): any callable is a job
            : callable_(std::make_unique<Holder<std::decay_t<F>>>(std::forward<F>(callable))) {}
        explicit operator bool() const { return callable_ != nullptr; }
        void operator()() { callable_->Call(); }

    private:
        struct Callable {
            virtual ~Callable() = default;
            virtual void Call() = 0;
        };
        template <class F>
        struct Holder final : Callable {
            explicit Holder(F&& f) : callable(std::move(f)) {}
            explicit Holder(const F& f) : callable(f) {}
            void Call() override { callable(); }
            F callable;
        };
        std::unique_ptr<Callable> callable_;
    };

    /// What posters share with the queue.
    struct Shared;

    /// A handle a worker thread keeps to post with; copies are cheap. It may outlive the
    /// queue: posting after the queue is gone drops the job, unrun, and answers false.
    class Poster {
    public:
        /// A poster of no queue: every post is dropped.
        Poster() = default;
        /// Any thread. Queues `job` for the next drain; false (job dropped) once the queue
        /// is gone or when `job` is empty.
        bool Post(Job job) const;

    private:
        friend class CompletionQueue;
        explicit Poster(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
        std::shared_ptr<Shared> shared_;
    };

    CompletionQueue();
    /// Drops the jobs still queued without running them; later posts are dropped too.
    ~CompletionQueue();
    CompletionQueue(const CompletionQueue&) = delete;
    CompletionQueue& operator=(const CompletionQueue&) = delete;

    /// Any thread. Queues `job` for the next drain; false only for an empty job.
    bool Post(Job job);
    /// A handle for worker threads that may outlive this queue.
    Poster MakePoster() const { return Poster(shared_); }

    /// Main thread. Runs the jobs posted before the call, in the order they were posted;
    /// jobs posted meanwhile (by those jobs or by workers) wait for the next drain, so a job
    /// that posts itself again cannot keep a frame from ending. Returns how many ran.
    /// Takes no lock when nothing is queued.
    std::size_t Drain();
    /// Any thread. Jobs queued and not yet run.
    std::size_t PendingCount() const;

private:
    std::shared_ptr<Shared> shared_;
    // The jobs of the drain in progress; kept so that draining reuses its memory.
    std::vector<Job> running_;
};

}  // namespace engine
