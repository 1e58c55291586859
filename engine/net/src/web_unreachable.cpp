// The web build's HTTP until the browser's fetch is wired in: every request fails on the
// next delivery, as a machine without a network would see it, so the start-up takes its
// offline path and nothing waits.
#include <vector>

#include "engine/http.h"
#include "engine/log.h"

namespace engine::net {
namespace {

// Fails every request without touching the network. A blocking get returns its error at once,
// while the asynchronous calls all go through Start, which queues a shared request in the client's
// State. Pump later empties that queue and marks each request failed, so callers must keep pumping
// to see an end.
constexpr const char* kNoNetwork = "this build has no network access yet";

std::string ForLog(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    const std::size_t scheme = url.find("://");
    const std::size_t hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
    // With no slash after the host, find gives npos, which min clamps to the end. An '@' in the
    // path lies beyond this bound and is kept.
    const std::size_t hostEnd = std::min(url.find('/', hostStart), url.size());
    const std::size_t at = url.substr(hostStart, hostEnd - hostStart).rfind('@');
    if (at == std::string_view::npos) return std::string(url);
    return std::string(url.substr(0, hostStart)) + std::string(url.substr(hostStart + at + 1));
}

}  // namespace

struct HttpClient::State {
    std::vector<std::shared_ptr<HttpRequest>> issued;
};

HttpClient::HttpClient(HttpOptions options)
    : options_(options), state_(std::make_unique<State>()) {}

// Defined here because unique_ptr needs the complete State to delete it.
HttpClient::~HttpClient() = default;

HttpResponse HttpClient::Get(const std::string& url, std::size_t) {
    HttpResponse response;
    response.error = kNoNetwork;
    Log::Warning("HTTP: GET " + ForLog(url) + " failed: " + response.error);
    return response;
}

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

std::shared_ptr<HttpRequest> HttpClient::Start(const std::string& url, bool, std::size_t) {
    auto request = std::make_shared<HttpRequest>(url);
    // The queue shares ownership, so the request lives until Pump even if the caller drops it.
    state_->issued.push_back(request);
    return request;
}

void HttpClient::Pump() {
    std::vector<std::shared_ptr<HttpRequest>> delivered;
    // Swapping empties the queue up front, so PendingCount is already zero while the failures are
    // written.
    delivered.swap(state_->issued);
    for (const auto& request : delivered) {
        request->error_ = kNoNetwork;
        request->done_ = true;
        Log::Warning("HTTP: GET " + ForLog(request->url_) + " failed: " + request->error_);
    }
}

std::size_t HttpClient::PendingCount() const {
    return state_->issued.size();
}

std::string AddressForLog(std::string_view url) {
    return ForLog(url);
}

}  // namespace engine::net
