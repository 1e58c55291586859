// HTTP in the browser: the browser's own requests through the fetch layer, delivered by Pump
// as on the desktop. There are no threads: the fetch callbacks come from the browser's event
// loop between frames, and Pump hands their results over in the order they were issued.

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/http.h"
#include "engine/log.h"
#include "http_delivery.h"
#include "picture_decoder.h"

namespace engine::net {
namespace {

constexpr unsigned short kHeadersReceived = 2;  // XMLHttpRequest's readyState

// Stops the browser's request behind `fetchId` at once; its callbacks are not called after.
// (JavaScript: kept out of the formatter)
// clang-format off
EM_JS(void, parkour_fetch_abort, (unsigned int fetchId), {
    var xhr = Fetch.xhrs[fetchId - 1];
    if (!xhr) return;
    xhr.onload = xhr.onerror = xhr.ontimeout = xhr.onprogress = xhr.onreadystatechange = null;
    xhr.abort();
});
// clang-format on

// Whether the browser can open `url` at all: opening a malformed address throws, which must not
// unwind through the game.
// (JavaScript: kept out of the formatter)
// clang-format off
EM_JS(int, parkour_fetch_address_valid, (const char* url), {
    try {
        new URL(UTF8ToString(url));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// (JavaScript: kept out of the formatter)
// clang-format off
EM_JS(int, parkour_page_origin, (char* out, int size), {
    var origin = (typeof location != "undefined" && location.origin) ? location.origin : "";
    if (origin == "null") origin = "";  // a page opened from a file has no origin to ask
    stringToUTF8(origin, out, size);
    return lengthBytesUTF8(origin);
});
// clang-format on

double SecondsOrShortest(float seconds) {
    return seconds > 0 ? static_cast<double>(seconds) : 0.001;  // 0, negative or NaN
}

unsigned int ToMilliseconds(float seconds) {
    return static_cast<unsigned int>(std::min(SecondsOrShortest(seconds) * 1000.0, 1e9));
}

std::string SecondsText(double seconds) {
    std::string text = std::to_string(seconds);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

bool IsSuccessStatus(int status) {
    return status >= 200 && status <= 299;
}

// Only web addresses: the browser would read some other schemes (blob:, data:) on its own.
bool IsWebAddress(std::string_view url) {
    const auto startsWith = [url](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

std::string SchemeOf(std::string_view url) {
    const std::size_t colon = url.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(url.substr(0, colon));
}

using detail::Outcome;

}  // namespace

struct HttpClient::State {
    // One request in the browser's hands.
    struct Transfer {
        State* state = nullptr;
        std::uint64_t sequence = 0;
        std::shared_ptr<HttpRequest> request;
        bool picture = false;
        std::size_t readAtMost = SIZE_MAX;
        emscripten_fetch_t* fetch = nullptr;
        double startedMs = 0;
    };
    using Finished = detail::Finished;

    HttpOptions options;
    std::uint64_t nextSequence = 0;
    std::map<std::uint64_t, std::unique_ptr<Transfer>> running;
    std::vector<Finished> finished;

    // A read that wants only the first `readAtMost` bytes; more is then no error.
    bool StopsAtLimit(const Transfer& transfer) const {
        return transfer.readAtMost <= options.maxBodyBytes;
    }

    void Finish(Transfer& transfer, Outcome outcome) {
        finished.push_back({transfer.sequence, transfer.request, std::move(outcome)});
        if (emscripten_fetch_t* fetch = transfer.fetch) {
            fetch->__attributes.onerror = nullptr;  // done: closing it reports nothing
            emscripten_fetch_close(fetch);
        }
        running.erase(transfer.sequence);  // frees `transfer`
    }

    // Ends a request the browser still runs, with `outcome`.
    void Stop(Transfer& transfer, Outcome outcome) {
        if (transfer.fetch) {
            parkour_fetch_abort(transfer.fetch->id);
            emscripten_fetch_t* fetch = transfer.fetch;
            transfer.fetch = nullptr;
            fetch->__attributes.onerror = nullptr;  // closing a running request reports it
            emscripten_fetch_close(fetch);
        }
        Finish(transfer, std::move(outcome));
    }

    Outcome Completed(const Transfer& transfer, const emscripten_fetch_t& fetch) const {
        Outcome outcome;
        outcome.status = fetch.status;
        const auto bytes = static_cast<std::size_t>(fetch.numBytes);
        const bool stopsAtLimit = StopsAtLimit(transfer);
        if (!stopsAtLimit && bytes > options.maxBodyBytes) {
            if (fetch.data) outcome.text.assign(fetch.data, options.maxBodyBytes);
            outcome.error = "body larger than " + std::to_string(options.maxBodyBytes) + " bytes";
            return outcome;
        }
        if (fetch.data) {
            outcome.text.assign(fetch.data,
                                stopsAtLimit ? std::min(bytes, transfer.readAtMost) : bytes);
        }
        if (!IsSuccessStatus(outcome.status)) {
            outcome.error = "HTTP status " + std::to_string(outcome.status);
        } else if (transfer.picture) {
            outcome.succeeded =
                DecodePicture(outcome.text, options, outcome.picture, outcome.error);
        } else {
            outcome.succeeded = true;
        }
        return outcome;
    }

    Outcome Failed(const Transfer& transfer, const emscripten_fetch_t& fetch) const {
        if (fetch.status != 0) return Completed(transfer, fetch);  // an answer, not 2xx
        Outcome outcome;
        const double elapsed = (emscripten_get_now() - transfer.startedMs) / 1000.0;
        const double limit = SecondsOrShortest(options.totalTimeoutSeconds);
        if (elapsed >= limit * 0.95) {
            outcome.error = "no complete answer within " + SecondsText(limit) + " s (timed out)";
        } else {
            // The browser tells the page no more than this, whatever went wrong.
            outcome.error =
                "the request failed (the server is unreachable, refused it, or the browser's "
                "cross-origin rules withheld the answer)";
        }
        return outcome;
    }

    // How far the body has come: stops a body past the cap, and a read with enough of it.
    void Progressed(Transfer& transfer, const emscripten_fetch_t& fetch) {
        const std::uint64_t loaded = fetch.dataOffset + fetch.numBytes;
        const std::uint64_t total = fetch.totalBytes;  // 0 when the server did not say
        if (StopsAtLimit(transfer)) {
            // A body already whole is about to be delivered with its bytes.
            if (loaded < transfer.readAtMost || (total != 0 && total <= loaded)) return;
            Outcome outcome;
            outcome.status = fetch.status;
            if (IsSuccessStatus(outcome.status)) {
                outcome.succeeded = true;
            } else {
                outcome.error = "HTTP status " + std::to_string(outcome.status);
            }
            Stop(transfer, std::move(outcome));
            return;
        }
        if (loaded > options.maxBodyBytes || total > options.maxBodyBytes) {
            Outcome outcome;
            outcome.status = fetch.status;
            outcome.error = "body larger than " + std::to_string(options.maxBodyBytes) + " bytes";
            Stop(transfer, std::move(outcome));
        }
    }

    // The browser gives no connect timeout of its own: a request whose answer has not begun
    // within it is given up, as the desktop gives up a connection that does not open.
    void CheckConnectTimeouts() {
        const double limit = SecondsOrShortest(options.connectTimeoutSeconds);
        const double now = emscripten_get_now();
        std::vector<Transfer*> late;
        for (auto& [sequence, transfer] : running) {
            if (transfer->fetch && transfer->fetch->readyState < kHeadersReceived &&
                (now - transfer->startedMs) / 1000.0 >= limit) {
                late.push_back(transfer.get());
            }
        }
        for (Transfer* transfer : late) {
            Outcome outcome;
            outcome.error = "no answer within " + SecondsText(limit) + " s (connect timed out)";
            Stop(*transfer, std::move(outcome));
        }
    }

    // The browser may fail a request inside emscripten_fetch, before its handle is kept.
    static Transfer& Of(emscripten_fetch_t* fetch) {
        auto& transfer = *static_cast<Transfer*>(fetch->userData);
        transfer.fetch = fetch;
        return transfer;
    }
    static void OnSuccess(emscripten_fetch_t* fetch) {
        Transfer& transfer = Of(fetch);
        transfer.state->Finish(transfer, transfer.state->Completed(transfer, *fetch));
    }
    static void OnError(emscripten_fetch_t* fetch) {
        Transfer& transfer = Of(fetch);
        transfer.state->Finish(transfer, transfer.state->Failed(transfer, *fetch));
    }
    static void OnProgress(emscripten_fetch_t* fetch) {
        Transfer& transfer = Of(fetch);
        transfer.state->Progressed(transfer, *fetch);
    }
};

HttpClient::HttpClient(HttpOptions options) : options_(options), state_(std::make_unique<State>()) {
    state_->options = options_;
}

HttpClient::~HttpClient() {
    // Requests still running never complete: the browser drops them and calls back no more.
    while (!state_->running.empty()) {
        State::Transfer& transfer = *state_->running.begin()->second;
        state_->Stop(transfer, Outcome{});
    }
}

HttpResponse HttpClient::Get(const std::string& url, std::size_t /*readAtMost*/) {
    // Waiting here would freeze the page, and the browser allows no timeout on a request that
    // blocks its main thread: the asynchronous requests are the only ones in the browser.
    HttpResponse response;
    response.error =
        "a blocking GET cannot run on the browser's main thread (use an asynchronous request)";
    Log::Warning("HTTP: GET " + AddressForLog(url) + " failed: " + response.error);
    return response;
}

std::shared_ptr<HttpRequest> HttpClient::Start(const std::string& url, bool picture,
                                               std::size_t readAtMost) {
    auto request = std::make_shared<HttpRequest>(url);
    State& state = *state_;
    auto transfer = std::make_unique<State::Transfer>();
    transfer->state = &state;
    transfer->sequence = state.nextSequence++;
    transfer->request = request;
    transfer->picture = picture;
    transfer->readAtMost = readAtMost;
    if (!IsWebAddress(url) || !parkour_fetch_address_valid(url.c_str())) {
        Outcome outcome;
        outcome.error = IsWebAddress(url) ? "the address is malformed"
                                          : "only http and https addresses are fetched, not \"" +
                                                SchemeOf(url) + "\"";
        state.finished.push_back({transfer->sequence, request, std::move(outcome)});
        return request;
    }
    emscripten_fetch_attr_t attributes;
    emscripten_fetch_attr_init(&attributes);
    std::strcpy(attributes.requestMethod, "GET");
    // Straight from the network into memory: never from or into the fetch layer's own cache.
    attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    attributes.timeoutMSecs = ToMilliseconds(options_.totalTimeoutSeconds);
    attributes.userData = transfer.get();
    attributes.onsuccess = &State::OnSuccess;
    attributes.onerror = &State::OnError;
    attributes.onprogress = &State::OnProgress;
    const std::uint64_t sequence = transfer->sequence;
    transfer->startedMs = emscripten_get_now();
    State::Transfer& started = *state.running.emplace(sequence, std::move(transfer)).first->second;
    emscripten_fetch_t* fetch = emscripten_fetch(&attributes, url.c_str());
    // A request the browser refused at once has already finished through its error callback.
    if (!state.running.contains(sequence)) return request;
    started.fetch = fetch;
    if (!fetch) {
        Outcome outcome;
        outcome.error = "the browser could not start the request";
        state.Finish(started, std::move(outcome));
    }
    return request;
}

void HttpClient::Pump() {
    State& state = *state_;
    if (state.running.empty() && state.finished.empty()) return;
    if (deterministic_) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            Log::Warning(
                "HTTP: the browser cannot wait for a request within a frame; requests "
                "are delivered when they end");
        }
    }
    state.CheckConnectTimeouts();
    std::vector<State::Finished> ready;
    ready.swap(state.finished);
    detail::DeliverInIssueOrder(ready);
}

std::size_t HttpClient::PendingCount() const {
    return state_->running.size() + state_->finished.size();
}

std::string PageAddress(std::string_view path) {
    char origin[512];
    const int length = parkour_page_origin(origin, static_cast<int>(sizeof origin));
    if (length <= 0 || length >= static_cast<int>(sizeof origin)) return {};
    std::string address(origin, static_cast<std::size_t>(length));
    if (!path.empty() && path.front() != '/') address.push_back('/');
    return address.append(path);
}

}  // namespace engine::net
