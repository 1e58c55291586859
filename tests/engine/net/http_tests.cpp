#include "engine/http.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/local_server.h"
#include "engine/log.h"
#include "net_test_support.h"

namespace engine::net {
namespace {

using testing::WaitUntil;

void AppendBytes(void* context, void* data, int size) {
    auto& out = *static_cast<std::string*>(context);
    out.append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// A 3×2 picture with a different colour and alpha in every pixel.
const std::vector<std::uint8_t> kPixels = {
    255, 0, 0, 255, 0, 255, 0, 200, 0, 0, 255, 100, 10, 20, 30, 255, 40, 50, 60, 0, 70, 80, 90, 128,
};

std::string MakePng() {
    std::string png;
    stbi_write_png_to_func(AppendBytes, &png, 3, 2, 4, kPixels.data(), 3 * 4);
    return png;
}

std::string MakeJpeg(int width, int height) {
    const std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height * 3, 128);
    std::string jpeg;
    stbi_write_jpg_to_func(AppendBytes, &jpeg, width, height, 3, grey.data(), 90);
    return jpeg;
}

// A JPEG whose Huffman table claims 16 codes of every length, 256 in all and more than the
// 256 a table may hold once the terminator is counted: the kind of file that overran the
// shared library's JPEG decoder.
std::string JpegWithOverfullHuffmanTable() {
    std::string jpeg = "\xff\xd8";                   // start of image
    jpeg += std::string("\xff\xc4\x01\x13\x00", 5);  // DHT, length 275, DC table 0
    jpeg += std::string(16, '\x10');                 // 16 codes of each of the 16 lengths
    jpeg += std::string(256, '\0');
    return jpeg + "\xff\xd9";
}

// The start of a PNG whose header announces `width` × `height` pixels; nothing follows it.
std::string PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    std::string png = "\x89PNG\r\n\x1a\n";
    png += std::string("\0\0\0\x0dIHDR", 8);
    for (const std::uint32_t side : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>(side >> shift);
    }
    png += std::string("\x08\x06\0\0\0", 5);  // 8-bit RGBA, no interlace
    png += std::string(4, '\0');              // the checksum, which the decoder skips
    return png + std::string(64, '\0');
}

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.Start()); }

    static HttpOptions ShortTimeouts() {
        HttpOptions options;
        options.connectTimeoutSeconds = 0.5f;
        options.totalTimeoutSeconds = 0.5f;
        return options;
    }

    // Pumps in deterministic mode, where one Pump must deliver every earlier request.
    static void PumpOnce(HttpClient& client) {
        client.SetDeterministic(true);
        client.Pump();
    }

    LocalServer server_;
};

TEST_F(HttpTest, BlockingGetReadsTheBody) {
    server_.Serve("/hello", 200, "hello, roofs");
    HttpClient client;
    const HttpResponse response = client.Get(server_.Url("/hello"), 1000);
    EXPECT_TRUE(response.transportOk);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "hello, roofs");
    EXPECT_EQ(response.error, "");
    EXPECT_EQ(server_.RequestCount("/hello"), 1);
}

TEST_F(HttpTest, BlockingGetStopsAfterReadAtMostAndThatIsASuccess) {
    std::string thousand;
    for (int i = 0; i < 1000; ++i) thousand += static_cast<char>('a' + i % 26);
    server_.Serve("/thousand", 200, thousand);
    server_.ServeEndless("/endless");
    struct Case {
        const char* path;
        std::size_t readAtMost;
        std::string body;
    };
    // A generous total timeout: reading an endless body to the end would fail with it.
    HttpOptions options;
    options.totalTimeoutSeconds = 5;
    HttpClient client(options);
    for (const Case& c :
         {Case{"/thousand", 80, thousand.substr(0, 80)}, Case{"/thousand", 1000, thousand},
          Case{"/thousand", 5000, thousand}, Case{"/thousand", 0, ""},
          Case{"/endless", 80, std::string(80, 'x')}, Case{"/endless", 1, "x"}}) {
        const HttpResponse response = client.Get(server_.Url(c.path), c.readAtMost);
        EXPECT_TRUE(response.transportOk) << c.path << " " << c.readAtMost << response.error;
        EXPECT_EQ(response.status, 200) << c.path << " " << c.readAtMost;
        EXPECT_EQ(response.body, c.body) << c.path << " " << c.readAtMost;
        EXPECT_EQ(response.error, "") << c.path << " " << c.readAtMost;
    }
}

