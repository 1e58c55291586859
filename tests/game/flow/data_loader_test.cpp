/*
 * Plays the start-up sequence in a whole game session against a loopback server and checks what
 * the loader reads, shows, stores and logs for good, bad and missing answers. A test first serves
 * its pages and edits the fixture's configuration, then calls StartGame, then runs to a point in
 * game time and looks at settings, ads, log and scenes. The server, log, settings and ad recorder
 * belong to the fixture and outlive a session. A test that starts several games therefore resets
 * the loader's statics between them and compares server request counts with a value taken
 * beforehand.
 */
#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "flow/data_loader.h"
#include "flow_fixture.h"

namespace parkour::testing {
namespace {

// Looks the instance up on each call, so it follows the loader of the game now running; call it
// only after StartGame. The check is an EXPECT because GoogleTest's ASSERT macros compile only in
// functions that return void.
DataLoader& Loader() {
    DataLoader* loader = DataLoader::Instance();
    EXPECT_NE(loader, nullptr);
    return *loader;
}

TEST_F(FlowTest, AllSwitchesFalseStillConfiguresAndMovesOnNoSoonerThanEightSeconds) {
    StartGame();
    RunUntil(1.0);
    EXPECT_EQ(settings.GetString("version"), "2.5.1");
    ASSERT_NE(Loader().version.Get(), nullptr) << "the start screen names its version label";
    EXPECT_EQ(Loader().version->text, "2.5.1");
    // Only the application manager's own banner so far: the loader waits four seconds.
    EXPECT_EQ(ads.Calls(), (std::vector<std::string>{"Ads: banner bottom smart"}));
    EXPECT_EQ(Loader().admobbannerId, "") << "a group switched off is not read";
    // A baseline, since the version has already been stored by this point. Only the write made
    // between 1.0 s and 4.5 s is measured below.
    const int savesBefore = settings.SaveCount();

    RunUntil(4.5);
    // Comparing the whole list fixes the order and rules out extra calls. The loader initializes
    // ads and asks for its own banner even though every switch is false.
    EXPECT_EQ(ads.Calls(), (std::vector<std::string>{"Ads: banner bottom smart", "Ads: initialize",
                                                     "Ads: banner bottom adaptive"}));
    EXPECT_TRUE(DataLoader::Loaded());
    EXPECT_EQ(settings.SaveCount(), savesBefore + 1) << "the configuration writes the settings";

    // The two stops bracket the scene change. The eight seconds count from the document's arrival,
    // slightly after the start, so at 8.0 s the start scene must still be there and by 8.3 s it
    // must be gone.
    RunUntil(8.0);
    EXPECT_TRUE(IsLoaded("StartScene")) << "no sooner than 8 s after the document arrived";
    EXPECT_FALSE(IsLoaded("GameplayScene"));
    RunUntil(8.3);
    // Either scene will do: GameplayScene may already have given way to World 01 by the time the
    // frames stop.
    EXPECT_TRUE(IsLoaded("GameplayScene") || IsLoaded("World 01"));
    EXPECT_FALSE(IsLoaded("StartScene"));
}

TEST_F(FlowTest, PlayPressedDuringTheWaitsIsNotUndoneByTheSequencesOwnSceneChange) {
    StartGame();
    RunUntil(1.0);
    Loader().LaunchGame();
    RunUntil(2.0);
    ASSERT_TRUE(IsLoaded("World 01"));
    auto scenesLoaded = std::make_shared<int>(0);  // the listener outlives this test's body
    Engine().Scenes().AddLoadedListener([scenesLoaded](engine::Scene&) { ++*scenesLoaded; });
    // Ten seconds is well past the point where the sequence would change scene by itself. The
    // listener counts every load, so it would also catch World 01 being loaded a second time,
    // which IsLoaded alone cannot show.
    RunUntil(10.0);
    EXPECT_EQ(*scenesLoaded, 0) << "the run started by Play goes on";
    EXPECT_TRUE(IsLoaded("World 01"));
}

TEST_F(FlowTest, OnlyAnExactTrueSwitchReadsItsGroup) {
    struct Case {
        const char* value;
        bool read;
    };
    for (const Case& c :
         {Case{"true", true}, Case{"TRUE", false}, Case{"True", false}, Case{"1", false}}) {
        SCOPED_TRACE(c.value);
        DataLoader::ResetStaticsForTests();
        server.Serve(kConfigPath, 200, DocumentWithSwitches(c.value), "application/json");
        StartGame();
        // Half a second is enough here, because the groups are read when the document arrives and
        // not after the four-second wait.
        RunUntil(0.5);
        DataLoader& loader = Loader();
        // The switch keeps its text exactly as sent, even when its group is skipped: "TRUE" leaves
        // admobrunads as "TRUE" and admobbannerId empty. One field from each of three groups
        // stands for the rest.
        EXPECT_EQ(loader.admobrunads, c.value);
        EXPECT_EQ(loader.admobbannerId, c.read ? "banner-1" : "");
        EXPECT_EQ(loader.vastareward, c.read ? "reward-2" : "");
        EXPECT_EQ(loader.ironInter, c.read ? "inter-5" : "");
        session.reset();
    }
}

TEST_F(FlowTest, ConnectivityStatusDecidesWhetherTheConfigurationIsFetched) {
    struct Case {
        int status;
        bool online;
    };
    // 298 and 299 pin the upper edge of what counts as online. 299 is still a 2xx status, yet it
    // is expected to be treated as offline.
    for (const Case& c :
         {Case{200, true}, Case{204, true}, Case{298, true}, Case{299, false}, Case{500, false}}) {
        SCOPED_TRACE(c.status);
        DataLoader::ResetStaticsForTests();
        log.Clear();
        server.Serve(kConnectivityPath, c.status, "");
        // The server keeps counting from one case to the next, so each case measures only its own
        // requests.
        const int before = server.RequestCount(kConfigPath);
        StartGame();
        // Nine seconds is past the time of the scene change, so a start scene that is still loaded
        // shows that the sequence stopped, not that it is merely waiting.
        RunUntil(9.0);
        EXPECT_EQ(server.RequestCount(kConfigPath) - before, c.online ? 1 : 0);
        EXPECT_EQ(log.Contains("No internet connection."), !c.online);
        EXPECT_EQ(IsLoaded("StartScene"), !c.online) << "offline, the start scene stays";
        session.reset();
    }
}

TEST_F(FlowTest, ConnectivityTestReturnsTheWholeEightyCharacterBuffer) {
    server.Serve("/empty", 204, "");
    server.Serve("/long", 200, std::string(500, 'x'));
    StartGame();
    RunUntil(0.1);
    // A successful answer yields 80 characters whatever the body's length: an empty 204 gives 80
    // NULs and 500 x's are cut to 80. A failed request gives an empty string, so callers can tell
    // failure from an empty page by the length.
    const std::string empty = Loader().GetHtmlFromUri(server.Url("/empty"));
    EXPECT_EQ(empty, std::string(80, '\0'));
    EXPECT_EQ(Loader().GetHtmlFromUri(server.Url("/long")), std::string(80, 'x'));
    EXPECT_EQ(Loader().GetHtmlFromUri(server.Url("/missing")), "");
}

TEST_F(FlowTest, HostileConfigurationEndsTheSequenceWithinItsTimeout) {
    struct Case {
        const char* name;
        void (*serve)(engine::net::LocalServer&);
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointer in Case;
    // the path they use is a namespace constant and needs no capture.
    const Case cases[] = {
        {"silent", [](engine::net::LocalServer& s) { s.ServeSilent(kConfigPath); }},
        {"endless", [](engine::net::LocalServer& s) { s.ServeEndless(kConfigPath); }},
        {"malformed",
         [](engine::net::LocalServer& s) { s.Serve(kConfigPath, 200, R"({"version": "1", )"); }},
        {"not an object",
         [](engine::net::LocalServer& s) { s.Serve(kConfigPath, 200, R"(["version"])"); }},
        {"invalid UTF-8",
         [](engine::net::LocalServer& s) {
             // The document is well-formed JSON apart from 0xFF and 0xFE, bytes that never occur
             // in UTF-8, so they alone can be the reason it is refused.
             s.Serve(kConfigPath, 200, "{\"version\": \"2.\xff\xfe\", \"admobrunads\": \"true\"}");
         }},
        {"deeply nested",
         [](engine::net::LocalServer& s) { s.Serve(kConfigPath, 200, std::string(100000, '[')); }},
        {"not found", [](engine::net::LocalServer& s) { s.Serve(kConfigPath, 404, "{}"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataLoader::ResetStaticsForTests();
        log.Clear();
        ads.ClearCalls();
        c.serve(server);
        StartGame();
        RunUntil(9.0);
        EXPECT_TRUE(log.Contains("Ads URL empty or unreachable."));
        // The flag ends false for a failed configuration just as it does for a failed connectivity
        // test; the log line is what tells the two apart.
        EXPECT_FALSE(Loader().checkInternet);
        // The list need not be empty, as the application manager shows its own banner without the
        // loader. What must be missing is the loader's initialization.
        for (const auto& call : ads.Calls()) EXPECT_NE(call, "Ads: initialize");
        EXPECT_TRUE(IsLoaded("StartScene"));
        session.reset();
    }
}

TEST_F(FlowTest, OverlongVersionIsCutBeforeItIsShownOrStored) {
    // Cut inside a three-byte character: the text must stay valid UTF-8, or nothing is stored.
    const std::string version = std::string(255, '1') + "\xe6\x97\xa5" + std::string(4096, '9');
    server.Serve(kConfigPath, 200, DocumentWithSwitches("false", version), "application/json");
    StartGame();
    RunUntil(1.0);
    // The 255 digits fill bytes 0 to 254 and the character starts at byte 255, so a plain cut at
    // 256 would keep one of its three bytes. The whole character is dropped instead, leaving 255.
    EXPECT_EQ(settings.GetString("version"), std::string(255, '1'));
    EXPECT_EQ(Loader().version->text, std::string(255, '1'));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "is cut to 256"));
}

TEST_F(FlowTest, FailedDownloadsAreLoggedOnceWithTheirReason) {
    server.Serve(kConfigPath, 404, "gone");
    StartGame();
    RunUntil(1.0);
    EXPECT_EQ(log.Count("HTTP status 404"), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Remote configuration: HTTP status 404"));

    DataLoader::ResetStaticsForTests();
    session.reset();
    // Cleared last, after the old session is gone, so that nothing logged while it shuts down is
    // counted for the second game.
    log.Clear();
    std::string document = DocumentWithSwitches("false");
    // Turns on this one switch and leaves the others false. If the document's spacing ever
    // changes, find returns npos and replace throws, so the test cannot quietly go on with the
    // switch off.
    document.replace(document.find(R"("HasApplicationURL": "false")"),
                     std::string(R"("HasApplicationURL": "false")").size(),
                     R"("HasApplicationURL": "true")");
    server.Serve(kConfigPath, 200, document, "application/json");
    // Served with status 200, so the failure comes from decoding the body and not from the HTTP
    // status as in the first half.
    server.Serve("/picture.png", 200, "not a picture");
    config.startup.placeholderPictureUrl = server.Url("/picture.png") + "?key=secret";
    StartGame();
    RunUntil(5.0);
    EXPECT_EQ(log.Count("not a PNG picture"), 1);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "not a PNG picture"));
    // It says what failed and where it came from, without the address's query.
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "The promoted application's picture " +
                                                          server.Url("/picture.png") +
                                                          " could not be downloaded: "));
    EXPECT_FALSE(log.Contains("secret"));
    EXPECT_FALSE(Loader().isApplicationReady);
}

TEST_F(FlowTest, RefusedOrSilentConnectivityPageMeansOffline) {
    // A refused connection fails at once, while a silent server ends only by the time limit; both
    // must lead to the same offline result.
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "silent" : "refused");
        DataLoader::ResetStaticsForTests();
        log.Clear();
        if (silent) {
            server.ServeSilent("/silent");
            config.startup.connectivityUrl = server.Url("/silent");
        } else {
            config.startup.connectivityUrl =
                "http://127.0.0.1:" + std::to_string(engine::net::LocalServer::RefusedPort()) + "/";
        }
        StartGame();
        RunUntil(1.0);
        EXPECT_TRUE(log.Contains("No internet connection."));
        EXPECT_FALSE(Loader().checkInternet);
        session.reset();
    }
}

