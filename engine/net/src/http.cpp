#include "engine/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "engine/log.h"
#include "http_delivery.h"
#include "picture_decoder.h"

namespace engine::net {
namespace {

// Redirects followed before giving up; a few cover http→https and a moved file.
constexpr long kMaxRedirects = 3;
// Only web transfers: no file://, ftp://, or other schemes a hostile redirect could reach.
constexpr const char* kAllowedProtocols = "http,https";

// Called by every client's constructor, so before any transfer of that client starts.
void EnsureCurlReady() {
    // curl_global_init is not thread-safe; a function-local static runs it exactly once.
    static const bool ready = [] {
        const bool ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!ok) Log::Error("HTTP: could not initialise libcurl");
        return ok;
    }();
    (void)ready;
}

long ToMilliseconds(float seconds) {
    // curl reads 0 as "no timeout", so a zero, negative or NaN setting becomes the shortest.
    if (!(seconds > 0)) return 1;
    return static_cast<long>(std::min(static_cast<double>(seconds) * 1000.0, 1e9));
}

std::string ForLog(std::string_view url) {
    return AddressForLog(url);
}

bool IsSuccessStatus(int status) {
    return status >= 200 && status <= 299;
}

struct BodySink {
    std::string body;
    std::size_t limit = 0;
    // True for a read that wants only the first `limit` bytes; false when more is an error.
    bool stopAtLimit = false;
    bool stoppedAtLimit = false;
    bool overflowed = false;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& sink = *static_cast<BodySink*>(user);
    const std::size_t bytes = size * count;
    const std::size_t room = sink.limit - sink.body.size();
    if (bytes > room) {
        sink.body.append(data, room);
        (sink.stopAtLimit ? sink.stoppedAtLimit : sink.overflowed) = true;
        return 0;  // anything but `bytes` ends the transfer
    }
    sink.body.append(data, bytes);
    if (sink.stopAtLimit && bytes > 0 && sink.body.size() == sink.limit) {
        // Enough read: stop now rather than wait for more of a slow or endless body.
        sink.stoppedAtLimit = true;
        return 0;
    }
    return bytes;
}

// Counts the header bytes that arrived: a transfer that ran out of room while reading them
// failed on the server's headers, not on this machine's memory.
std::size_t CountHeader(char*, std::size_t size, std::size_t count, void* user) {
    *static_cast<std::size_t*>(user) += size * count;
    return size * count;
}

int CheckCancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// One GET on the calling thread. `readAtMost` bytes are read and the rest skipped; beyond
// the client's cap the body is an error. `cancelled`, when given, aborts the transfer.
HttpResponse Transfer(const std::string& url, const HttpOptions& options, std::size_t readAtMost,
                      const std::atomic<bool>* cancelled) {
    HttpResponse response;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        response.error = "could not start a transfer";
        return response;
    }
    BodySink sink;
    sink.stopAtLimit = readAtMost <= options.maxBodyBytes;
    sink.limit = sink.stopAtLimit ? readAtMost : options.maxBodyBytes;
    char errorText[CURL_ERROR_SIZE] = {};

    CURL* handle = curl.get();
    // Refusing to run when a safety option does not take, rather than fetching without it.
    const bool configured =
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str()) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                         ToMilliseconds(options.connectTimeoutSeconds)) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, ToMilliseconds(options.totalTimeoutSeconds)) ==
            CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK;
    if (!configured) {
        response.error = "could not configure the transfer";
        return response;
    }
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    std::size_t headerBytes = 0;
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, CountHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &headerBytes);
    if (cancelled) {
        curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, CheckCancelled);
        curl_easy_setopt(handle, CURLOPT_XFERINFODATA, cancelled);
    }

    const CURLcode code = curl_easy_perform(handle);
    long status = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    response.status = static_cast<int>(status);
    response.body = std::move(sink.body);
    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && sink.stoppedAtLimit)) {
        response.transportOk = true;
    } else if (code == CURLE_WRITE_ERROR && sink.overflowed) {
        response.error = "body larger than " + std::to_string(options.maxBodyBytes) + " bytes";
    } else if (code == CURLE_OUT_OF_MEMORY && (headerBytes > 0 || status != 0)) {
        // libcurl refuses a header line or header block past its own limit this way.
        response.error = "response headers too large";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        response.error = "cancelled";
    } else {
        response.error = errorText[0] ? errorText : curl_easy_strerror(code);
    }
    return response;
}

using detail::Outcome;