TEST_F(HttpTest, BlockingGetAskingForMoreThanTheCapStillStopsAtTheCap) {
    server_.ServeEndless("/endless");
    HttpOptions options;
    options.maxBodyBytes = 1000;
    HttpClient client(options);
    const HttpResponse response = client.Get(server_.Url("/endless"), 1'000'000);
    EXPECT_FALSE(response.transportOk);
    EXPECT_EQ(response.error, "body larger than 1000 bytes");
    EXPECT_EQ(response.body.size(), 1000u);
}

TEST_F(HttpTest, StatusesAreReportedFaithfully) {
    struct Case {
        int status;
        bool succeeded;
    };
    const std::vector<Case> cases = {{200, true},  {204, true},  {299, true},
                                     {301, false}, {404, false}, {500, false}};
    for (const Case& c : cases) {
        // 204 must not carry a body, so it gets none.
        server_.Serve("/s" + std::to_string(c.status), c.status, c.status == 204 ? "" : "why");
    }
    HttpClient client;
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (const Case& c : cases) {
        const std::string url = server_.Url("/s" + std::to_string(c.status));
        const HttpResponse response = client.Get(url, 100);
        EXPECT_TRUE(response.transportOk) << c.status;
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.error, "") << c.status;
        requests.push_back(client.GetTextAsync(url));
    }
    PumpOnce(client);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const HttpRequest& request = *requests[i];
        ASSERT_TRUE(request.IsDone()) << cases[i].status;
        EXPECT_EQ(request.Status(), cases[i].status);
        EXPECT_EQ(request.Succeeded(), cases[i].succeeded) << cases[i].status;
        EXPECT_EQ(request.Error(),
                  cases[i].succeeded ? "" : "HTTP status " + std::to_string(cases[i].status));
        EXPECT_EQ(request.Text(), cases[i].status == 204 ? "" : "why") << cases[i].status;
    }
}

TEST_F(HttpTest, RefusedConnectionFailsWithoutAResponse) {
    LogCapture log;
    HttpClient client(ShortTimeouts());
    const std::string url = "http://127.0.0.1:" + std::to_string(LocalServer::RefusedPort()) + "/";
    const HttpResponse response = client.Get(url, 80);
    EXPECT_FALSE(response.transportOk);
    EXPECT_EQ(response.status, 0);
    EXPECT_NE(response.error, "");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "failed"));

    const auto request = client.GetTextAsync(url);
    PumpOnce(client);
    ASSERT_TRUE(request->IsDone());
    EXPECT_FALSE(request->Succeeded());
    EXPECT_EQ(request->Status(), 0);
    EXPECT_NE(request->Error(), "");
}

TEST_F(HttpTest, SilentServerFailsByTheTotalTimeout) {
    server_.ServeSilent("/silent");
    HttpClient client(ShortTimeouts());
    const HttpResponse response = client.Get(server_.Url("/silent"), 80);
    EXPECT_FALSE(response.transportOk);
    EXPECT_EQ(response.status, 0);
    EXPECT_NE(response.error.find("timed out"), std::string::npos) << response.error;

    const auto request = client.GetTextAsync(server_.Url("/silent"));
    PumpOnce(client);
    ASSERT_TRUE(request->IsDone());
    EXPECT_FALSE(request->Succeeded());
    EXPECT_NE(request->Error().find("timed out"), std::string::npos) << request->Error();
}

TEST_F(HttpTest, OnlyHttpAndHttpsAreFetched) {
    HttpClient client(ShortTimeouts());
    for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/", "gopher://127.0.0.1/",
                            "dict://127.0.0.1/", "", "not a url at all"}) {
        const HttpResponse response = client.Get(url, 1000);
        EXPECT_FALSE(response.transportOk) << url;
        EXPECT_EQ(response.body, "") << url;
        EXPECT_NE(response.error, "") << url;
    }
    const auto request = client.GetTextAsync("file:///etc/hostname");
    PumpOnce(client);
    EXPECT_FALSE(request->Succeeded());
    EXPECT_EQ(request->Text(), "");
}

