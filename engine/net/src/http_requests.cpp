// The kinds of asynchronous request, the same on every build: each starts a transfer of the
// build's own client (libcurl on the desktop, the browser's fetch on the web).
#include <cstdint>

#include "engine/http.h"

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

}  // namespace engine::net
