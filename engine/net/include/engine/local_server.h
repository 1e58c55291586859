#pragma once
/// A loopback HTTP server for tests and the apps: serves canned answers, endless bodies and
/// silent hangs on 127.0.0.1 so network code can be exercised offline, and stands in for the
/// start-up addresses the apps were not given.

#include <memory>
#include <string>
#include <string_view>

namespace engine::net {

/// An HTTP server on 127.0.0.1 and a free port, running on its own thread from Start until
/// it is destroyed. Paths may be (re)configured at any time from any thread; unknown paths
/// answer 404.
class LocalServer {
public:
    LocalServer();
    /// Stops the server, releasing silent and endless answers, and joins its thread.
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    /// Binds a free loopback port and starts serving; false (and an error logged) on failure
    /// or when already started.
    bool Start();
    /// The bound port, 0 before Start.
    int Port() const;
    /// "http://127.0.0.1:PORT/path"; a missing leading slash on `path` is added.
    std::string Url(std::string_view path) const;

    /// Answers GET `path` with `status` and `body`.
    void Serve(std::string path, int status, std::string body,
               std::string contentType = "text/plain");
    /// Answers GET `path` with a chunked body that never ends (until the server stops).
    void ServeEndless(std::string path);
    /// Accepts GET `path` and never answers until the server stops.
    void ServeSilent(std::string path);
    /// Answers GET `path` with a status of 200 and its headers, then sends nothing more until
    /// the server stops.
    void ServeStalled(std::string path);
    /// How many GETs arrived for `path` (configured or not).
    int RequestCount(std::string_view path) const;

    /// A loopback port nothing listens on, so connecting to it is refused at once.
    static int RefusedPort();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::net
