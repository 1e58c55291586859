#pragma once
/// HTTP downloads for the game: a blocking GET for quick checks, and text and picture
/// downloads on worker threads whose results are handed over on the main thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::net {

/// Limits every request of one client obeys.
struct HttpOptions {
    /// Seconds to wait for the connection to open (real time).
    float connectTimeoutSeconds = 3;
    /// Seconds the whole request may take, connecting included (real time).
    float totalTimeoutSeconds = 8;
    /// Longest body accepted; a longer one is cut off and the request fails.
    std::size_t maxBodyBytes = 1 << 20;
    /// Widest and tallest picture decoded, in pixels; larger ones fail before decoding.
    int maxPictureSide = 4096;
    /// Most bytes a decoded picture may take (4 a pixel); larger ones fail before decoding.
    std::size_t maxPictureBytes = 16 * 1024 * 1024;
};

/// What a blocking GET got back.
struct HttpResponse {
    /// HTTP status, 0 when no response arrived.
    int status = 0;
    /// The body, or as much of it as was asked for.
    std::string body;
    /// Why the transfer failed ("body larger than N bytes", a connection error...); empty when
    /// it did not. A non-2xx status is not a transfer error.
    std::string error;
    /// True when a response arrived and its body was read whole (or up to the asked limit).
    bool transportOk = false;
};

namespace detail {
/// Hands a block of pixels back to whoever made it.
struct ReleasePixels {
    void (*release)(void*) = nullptr;
    void operator()(std::uint8_t* data) const {
        if (release) release(data);
    }
};
struct Finished;
/// Hands finished transfers to their requests (both builds' clients; see http_delivery.h).
void DeliverInIssueOrder(std::vector<Finished>& finished);
}  // namespace detail

/// Bytes in one block that is only ever moved: a decoded picture keeps the block the decoder
/// made, so its pixels are never copied.
class PixelBytes {
public:
    /// No bytes.
    PixelBytes() = default;
    /// Takes `size` bytes at `data`, handed back to `release` at the end.
    PixelBytes(std::uint8_t* data, std::size_t size, void (*release)(void*))
        : data_(data, detail::ReleasePixels{release}), size_(size) {}

    const std::uint8_t* data() const { return data_.get(); }
    std::size_t size() const { return data_ ? size_ : 0; }
    bool empty() const { return size() == 0; }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + size(); }
    std::uint8_t operator[](std::size_t index) const { return data_.get()[index]; }
    /// The bytes as a vector, for comparisons in tests and tools.
    std::vector<std::uint8_t> ToVector() const { return {begin(), end()}; }

private:
    std::unique_ptr<std::uint8_t, detail::ReleasePixels> data_;
    std::size_t size_ = 0;
};

/// A decoded picture: `width` × `height` pixels, 4 bytes (RGBA) each, rows top to bottom.
struct Picture {
    /// Pixels across; 0 when there is no picture.
    int width = 0;
    /// Pixels down; 0 when there is no picture.
    int height = 0;
    /// width × height × 4 bytes.
    PixelBytes rgba;
};

/// One asynchronous download. Its results may be read once IsDone is true; until then they are
/// empty. Read it on the thread that pumps its client.
class HttpRequest {
public:
    /// True once HttpClient::Pump has delivered the result (only ever set inside Pump).
    bool IsDone() const { return done_; }
    /// True when done with a 2xx status, the body within the size limit and, for a picture,
    /// a PNG that decoded.
    bool Succeeded() const { return succeeded_; }
    /// Why the request failed; empty while pending or after success.
    const std::string& Error() const { return error_; }
    /// The body as received (also for pictures and failed statuses).
    const std::string& Text() const { return text_; }
    /// The decoded picture; empty unless a picture request succeeded.
    const Picture& GetPicture() const { return *picture_; }
    /// The same picture, to keep beyond the request without copying its pixels.
    std::shared_ptr<const Picture> SharedPicture() const { return picture_; }
    /// HTTP status, 0 while pending or when no response arrived.
    int Status() const { return status_; }
    /// The address that was requested.
    const std::string& Url() const { return url_; }

    /// Made by HttpClient only; public for std::make_shared.
    explicit HttpRequest(std::string url) : url_(std::move(url)) {}

private:
    friend class HttpClient;
    friend void detail::DeliverInIssueOrder(std::vector<detail::Finished>& finished);

    std::string url_;
    std::string text_;
    std::string error_;
    std::shared_ptr<const Picture> picture_ = std::make_shared<const Picture>();
    int status_ = 0;
    bool succeeded_ = false;
    bool done_ = false;
};

/// Runs HTTP(S) GETs with timeouts, a body size cap, TLS verification and a few redirects at
/// most; other schemes (file://, ftp://...) are refused. Asynchronous requests run on worker
/// threads and are delivered by Pump on the caller's (main) thread. Destroying the client
/// aborts requests still running.
///
/// In the browser the requests are the browser's own (fetch): it verifies TLS, follows
/// redirects (to http and https only) and applies its cross-origin rules; results are delivered
/// by Pump just the same. There the browser hands over no part of a body before all of it has
/// arrived, so a read that stops at `readAtMost` before the end succeeds with the status and an
/// empty body, and the blocking `Get` fails at once: the page cannot wait on its main thread.
class HttpClient {
public:
    /// A client whose requests all obey `options`.
    explicit HttpClient(HttpOptions options = {});
    /// Aborts running requests (they never complete) and joins their threads.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Blocking GET on the calling thread that stops after `readAtMost` body bytes; stopping
    /// there is a success, so an endless body cannot hang it. Past maxBodyBytes the body is an
    /// error as usual. Failures and non-2xx statuses are logged as warnings.
    HttpResponse Get(const std::string& url, std::size_t readAtMost);
    /// Starts downloading `url` as text.
    std::shared_ptr<HttpRequest> GetTextAsync(const std::string& url);
    /// Starts downloading the first `readAtMost` bytes of `url` as text; stopping there is a
    /// success, as for the blocking Get, so a slow or endless body never holds it up longer.
    std::shared_ptr<HttpRequest> GetTextAsync(const std::string& url, std::size_t readAtMost);
    /// Starts downloading `url` as a PNG picture, decoded to RGBA off the main thread; other
    /// formats are refused by their signature.
    std::shared_ptr<HttpRequest> GetPictureAsync(const std::string& url);

    /// Delivers finished requests (in the order they were issued); a failure is for the one who
    /// asked to log, once. Call once a frame on the main thread; with nothing in flight it takes
    /// no lock.
    void Pump();
    /// When on, Pump first waits (real time, at most the total timeout plus a second) for every
    /// request issued before it, so each one completes on the first Pump after it was issued
    /// and runs replay identically.
    void SetDeterministic(bool on) { deterministic_ = on; }
    /// Requests issued and not yet delivered by Pump.
    std::size_t PendingCount() const;
    /// The limits this client was made with.
    const HttpOptions& Options() const { return options_; }

private:
    struct State;
    std::shared_ptr<HttpRequest> Start(const std::string& url, bool picture,
                                       std::size_t readAtMost);

    HttpOptions options_;
    bool deterministic_ = false;
    std::unique_ptr<State> state_;
};

/// The address of `path` ("/config/remote.json") on the server the game's page came from, such
/// as "http://192.168.1.20:8000/config/remote.json": in the browser that server answers what
/// the desktop's loopback server does. Empty on the desktop, which has no page.
std::string PageAddress(std::string_view path);

/// `url` as it may be logged: without its query, fragment or user info, which may hold keys
/// or passwords.
std::string AddressForLog(std::string_view url);

}  // namespace engine::net
