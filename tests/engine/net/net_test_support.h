#pragma once
// Helpers shared by the network tests.

#include <chrono>
#include <functional>
#include <thread>

namespace engine::net::testing {

/// Polls `condition` every millisecond for up to ten seconds; true once it held. Only waits
/// for something that is bound to happen, it measures nothing.
inline bool WaitUntil(const std::function<bool()>& condition) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace engine::net::testing