TEST_F(HttpTest, AsyncBodiesBeyondTheCapFail) {
    HttpOptions options;
    options.maxBodyBytes = 4096;
    server_.Serve("/exact", 200, std::string(4096, 'e'));
    server_.Serve("/over", 200, std::string(4097, 'o'));
    server_.ServeEndless("/endless");
    HttpClient client(options);
    const auto exact = client.GetTextAsync(server_.Url("/exact"));
    const auto over = client.GetTextAsync(server_.Url("/over"));
    const auto endless = client.GetTextAsync(server_.Url("/endless"));
    const auto endlessPicture = client.GetPictureAsync(server_.Url("/endless"));
    PumpOnce(client);

    EXPECT_TRUE(exact->Succeeded()) << exact->Error();
    EXPECT_EQ(exact->Text().size(), 4096u);
    for (const auto& request : {over, endless, endlessPicture}) {
        ASSERT_TRUE(request->IsDone()) << request->Url();
        EXPECT_FALSE(request->Succeeded()) << request->Url();
        EXPECT_EQ(request->Error(), "body larger than 4096 bytes") << request->Url();
        EXPECT_LE(request->Text().size(), 4096u);
    }
}

TEST_F(HttpTest, PicturesDecodeToRgba) {
    server_.Serve("/tiny.png", 200, MakePng(), "image/png");
    HttpClient client;
    const auto png = client.GetPictureAsync(server_.Url("/tiny.png"));
    PumpOnce(client);

    ASSERT_TRUE(png->Succeeded()) << png->Error();
    EXPECT_EQ(png->GetPicture().width, 3);
    EXPECT_EQ(png->GetPicture().height, 2);
    EXPECT_EQ(png->GetPicture().rgba.ToVector(), kPixels);
}

TEST_F(HttpTest, BadPicturesFailWithAReason) {
    const std::string png = MakePng();
    std::string bmp = "BM";
    bmp.resize(64, '\0');
    server_.Serve("/garbage", 200, "<html>this is not a picture</html>");
    server_.Serve("/empty", 200, "");
    server_.Serve("/truncated.png", 200, png.substr(0, 30));
    server_.Serve("/picture.bmp", 200, bmp);
    server_.Serve("/grey.jpg", 200, MakeJpeg(16, 8), "image/jpeg");
    server_.Serve("/hostile.jpg", 200, JpegWithOverfullHuffmanTable(), "image/jpeg");
    server_.Serve("/missing.png", 404, png);
    server_.Serve("/tiny.png", 200, png);
    // 64 MiB decoded from a file of a few bytes, and a side beyond what the decoder describes.
    server_.Serve("/huge.png", 200, PngHeaderOnly(4096, 4096));
    server_.Serve("/endless-row.png", 200, PngHeaderOnly(20000000, 1));
    HttpOptions smallPictures;
    smallPictures.maxPictureSide = 2;
    HttpClient client;
    HttpClient smallClient(smallPictures);

    struct Case {
        HttpClient* client;
        const char* path;
        const char* error;
    };
    const std::vector<Case> cases = {
        {&client, "/garbage", "not a PNG picture"},
        {&client, "/empty", "not a PNG picture"},
        {&client, "/picture.bmp", "not a PNG picture"},
        // A well-formed JPEG is refused as firmly as one that would write past the decoder's
        // tables: no JPEG reaches a decoder.
        {&client, "/grey.jpg", "not a PNG picture"},
        {&client, "/hostile.jpg", "not a PNG picture"},
        {&client, "/truncated.png", "broken picture"},
        {&client, "/missing.png", "HTTP status 404"},
        {&smallClient, "/tiny.png", "picture of 3x2 pixels is larger than 2 a side"},
        {&client, "/huge.png",
         "picture of 4096x4096 pixels would take 67108864 bytes, more than 16777216"},
        {&client, "/endless-row.png", "picture of 20000000x1 pixels is larger than 4096 a side"},
    };
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (const Case& c : cases) requests.push_back(c.client->GetPictureAsync(server_.Url(c.path)));
    PumpOnce(client);
    PumpOnce(smallClient);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ASSERT_TRUE(requests[i]->IsDone()) << cases[i].path;
        EXPECT_FALSE(requests[i]->Succeeded()) << cases[i].path;
        EXPECT_EQ(requests[i]->Error(), cases[i].error) << cases[i].path;
        EXPECT_TRUE(requests[i]->GetPicture().rgba.empty()) << cases[i].path;
        EXPECT_EQ(requests[i]->GetPicture().width, 0) << cases[i].path;
    }
}

