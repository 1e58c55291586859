// The HTTP client against servers that misbehave in every way we could think of: each must end
// with a clear reason by the client's own timeout, never hang, crash or pass for a success.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/socket.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/http.h"
#include "engine/json_reader.h"
#include "engine/log.h"
#include "hostile_server.h"

namespace engine::net {
namespace {

using testing::HostileConnection;
using testing::HostileServer;

// 131072 bytes, the figure that the expected "body larger than" messages spell out; change both
// together.
constexpr std::size_t kCap = 128 * 1024;

// Each header passed in must end with its own CRLF, because the closing header and the blank line
// are appended directly after it.
std::string Head(int status, const std::string& headers = "") {
    return "HTTP/1.1 " + std::to_string(status) + " Whatever\r\n" + headers +
           "Connection: close\r\n\r\n";
}

// The length is taken from the body itself, so these answers are well formed and only their status
// or size can make them fail.
std::string Sized(int status, const std::string& body) {
    return Head(status, "Content-Length: " + std::to_string(body.size()) + "\r\n") + body;
}

void Answer(const HostileConnection& c, int status, const std::string& body) {
    c.Send(Sized(status, body));
}

// At one byte every 50 ms the promised 100000 bytes would take over 80 minutes. Data keeps
// arriving, so only a limit on the total time ends the request. The loop stops when the client
// hangs up or the server shuts down.
void DripForever(const HostileConnection& c) {
    if (!c.Send(Head(200, "Content-Length: 100000\r\n"))) return;
    while (c.Pause(0.05) && c.Send("x")) {
    }
}

// Chunk sizes are hexadecimal, so 400 means 1024 bytes. With no Content-Length the client can only
// count as it reads: 128 chunks fill the cap exactly and the next one exceeds it.
void EndlessChunks(const HostileConnection& c) {
    if (!c.Send(Head(200, "Transfer-Encoding: chunked\r\n"))) return;
    const std::string chunk = "400\r\n" + std::string(0x400, 'e') + "\r\n";
    while (!c.Stopping() && c.Send(chunk)) {
    }
}

// Sends 100 of the 1000 bytes promised, then waits so that they can arrive before the reset. The
// reset itself goes out when HostileServer closes the socket after this returns.
void ResetMidBody(const HostileConnection& c) {
    c.Send(Head(200, "Content-Length: 1000\r\n") + std::string(100, 'r'));
    c.Pause(0.05);
    // Closing with a zero linger time sends a reset instead of an orderly end.
    linger abort{1, 0};
    ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

// Sends nothing and so never notices the client leaving; the thread ends only when the server is
// stopping.
void Silent(const HostileConnection& c) {
    while (c.Pause(0.05)) {
    }
}

struct Case {
    const char* path;
    HostileServer::Behaviour behaviour;
    bool succeeds;
    const char* error;  // a part of the reason the request failed with
};

class HostileServerTest : public ::testing::Test {
protected:
    // Short limits keep the hanging cases quick: the ones that never finish are over after 1.5
    // seconds.
    static HttpOptions Options() {
        HttpOptions options;
        options.connectTimeoutSeconds = 1;
        options.totalTimeoutSeconds = 1.5f;
        options.maxBodyBytes = kCap;
        return options;
    }
};

TEST_F(HostileServerTest, EachMisbehaviourFailsWithItsReasonByTheTimeout) {
    // The order matters: the checks after the loop pick entries 3 and 6 by index, so new cases
    // belong at the end.
    const std::vector<Case> cases = {
        {"/drip", DripForever, false, "timed out"},
        {"/silent", Silent, false, "timed out"},
        {"/endless", EndlessChunks, false, "body larger than 131072 bytes"},
        {"/exactly-the-cap", [](auto& c) { Answer(c, 200, std::string(kCap, 'c')); }, true, ""},
        {"/cap-and-one", [](auto& c) { Answer(c, 200, std::string(kCap + 1, 'c')); }, false,
         "body larger than 131072 bytes"},
        {"/loop", [](auto& c) { c.Send(Head(302, "Location: /loop\r\nContent-Length: 0\r\n")); },
         false, "redirects"},
        {"/to-file",
         [](auto& c) {
             // The target has another scheme than the request, and the client must refuse it
             // instead of following the redirect.
             c.Send(Head(302, "Location: file:///etc/passwd\r\nContent-Length: 0\r\n"));
         },
         false, "file"},
        {"/reset", ResetMidBody, false, "reset"},
        {"/unavailable", [](auto& c) { Answer(c, 503, "down for maintenance"); }, false,
         "HTTP status 503"},
        {"/huge-headers",
         [](auto& c) {
             // The body is only two bytes, so nothing but the size of the headers can make this
             // request fail.
             c.Send(
                 Head(200, "X-Padding: " + std::string(300000, 'h') + "\r\nContent-Length: 2\r\n") +
                 "{}");
         },
         false, "response headers too large"},
    };
    HostileServer server;
    ASSERT_TRUE(server.Start());
    // Adding paths after Start is fine, since On takes the server's lock and no request has been
    // sent yet.
    for (const Case& c : cases) server.On(c.path, c.behaviour);

    LogCapture log;
    HttpClient client(Options());
    std::vector<std::shared_ptr<HttpRequest>> requests;
    // All requests are started before the Pump, so their timeouts run side by side instead of
    // adding up.
    for (const Case& c : cases) requests.push_back(client.GetTextAsync(server.Url(c.path)));
    // Deterministic: one Pump waits for every request, and at most the total timeout plus a
    // second; a request still running after that would be a hang.
    client.SetDeterministic(true);
    client.Pump();
    EXPECT_FALSE(log.Contains(LogLevel::Warning, "outlived its timeout"));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const HttpRequest& request = *requests[i];
        ASSERT_TRUE(request.IsDone()) << c.path;
        EXPECT_EQ(request.Succeeded(), c.succeeds) << c.path << ": " << request.Error();
        if (c.succeeds) {
            EXPECT_EQ(request.Error(), "") << c.path;
        } else {
            EXPECT_NE(request.Error().find(c.error), std::string::npos)
                << c.path << ": " << request.Error();
        }
        // Holds for failed requests too: whatever text they keep must not exceed the cap.
        EXPECT_LE(request.Text().size(), kCap) << c.path;
    }
    EXPECT_EQ(requests[3]->Text(), std::string(kCap, 'c'));
    EXPECT_EQ(requests[6]->Text().find("root:"), std::string::npos) << "no local file is read";

    // The blocking GET ends by the same limits.
    for (const char* path : {"/drip", "/silent", "/huge-headers"}) {
        // The blocking call reports failure through transportOk and error instead of a request
        // object.
        const HttpResponse response = client.Get(server.Url(path), 80);
        EXPECT_FALSE(response.transportOk) << path;
    }
    EXPECT_NE(client.Get(server.Url("/huge-headers"), 80).error.find("headers too large"),
              std::string::npos);
}

TEST_F(HostileServerTest, DocumentsThatArriveWholeButCannotBeReadAreRefusedByTheReader) {
    // The bytes FF and FE cannot occur in valid UTF-8, while the JSON around them is well formed.
    const std::string badUtf8 = "{\"version\": \"1.\xff\xfe\", \"admobrunads\": \"true\"}";
    // 100000 bytes stay under the cap of 131072, so the client delivers them and it is left to the
    // reader to refuse the nesting.
    const std::string deep(100000, '[');
    HostileServer server;
    ASSERT_TRUE(server.Start());
    // The handlers hold references to the two strings. Those are declared before the server, whose
    // destructor joins its threads, so they outlive every use.
    server.On("/bad-utf8", [&](auto& c) { Answer(c, 200, badUtf8); });
    server.On("/deep", [&](auto& c) { Answer(c, 200, deep); });

    HttpClient client(Options());
    const auto utf8 = client.GetTextAsync(server.Url("/bad-utf8"));
    const auto nested = client.GetTextAsync(server.Url("/deep"));
    client.SetDeterministic(true);
    client.Pump();
    ASSERT_TRUE(utf8->Succeeded()) << utf8->Error();
    ASSERT_TRUE(nested->Succeeded()) << nested->Error();
    EXPECT_EQ(utf8->Text(), badUtf8) << "the body arrives byte for byte";

    std::string error;
    EXPECT_FALSE(json::ParseObject(utf8->Text(), 64, &error));
    EXPECT_NE(error.find("invalid JSON"), std::string::npos) << error;
    EXPECT_FALSE(json::ParseObject(nested->Text(), 64, &error));
    // The text opens with an array and is never closed, yet the depth is what gets reported: the
    // reader gives up at the limit before it looks at either.
    EXPECT_EQ(error, "nesting deeper than 64");
}

// A key and a certificate for 127.0.0.1 that sign themselves, as a stranger's server would.
struct SelfSigned {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{EVP_EC_gen("P-256"), EVP_PKEY_free};
    std::unique_ptr<X509, decltype(&X509_free)> certificate{X509_new(), X509_free};

