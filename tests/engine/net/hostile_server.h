#pragma once
// A loopback server that misbehaves on purpose, written on raw sockets so that it can do what
// no well-behaved HTTP library would: drip bytes, reset connections, send giant headers, speak
// TLS with a certificate nobody signed.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine::net::testing {

/// One connection being answered; the request has been read up to its blank line.
struct HostileConnection {
    int fd = -1;
    const std::atomic<bool>* stopping = nullptr;

    /// Sends all of `text`; false once the peer has gone (no SIGPIPE).
    bool Send(const std::string& text) const {
        std::size_t sent = 0;
        while (sent < text.size()) {
            const ssize_t got = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (got <= 0) return false;
            sent += static_cast<std::size_t>(got);
        }
        return true;
    }
    /// Waits `seconds` of real time; false when the server is stopping instead.
    bool Pause(double seconds) const {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (stopping->load()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return !stopping->load();
    }
    bool Stopping() const { return stopping->load(); }
};

/// Serves each configured path with its own misbehaviour on 127.0.0.1 and a free port; each
/// connection runs on a thread of its own, and all of them end when the server is destroyed.
class HostileServer {
public:
    using Behaviour = std::function<void(const HostileConnection&)>;

    /// With `readsRequests` false no request is read: every connection goes, untouched, to
    /// the behaviour given for "*" (for a TLS server, which must see the client's hello).
    explicit HostileServer(bool readsRequests = true) : readsRequests_(readsRequests) {}
    ~HostileServer() {
        stopping_ = true;
        if (acceptor_.joinable()) acceptor_.join();
        std::vector<std::thread> connections;
        {
            std::lock_guard lock(mutex_);
            connections.swap(connections_);
        }
        for (auto& connection : connections) connection.join();
        if (listener_ >= 0) ::close(listener_);
    }
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    bool Start() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener_ < 0) return false;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 64) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return false;
        }
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] { AcceptLoop(); });
        return true;
    }

    /// Answers requests for `path` with `behaviour`; unknown paths are closed at once.
    void On(const std::string& path, Behaviour behaviour) {
        std::lock_guard lock(mutex_);
        behaviours_[path] = std::move(behaviour);
    }
    std::string Url(const std::string& path, const char* scheme = "http") const {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    void AcceptLoop() {
        while (!stopping_) {
            pollfd ready{listener_, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::lock_guard lock(mutex_);
            connections_.emplace_back([this, fd] { Answer(fd); });
        }
    }

    // Reads the request head (without blocking forever), then runs the path's behaviour.
    void Answer(int fd) {
        if (!readsRequests_) {
            Behaviour behaviour;
            {
                std::lock_guard lock(mutex_);
                behaviour = behaviours_["*"];
            }
            if (behaviour) behaviour(HostileConnection{fd, &stopping_});
            ::close(fd);
            return;
        }
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && !stopping_) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0) continue;
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            head.append(buffer, static_cast<std::size_t>(got));
        }
        Behaviour behaviour;
        if (head.rfind("GET ", 0) == 0) {
            const std::string path = head.substr(4, head.find(' ', 4) - 4);
            std::lock_guard lock(mutex_);
            const auto found = behaviours_.find(path);
            if (found != behaviours_.end()) behaviour = found->second;
        }
        if (behaviour) behaviour(HostileConnection{fd, &stopping_});
        ::close(fd);
    }

    bool readsRequests_ = true;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> connections_;
    std::map<std::string, Behaviour> behaviours_;
};

}  // namespace engine::net::testing
