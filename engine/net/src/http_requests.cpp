// The kinds of asynchronous request and the delivery of their results, the same on every
// build: each starts a transfer of the build's own client (libcurl on the desktop, the
// browser's fetch on the web).
#include <algorithm>
#include <cstdint>

#include "engine/http.h"
#include "http_delivery.h"

namespace engine::net {

std::shared_ptr<HttpRequest> HttpClient::GetTextAsync(const std::string& url) {
    return Start(url, false, SIZE_MAX);
}

std::shared_ptr<HttpRequest> HttpClient::GetTextAsync(const std::string& url,
                                                      std::size_t readAtMost) {
    return Start(url, false, readAtMost);
}

std::shared_ptr<HttpRequest> HttpClient::GetPictureAsync(const std::string& url) {
    return Start(url, true, SIZE_MAX);
}

namespace detail {

void DeliverInIssueOrder(std::vector<Finished>& finished) {
    // Completion order depends on the network; issue order keeps the log the same every run.
    std::sort(finished.begin(), finished.end(),
              [](const auto& a, const auto& b) { return a.sequence < b.sequence; });
    for (auto& [sequence, request, outcome] : finished) {
        request->status_ = outcome.status;
        request->text_ = std::move(outcome.text);
        request->error_ = std::move(outcome.error);
        request->picture_ = std::make_shared<const Picture>(std::move(outcome.picture));
        request->succeeded_ = outcome.succeeded;
        request->done_ = true;
        // A failure is not logged here: whoever asked logs it once, with what it meant to them.
    }
}

}  // namespace detail
}  // namespace engine::net