Outcome Download(const std::string& url, bool picture, std::size_t readAtMost,
                 const HttpOptions& options, const std::atomic<bool>& cancelled) {
    HttpResponse response = Transfer(url, options, readAtMost, &cancelled);
    Outcome outcome;
    outcome.status = response.status;
    outcome.text = std::move(response.body);
    if (!response.transportOk) {
        outcome.error = std::move(response.error);
    } else if (!IsSuccessStatus(response.status)) {
        outcome.error = "HTTP status " + std::to_string(response.status);
    } else if (picture) {
        outcome.succeeded = DecodePicture(outcome.text, options, outcome.picture, outcome.error);
    } else {
        outcome.succeeded = true;
    }
    return outcome;
}

}  // namespace

struct HttpClient::State {
    using Finished = detail::Finished;

    // Guards everything below except `cancelled`; `pending` is changed under it only.
    std::mutex mutex;
    std::condition_variable finishedChanged;
    std::atomic<bool> cancelled{false};
    std::uint64_t nextSequence = 0;
    // Issued and not yet delivered. Read without the lock, so that a frame with nothing in
    // flight pumps without locking; it covers every finished result and exited thread.
    std::atomic<std::size_t> pending{0};
    std::size_t running = 0;  // workers still transferring
    std::vector<Finished> finished;
    std::map<std::uint64_t, std::thread> threads;
    std::vector<std::uint64_t> exited;  // threads that are done and may be joined
};

HttpClient::HttpClient(HttpOptions options) : options_(options), state_(std::make_unique<State>()) {
    EnsureCurlReady();
}

HttpClient::~HttpClient() {
    // Workers notice the flag in curl's progress callback (called at least once a second),
    // so this returns well within the request timeouts.
    state_->cancelled = true;
    std::map<std::uint64_t, std::thread> threads;
    {
        std::lock_guard lock(state_->mutex);
        threads.swap(state_->threads);
    }
    for (auto& [sequence, thread] : threads) thread.join();
}

HttpResponse HttpClient::Get(const std::string& url, std::size_t readAtMost) {
    HttpResponse response = Transfer(url, options_, readAtMost, nullptr);
    if (!response.transportOk) {
        Log::Warning("HTTP: GET " + ForLog(url) + " failed: " + response.error);
    } else if (!IsSuccessStatus(response.status)) {
        Log::Warning("HTTP: GET " + ForLog(url) + " answered status " +
                     std::to_string(response.status));
    }
    return response;
}

std::shared_ptr<HttpRequest> HttpClient::Start(const std::string& url, bool picture,
                                               std::size_t readAtMost) {
    auto request = std::make_shared<HttpRequest>(url);
    State& state = *state_;
    std::lock_guard lock(state.mutex);
    const std::uint64_t sequence = state.nextSequence++;
    state.pending.fetch_add(1, std::memory_order_release);
    try {
        state.threads.emplace(
            sequence,
            std::thread([&state, sequence, request, url, picture, readAtMost, options = options_] {
                Outcome outcome = Download(url, picture, readAtMost, options, state.cancelled);
                std::lock_guard lock(state.mutex);
                state.finished.push_back({sequence, request, std::move(outcome)});
                state.exited.push_back(sequence);
                --state.running;
                state.finishedChanged.notify_all();
            }));
        ++state.running;
    } catch (const std::system_error& error) {
        Outcome outcome;
        outcome.error = std::string("could not start a download thread: ") + error.what();
        state.finished.push_back({sequence, request, std::move(outcome)});
    }
    return request;
}

void HttpClient::Pump() {
    State& state = *state_;
    // Nothing issued is undelivered, so no result, thread or wait is due: most frames.
    if (state.pending.load(std::memory_order_acquire) == 0) return;
    std::vector<State::Finished> ready;
    std::vector<std::thread> exited;
    bool timedOut = false;
    {
        std::unique_lock lock(state.mutex);
        if (deterministic_ && state.running > 0) {
            // Every transfer ends by its own timeout; the extra second covers decoding.
            const auto limit =
                std::chrono::milliseconds(ToMilliseconds(options_.totalTimeoutSeconds) + 1000);
            timedOut = !state.finishedChanged.wait_for(lock, limit,
                                                       [&state] { return state.running == 0; });
        }
        ready.swap(state.finished);
        state.pending.fetch_sub(ready.size(), std::memory_order_release);
        for (const std::uint64_t sequence : state.exited) {
            const auto found = state.threads.find(sequence);
            exited.push_back(std::move(found->second));
            state.threads.erase(found);
        }
        state.exited.clear();
    }
    // A worker may still be on its way out after handing over its result.
    for (auto& thread : exited) thread.join();
    if (timedOut) Log::Warning("HTTP: a request outlived its timeout; it is delivered later");

    detail::DeliverInIssueOrder(ready);
}

std::string PageAddress(std::string_view /*path*/) {
    return {};  // no page: the desktop's addresses come from its options or its loopback server
}

std::size_t HttpClient::PendingCount() const {
    return state_->pending.load(std::memory_order_acquire);
}

}  // namespace engine::net
