/*
 * Runs an HTTP server on the loopback address whose GET routes give a fixed answer, a body without
 * end, headers with no body, or nothing at all until shutdown. Start binds a free port and runs
 * the accept loop on its own thread; requests then reach Handle, which counts them and looks up
 * the route by path. Routes, counts and the stop flag are shared under one mutex, so routes can be
 * added or replaced while the server runs. Url is useful only after Start, which picks the port.
 * Destruction releases the waiting handlers first, then stops and joins the server.
 */
#include "engine/local_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include <httplib.h>

#include "engine/log.h"

namespace engine::net {
namespace {

constexpr const char* kHost = "127.0.0.1";

// Registration, Url and RequestCount all pass through here, so "data" and "/data" name the same
// route; an empty path becomes "/".
std::string NormalisedPath(std::string_view path) {
    if (!path.empty() && path.front() == '/') return std::string(path);
    std::string normalised(1, '/');
    normalised.append(path);
    return normalised;
}

enum class RouteKind { Fixed, Endless, Silent, Stalled };

struct Route {
    RouteKind kind = RouteKind::Fixed;
    int status = 200;
    std::string body;
    std::string contentType;
};

}  // namespace

struct LocalServer::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Set by the server thread and polled by Start without the mutex, hence atomic.
    std::atomic<bool> listenEnded{false};

    // Guards routes, counts and stopping.
    mutable std::mutex mutex;
    std::condition_variable stopped;
    std::map<std::string, Route, std::less<>> routes;
    std::map<std::string, int, std::less<>> counts;
    bool stopping = false;

    bool IsStopping() {
        std::lock_guard lock(mutex);
        return stopping;
    }

    void Handle(const httplib::Request& request, httplib::Response& response) {
        Route route;
        {
            std::lock_guard lock(mutex);
            // Counted before the lookup, so a path that ends in 404 is counted too, and a request
            // shows up before its answer is sent.
            ++counts[request.path];
            const auto found = routes.find(request.path);
            if (found == routes.end()) {
                response.status = 404;
                response.set_content("not found", "text/plain");
                return;
            }
            // Copied so that the lock can be dropped before answering: SetRoute may replace the
            // entry meanwhile, and the cases below take the same mutex themselves.
            route = found->second;
        }
        switch (route.kind) {
            case RouteKind::Fixed:
                response.status = route.status;
                response.set_content(route.body, route.contentType);
                break;
            case RouteKind::Endless:
                response.set_chunked_content_provider(
                    "text/plain", [this](std::size_t, httplib::DataSink& sink) {
                        // Each call writes one 4096-byte chunk and is repeated for as long as it
                        // returns true, so the stop flag is checked between chunks.
                        static const std::string kChunk(4096, 'x');
                        // False ends the response: on stop, or once the client went away.
                        return !IsStopping() && sink.write(kChunk.data(), kChunk.size());
                    });
                break;
            case RouteKind::Stalled:
                // The status line and headers go out before the first chunk is asked for.
                response.set_chunked_content_provider(
                    "text/plain", [this](std::size_t, httplib::DataSink&) {
                        std::unique_lock lock(mutex);
                        stopped.wait(lock, [this] { return stopping; });
                        // Reached only when stopping, so the response ends without a byte of body.
                        return false;
                    });
                break;
            case RouteKind::Silent: {
                std::unique_lock lock(mutex);
                // The wait gives up the mutex while it sleeps, so other requests are still served,
                // but this one occupies its server thread until destruction.
                stopped.wait(lock, [this] { return stopping; });
                response.status = 503;
                break;
            }
        }
    }

    void SetRoute(std::string path, Route route) {
        std::lock_guard lock(mutex);
        routes[NormalisedPath(path)] = std::move(route);
    }
};

LocalServer::LocalServer() : impl_(std::make_unique<Impl>()) {}

LocalServer::~LocalServer() {
    {
        // The flag changes under the mutex so that a handler cannot test it, miss the notification
        // and then sleep forever.
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->stopped.notify_all();
    // Not joinable if Start was never called or failed. The handlers were woken above because the
    // join waits for them to return.
    if (impl_->thread.joinable()) {
        impl_->server.stop();
        impl_->thread.join();
    }
}

bool LocalServer::Start() {
    Impl& impl = *impl_;
    if (impl.thread.joinable()) {
        Log::Error("LocalServer: already started");
        return false;
    }
    // Without it every small answer waits on Nagle's algorithm for tens of milliseconds.
    impl.server.set_tcp_nodelay(true);
    // Short limits so a half-open client never holds the server's threads for long.
    impl.server.set_keep_alive_timeout(1);
    impl.server.set_read_timeout(1, 0);
    impl.server.set_write_timeout(1, 0);
    // One pattern takes every GET path; the choice of route is left to Handle, which reads the
    // current table.
    impl.server.Get(".*", [&impl](const httplib::Request& request, httplib::Response& response) {
        impl.Handle(request, response);
    });
    // Binding happens before the thread starts, so the port is known here and a failure can be
    // returned directly.
    const int port = impl.server.bind_to_any_port(kHost);
    if (port <= 0) {
        Log::Error("LocalServer: could not bind a loopback port");
        return false;
    }
    impl.port = port;
    impl.thread = std::thread([&impl] {
        impl.server.listen_after_bind();
        impl.listenEnded = true;
    });
    // stop() does nothing until the accept loop runs, so wait for it before handing out the
    // server; otherwise an early destruction would join a thread that never ends.
    while (!impl.server.is_running() && !impl.listenEnded) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!impl.server.is_running()) {
        impl.thread.join();
        Log::Error("LocalServer: could not listen on port " + std::to_string(port));
        return false;
    }
    return true;
}

int LocalServer::Port() const {
    return impl_->port;
}

std::string LocalServer::Url(std::string_view path) const {
    return "http://" + std::string(kHost) + ":" + std::to_string(impl_->port) +
           NormalisedPath(path);
}

void LocalServer::Serve(std::string path, int status, std::string body, std::string contentType) {
    impl_->SetRoute(std::move(path),
                    {RouteKind::Fixed, status, std::move(body), std::move(contentType)});
}

void LocalServer::ServeEndless(std::string path) {
    impl_->SetRoute(std::move(path), {RouteKind::Endless, 200, {}, {}});
}

void LocalServer::ServeSilent(std::string path) {
    // The 0 is never sent: Handle answers this kind with 503 once the server is stopping.
    impl_->SetRoute(std::move(path), {RouteKind::Silent, 0, {}, {}});
}

void LocalServer::ServeStalled(std::string path) {
    impl_->SetRoute(std::move(path), {RouteKind::Stalled, 200, {}, {}});
}

int LocalServer::RequestCount(std::string_view path) const {
    std::lock_guard lock(impl_->mutex);
    const auto found = impl_->counts.find(NormalisedPath(path));
    return found == impl_->counts.end() ? 0 : found->second;
}

int LocalServer::RefusedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port, which getsockname then reads back.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    // Bound but never listening: connections to the port are refused until it is reused.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    // Still 0 if binding or reading the address failed.
    return port;
}

}  // namespace engine::net
