#pragma once
// What a transfer ends with, and its delivery to the request that asked: the same for the
// desktop's client and the browser's.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/http.h"

namespace engine::net::detail {

/// What a transfer found, handed to its request by `HttpClient::Pump` on the main thread.
struct Outcome {
    int status = 0;
    std::string text;
    std::string error;
    Picture picture;
    bool succeeded = false;
};

/// A transfer that ended, with the place of its request in the order they were issued.
struct Finished {
    std::uint64_t sequence = 0;
    std::shared_ptr<HttpRequest> request;
    Outcome outcome;
};

}  // namespace engine::net::detail