// The game's own way of fetching: downloads on worker threads, frames never wait for one. A
// connectivity page that stalls keeps the start screen running while the test waits, and the
// test then ends as it always did; a page with an endless body is read up to its 80 bytes.
TEST_F(FlowTest, TheConnectivityTestIsWaitedForWithoutHoldingUpTheFrames) {
    struct Case {
        const char* name;
        void (*serve)(engine::net::LocalServer&);
        bool stalls;
        bool online;
    };
    const Case cases[] = {
        {"headers, then nothing",
         [](engine::net::LocalServer& s) { s.ServeStalled(kConnectivityPath); }, true, false},
        {"no answer at all", [](engine::net::LocalServer& s) { s.ServeSilent(kConnectivityPath); },
         true, false},
        {"an endless body", [](engine::net::LocalServer& s) { s.ServeEndless(kConnectivityPath); },
         false, true},
        {"a page", [](engine::net::LocalServer& s) { s.Serve(kConnectivityPath, 200, "up"); },
         false, true},
    };
    config.httpMode = app::SessionHttp::Asynchronous;
    // Long enough that the frames below surely run while the stalled request waits.
    config.http.totalTimeoutSeconds = 3.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataLoader::ResetStaticsForTests();
        log.Clear();
        c.serve(server);
        const int asked = server.RequestCount(kConnectivityPath);
        const int configAsked = server.RequestCount(kConfigPath);
        StartGame();
        // A real-time limit for the loops below, so a request that never ends fails the test
        // instead of hanging it. It is far above the three seconds a stalled request may take.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The connectivity test ends in one of two visible ways: the offline message, or a new
        // request for the configuration. Both are polled, because with worker threads game time
        // does not tell when an answer arrives.
        const auto ended = [&] {
            return log.Contains("No internet connection.") ||
                   server.RequestCount(kConfigPath) > configAsked;
        };
        if (c.stalls) {
            // Frames run until the server has seen the request. Without this the ten frames below
            // could pass before the worker had sent anything, and would prove nothing about
            // waiting.
            while (server.RequestCount(kConnectivityPath) == asked &&
                   std::chrono::steady_clock::now() < giveUp)
                Engine().RunFrame();
            const std::int64_t before = Engine().GetTime().frameCount;
            for (int i = 0; i < 10; ++i) Engine().RunFrame();
            EXPECT_EQ(Engine().GetTime().frameCount, before + 10);
            EXPECT_EQ(session->Http().PendingCount(), 1u) << "the frames ran while it waited";
            EXPECT_FALSE(ended()) << "the start-up goes on only when the test has ended";
            EXPECT_TRUE(IsLoaded("StartScene"));
        }
        while (!ended() && std::chrono::steady_clock::now() < giveUp) Engine().RunFrame();
        EXPECT_EQ(log.Count("No internet connection."), c.online ? 0 : 1);
        EXPECT_EQ(server.RequestCount(kConfigPath) - configAsked, c.online ? 1 : 0);
        EXPECT_EQ(Loader().checkInternet, c.online);
        session.reset();
    }
}

TEST_F(FlowTest, QuitGameAsksTheEngineToQuitThenLogs) {
    StartGame();
    RunUntil(0.1);
    // No frame runs between the call and the checks, so both effects must happen inside QuitGame
    // itself.
    Loader().QuitGame();
    EXPECT_TRUE(Engine().QuitRequested());
    EXPECT_TRUE(log.Contains("Quit Game"));
}

}  // namespace
}  // namespace parkour::testing