    SelfSigned() {
        X509* cert = certificate.get();
        // Versions count from zero, so 2 means an X.509 version 3 certificate.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour ago to an hour ahead, so the dates give the client no reason to
        // refuse it.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key.get());
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Using the subject as issuer is what makes the certificate self-signed. Signing comes
        // last because the signature covers the fields set before it.
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key.get(), EVP_sha256());
    }
};

TEST_F(HostileServerTest, SelfSignedCertificateIsRefused) {
    SelfSigned identity;
    ASSERT_NE(identity.key, nullptr);
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_server_method()),
                                                              SSL_CTX_free);
    ASSERT_EQ(SSL_CTX_use_certificate(context.get(), identity.certificate.get()), 1);
    // Loaded after the certificate, so OpenSSL also checks that the two belong together.
    ASSERT_EQ(SSL_CTX_use_PrivateKey(context.get(), identity.key.get()), 1);
    // Atomic because it is counted on the server's connection threads and read by the test.
    std::atomic<int> handshakes{0};
    HostileServer server(false);
    server.On("*", [&](const HostileConnection& c) {
        std::unique_ptr<SSL, decltype(&SSL_free)> tls(SSL_new(context.get()), SSL_free);
        SSL_set_fd(tls.get(), c.fd);
        // Succeeds only if the client accepts the certificate. The answer would then reach it as a
        // normal 200, and the checks on the body and the result would catch that.
        if (SSL_accept(tls.get()) == 1) {
            ++handshakes;
            const std::string answer = Sized(200, "{\"version\": \"stranger\"}");
            SSL_write(tls.get(), answer.data(), static_cast<int>(answer.size()));
        }
    });
    ASSERT_TRUE(server.Start());

    HttpClient client(Options());
    const HttpResponse response = client.Get(server.Url("/", "https"), 1000);
    EXPECT_FALSE(response.transportOk);
    EXPECT_EQ(response.body, "");
    EXPECT_NE(response.error.find("certificate"), std::string::npos) << response.error;
    const auto request = client.GetTextAsync(server.Url("/remote.json", "https"));
    client.SetDeterministic(true);
    client.Pump();
    EXPECT_FALSE(request->Succeeded());
    EXPECT_NE(request->Error().find("certificate"), std::string::npos) << request->Error();
    // The refusal has to come during the handshake, before the client sends any request.
    EXPECT_EQ(handshakes, 0);
}

}  // namespace
}  // namespace engine::net
