#include "engine/local_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "engine/http.h"
#include "net_test_support.h"

namespace engine::net {
namespace {

using testing::WaitUntil;

TEST(LocalServer, ServesReplaceableAnswersAndCountsRequests) {
    LocalServer server;
    EXPECT_EQ(server.Port(), 0);
    ASSERT_TRUE(server.Start());
    EXPECT_GT(server.Port(), 0);
    EXPECT_EQ(server.Url("/a"), "http://127.0.0.1:" + std::to_string(server.Port()) + "/a");
    EXPECT_EQ(server.Url("a"), server.Url("/a"));

    HttpClient client;
    server.Serve("a", 200, "one");  // same path as "/a"
    EXPECT_EQ(client.Get(server.Url("/a"), 100).body, "one");
    server.Serve("/a", 201, R"({"two":2})", "application/json");
    const HttpResponse replaced = client.Get(server.Url("/a"), 100);
    EXPECT_EQ(replaced.status, 201);
    EXPECT_EQ(replaced.body, R"({"two":2})");

    EXPECT_EQ(client.Get(server.Url("/nothing"), 100).status, 404);
    EXPECT_EQ(server.RequestCount("/a"), 2);
    EXPECT_EQ(server.RequestCount("a"), 2);
    EXPECT_EQ(server.RequestCount("/nothing"), 1);
    EXPECT_EQ(server.RequestCount("/never"), 0);

    EXPECT_FALSE(server.Start());  // already running
}

TEST(LocalServer, StopsWithSilentAndEndlessAnswersInFlight) {
    auto server = std::make_unique<LocalServer>();
    ASSERT_TRUE(server->Start());
    server->ServeSilent("/silent");
    server->ServeEndless("/endless");
    const std::string silentUrl = server->Url("/silent");
    const std::string endlessUrl = server->Url("/endless");

    // Long client timeouts: only the server stopping can end these transfers.
    HttpOptions options;
    options.totalTimeoutSeconds = 600;
    options.maxBodyBytes = std::size_t{1} << 28;
    HttpResponse silent;
    HttpResponse endless;
    std::thread silentClient([&] { silent = HttpClient(options).Get(silentUrl, 100); });
    std::thread endlessClient(
        [&] { endless = HttpClient(options).Get(endlessUrl, std::size_t{1} << 28); });
    ASSERT_TRUE(WaitUntil([&] {
        return server->RequestCount("/silent") == 1 && server->RequestCount("/endless") == 1;
    }));

    server.reset();
    silentClient.join();
    endlessClient.join();
    EXPECT_NE(silent.status, 200);
    // Cut off by the server stopping, not by the size cap.
    EXPECT_FALSE(endless.transportOk);
    EXPECT_EQ(endless.error.find("larger than"), std::string::npos) << endless.error;
}

TEST(LocalServer, RefusedPortRefusesConnections) {
    const int port = LocalServer::RefusedPort();
    ASSERT_GT(port, 0);
    HttpClient client;
    const HttpResponse response = client.Get("http://127.0.0.1:" + std::to_string(port), 10);
    EXPECT_FALSE(response.transportOk);
    EXPECT_NE(response.error.find("onnect"), std::string::npos) << response.error;
}

TEST(LocalServer, DestroyingWithoutStartingIsFine) {
    LocalServer server;
}

}  // namespace
}  // namespace engine::net
