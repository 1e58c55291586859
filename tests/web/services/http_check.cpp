// The web build's HTTP client against the check server: texts, statuses, the body cap with and
// without a length, a read that stops at its limit on an endless body, a stalled answer timing
// out, a PNG decoded and a text refused as one, other schemes refused, the blocking GET
// refused, and a client destroyed with requests running. Runs in headless
// Chromium (the fetch layer needs a browser); prints and posts "PASS http" or the failures.

#include <emscripten/emscripten.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "check_report.h"
#include "engine/http.h"

namespace {

using engine::net::HttpClient;
using engine::net::HttpRequest;
using parkour::webcheck::Check;
using parkour::webcheck::Report;

struct Expected {
    std::string what;
    std::shared_ptr<HttpRequest> request;
    bool succeeded;
    int status;
    std::string textStart;   // the text begins so ("" checks nothing)
    std::string errorStart;  // the error begins so ("" wants none)
};

struct Run {
    std::unique_ptr<HttpClient> client;
    std::vector<Expected> expected;
    double startedMs = 0;
    bool ok = true;
};

Run& TheRun() {
    static Run run;
    return run;
}

std::string Page(const std::string& path) {
    return engine::net::PageAddress(path);
}

void Expect(const std::string& what, std::shared_ptr<HttpRequest> request, bool succeeded,
            int status, std::string textStart, std::string errorStart) {
    TheRun().expected.push_back(
        {what, std::move(request), succeeded, status, std::move(textStart), std::move(errorStart)});
}

bool Matches(const Expected& e) {
    const HttpRequest& r = *e.request;
    const bool ok =
        r.Succeeded() == e.succeeded && (e.status < 0 || r.Status() == e.status) &&
        r.Text().rfind(e.textStart, 0) == 0 &&
        (e.errorStart.empty() ? r.Error().empty() : r.Error().rfind(e.errorStart, 0) == 0);
    if (!ok) {
        std::cout << "FAIL " << e.what << ": succeeded " << r.Succeeded() << ", status "
                  << r.Status() << ", " << r.Text().size() << " bytes, error \"" << r.Error()
                  << "\"" << std::endl;
    }
    return ok;
}

void Finish() {
    Run& run = TheRun();
    for (const Expected& e : run.expected) run.ok = Matches(e) && run.ok;
    const auto& picture = run.expected[5].request->GetPicture();
    run.ok = Check(picture.width == 2 && picture.height == 1 && picture.rgba.size() == 8 &&
                       picture.rgba[0] == 255 && picture.rgba[7] == 128,
                   "the PNG decodes to its two pixels") &&
             run.ok;
    // Requests still running when their client goes are dropped without a callback after.
    auto doomed = std::make_unique<HttpClient>();
    auto dropped = doomed->GetTextAsync(Page("/endless"));
    doomed.reset();
    run.ok = Check(!dropped->IsDone(), "a request of a destroyed client never completes") && run.ok;
    run.client.reset();
    Report(run.ok, "http");
}

void Frame(void*) {
    Run& run = TheRun();
    run.client->Pump();
    if (run.client->PendingCount() > 0 && emscripten_get_now() - run.startedMs < 20000) {
        emscripten_async_call(Frame, nullptr, 16);
        return;
    }
    run.ok = Check(run.client->PendingCount() == 0, "every request ends within its timeouts");
    Finish();
}

void Start() {
    Run& run = TheRun();
    engine::net::HttpOptions options;
    options.connectTimeoutSeconds = 1;
    options.totalTimeoutSeconds = 2;
    options.maxBodyBytes = 1 << 20;
    run.client = std::make_unique<HttpClient>(options);
    HttpClient& http = *run.client;
    const std::string origin = Page("");
    if (!Check(origin.rfind("http://127.0.0.1:", 0) == 0, "the page's address is its origin")) {
        Report(false, "http");
        return;
    }
    Expect("a text", http.GetTextAsync(Page("/text")), true, 200, "hello from the page's server",
           "");
    Expect("a missing page", http.GetTextAsync(Page("/missing")), false, 404, "no such page",
           "HTTP status 404");
    Expect("a body past the cap", http.GetTextAsync(Page("/big")), false, -1, "",
           "body larger than 1048576 bytes");
    Expect("an unsized body past the cap", http.GetTextAsync(Page("/big-unsized")), false, -1, "",
           "body larger than 1048576 bytes");
    Expect("an endless body read up to its limit", http.GetTextAsync(Page("/endless"), 80), true,
           200, "", "");
    Expect("a picture", http.GetPictureAsync(Page("/picture.png")), true, 200, "\x89PNG", "");
    Expect("a text is no picture", http.GetPictureAsync(Page("/text")), false, 200, "",
           "not a PNG picture");
    Expect("a stalled answer", http.GetTextAsync(Page("/stall")), false, 0, "",
           "no answer within 1 s");
    Expect("a file address", http.GetTextAsync("file:///etc/passwd"), false, 0, "",
           "only http and https addresses");
    Expect("a malformed address", http.GetTextAsync("http://[::1"), false, 0, "",
           "the address is malformed");
    Expect("a short read of a small page", http.GetTextAsync(Page("/connectivity.txt"), 80), true,
           200, "reachable", "");
    const engine::net::HttpResponse blocking = http.Get(Page("/text"), 80);
    run.ok = Check(!blocking.transportOk && !blocking.error.empty(),
                   "the blocking GET is refused at once") &&
             run.ok;
    run.startedMs = emscripten_get_now();
    emscripten_async_call(Frame, nullptr, 0);
}

}  // namespace

int main() {
    Start();
    return 0;
}