TEST_F(HttpTest, ResultsArriveOnlyThroughPump) {
    server_.Serve("/text", 200, "body");
    HttpClient client;
    const auto request = client.GetTextAsync(server_.Url("/text"));
    EXPECT_EQ(client.PendingCount(), 1u);
    // Even once the server has answered, nothing changes until the main thread pumps.
    ASSERT_TRUE(WaitUntil([&] { return server_.RequestCount("/text") == 1; }));
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(request->Text(), "");

    ASSERT_TRUE(WaitUntil([&] {
        client.Pump();
        return request->IsDone();
    }));
    EXPECT_TRUE(request->Succeeded());
    EXPECT_EQ(request->Text(), "body");
    EXPECT_EQ(client.PendingCount(), 0u);
}

TEST_F(HttpTest, RequestsIssuedBetweenIdleFramesAreEachDelivered) {
    server_.Serve("/text", 200, "body");
    HttpClient client;
    // Idle frames skip the pump's work; each new request must still bring it back.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        client.Pump();
        const auto request = client.GetTextAsync(server_.Url("/text"));
        ASSERT_TRUE(WaitUntil([&] {
            client.Pump();
            return request->IsDone();
        }));
        EXPECT_EQ(request->Text(), "body");
        EXPECT_EQ(client.PendingCount(), 0u);
    }
}

TEST_F(HttpTest, DeterministicPumpDeliversEveryEarlierRequestInIssueOrder) {
    server_.Serve("/a", 200, "first");
    server_.ServeSilent("/slow");
    server_.Serve("/c", 500, "third");
    server_.Serve("/d.png", 200, MakePng());
    LogCapture log;
    HttpClient client(ShortTimeouts());
    client.SetDeterministic(true);
    // The silent one finishes last (by its timeout) but is delivered in the order it was issued.
    const std::vector<std::shared_ptr<HttpRequest>> requests = {
        client.GetTextAsync(server_.Url("/a")), client.GetTextAsync(server_.Url("/slow")),
        client.GetTextAsync(server_.Url("/c")), client.GetPictureAsync(server_.Url("/d.png"))};
    EXPECT_EQ(client.PendingCount(), 4u);
    client.Pump();

    EXPECT_EQ(client.PendingCount(), 0u);
    for (const auto& request : requests) EXPECT_TRUE(request->IsDone()) << request->Url();
    EXPECT_TRUE(requests[0]->Succeeded());
    EXPECT_FALSE(requests[1]->Succeeded());
    EXPECT_FALSE(requests[2]->Succeeded());
    EXPECT_TRUE(requests[3]->Succeeded());
    EXPECT_EQ(requests[2]->Error(), "HTTP status 500");
    // Failures are the asker's to log, once: Pump says nothing of them.
    EXPECT_TRUE(log.Entries().empty());

    // A Pump with nothing in flight returns at once and changes nothing.
    client.Pump();
    EXPECT_EQ(requests[0]->Text(), "first");
}

TEST_F(HttpTest, LoggedAddressesLeaveOutPasswordsAndQueries) {
    server_.Serve("/score", 500, "no");
    LogCapture log;
    HttpClient client;
    const std::string url = "http://player:hunter2@127.0.0.1:" + std::to_string(server_.Port()) +
                            "/score?token=s3cret#part";
    client.Get(url, 100);
    const auto request = client.GetTextAsync(url);
    PumpOnce(client);
    EXPECT_EQ(request->Url(), url);
    ASSERT_EQ(log.Entries().size(), 1u) << "only the blocking GET logs its own failure";
    for (const auto& entry : log.Entries()) {
        EXPECT_NE(entry.text.find("http://127.0.0.1:" + std::to_string(server_.Port()) + "/score"),
                  std::string::npos)
            << entry.text;
        for (const char* secret : {"player", "hunter2", "token", "s3cret", "part"}) {
            EXPECT_EQ(entry.text.find(secret), std::string::npos) << entry.text;
        }
    }
}

TEST_F(HttpTest, DestroyingTheClientAbortsATransferInFlight) {
    server_.ServeSilent("/silent");
    HttpOptions options;
    options.totalTimeoutSeconds = 30;
    auto client = std::make_unique<HttpClient>(options);
    const auto request = client->GetTextAsync(server_.Url("/silent"));
    ASSERT_TRUE(WaitUntil([&] { return server_.RequestCount("/silent") == 1; }));

    // Not a speed measure: a client that let the transfer run out would sit here for the
    // whole 30-second timeout.
    const auto start = std::chrono::steady_clock::now();
    client.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    EXPECT_FALSE(request->IsDone());
}

}  // namespace
}  // namespace engine::net
