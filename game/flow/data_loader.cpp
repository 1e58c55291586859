/*
 * Runs the start-up sequence on the start screen: check the connection, read the remote
 * configuration, start the ads, then load the gameplay scene. `Awake` picks the single surviving
 * loader and starts `TestConnectivity`, which continues into `ConfigurationSequence`; a failure on
 * the way logs, clears `checkInternet` and stops there. `loaded_` keeps a later loader from
 * repeating a finished set-up, and `launched_` tells the sequence that the player has already
 * started the game.
 */
#include "flow/data_loader.h"

#include <nlohmann/json.hpp>

#include "engine/ads.h"
#include "engine/engine.h"
#include "engine/json_reader.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "flow/startup_settings.h"
#include "foundation/stored_settings.h"
#include "rooms/checkpoint.h"

namespace parkour {
namespace {

// How much of the connectivity page is read: only whether it answers matters.
constexpr std::size_t kConnectivityReadSize = 80;
// Counted from the moment the document has been read. Together with the next wait, the automatic
// scene change comes about 8 seconds after that.
constexpr float kFirstWaitSeconds = 4.f;
constexpr float kSceneChangeWaitSeconds = 4.f;
constexpr const char* kAdsUnreachable = "Ads URL empty or unreachable.";
// Longest "version" kept from the document (bytes). It is shown on the start screen and
// stored in the settings, whose file must stay small enough to load again.
constexpr std::size_t kMaxVersionBytes = 256;

// One switch and the fields it governs, held as pointers to members so that one loop in
// `ReadDocument` can fill them all. A new network needs only a row in the table and its fields in
// `DataLoader`.
struct AdGroup {
    const char* switchKey;
    std::string DataLoader::*switchField;
    std::vector<std::pair<const char*, std::string DataLoader::*>> identifiers;
};

// The remote document's keys in reading order: each network's switch, then its identifiers,
// read only when the switch is exactly "true".
const std::vector<AdGroup>& AdGroups() {
    static const std::vector<AdGroup> groups = {
        {"admobrunads",
         &DataLoader::admobrunads,
         {{"admobbannerId", &DataLoader::admobbannerId},
          {"admobInterId", &DataLoader::admobInterId},
          {"admobReward", &DataLoader::admobReward}}},
        {"vastaRunAds",
         &DataLoader::vastaRunAds,
         {{"vastaAppID", &DataLoader::vastaAppID},
          {"vastabanner", &DataLoader::vastabanner},
          {"vastainterstitial", &DataLoader::vastainterstitial},
          {"vastareward", &DataLoader::vastareward}}},
        {"facebookRunAds",
         &DataLoader::facebookRunAds,
         {{"facebookbanner", &DataLoader::facebookbanner},
          {"facebookinterstitial", &DataLoader::facebookinterstitial},
          {"facebookreward", &DataLoader::facebookreward}}},
        {"ApplovingRunAds",
         &DataLoader::ApplovingRunAds,
         {{"ApplovingSdkKey", &DataLoader::ApplovingSdkKey},
          {"Applovingbanner", &DataLoader::Applovingbanner},
          {"Applovinginterstitial", &DataLoader::Applovinginterstitial},
          {"Applovingreward", &DataLoader::Applovingreward}}},
        {"ironrunads",
         &DataLoader::ironrunads,
         {{"ironsourceId", &DataLoader::ironsourceId},
          {"ironbanner", &DataLoader::ironbanner},
          {"ironInter", &DataLoader::ironInter},
          {"ironReward", &DataLoader::ironReward}}},
        {"HasApplicationURL",
         &DataLoader::HasApplicationURL,
         {{"ApplicationURL", &DataLoader::ApplicationURL},
          {"ApplicationImageURL", &DataLoader::ApplicationImageURL}}},
    };
    return groups;
}

// `text` cut to at most `limit` bytes without splitting a UTF-8 character.
std::string CutToLength(std::string text, std::size_t limit) {
    if (text.size() <= limit) return text;
    // `text[end]` is the first byte to be dropped. While it is a UTF-8 continuation byte the cut
    // would split a character, so it moves back. With a limit of 4, "abc" plus a two-byte
    // character (5 bytes) has a continuation byte at index 4, so the cut moves to 3 and leaves
    // "abc".
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

const StartupSettings& Startup(const engine::Engine& engine) {
    // Static, so the returned reference stays valid when the engine holds no settings.
    static const StartupSettings defaults;
    const StartupSettings* settings = engine.Get<StartupSettings>();
    return settings ? *settings : defaults;
}

}  // namespace

void DataLoader::ResetStaticsForTests() {
    instance_.Reset();
    loaded_ = false;
    // A run that ended without a restart leaves its respawn position behind.
    CheckPointPZ::LastCheckpointPosition = glm::vec3(0.f);
}

void DataLoader::Awake() {
    // The first loader outlives scene loads, so loading its scene again brings a second one. That
    // one removes its whole object and returns before it can start another sequence.
    if (DataLoader* existing = instance_.Get(); existing && existing != this) {
        GetEngine().Destroy(&GetGameObject());
        return;
    }
    instance_ = this;
    GetEngine().Scenes().DontDestroyOnLoad(GetGameObject());
    if (loaded_) return;

    const StartupSettings& startup = Startup(GetEngine());
    // An address authored on the component wins; the startup settings only fill empty ones.
    if (OriginalJsonSite.empty()) OriginalJsonSite = startup.configUrl;
    if (ApplicationURL.empty()) ApplicationURL = startup.defaultApplicationUrl;
    if (ApplicationImageURL.empty()) ApplicationImageURL = startup.defaultApplicationUrl;

    // Without an address or a client there is nothing to wait for: offline at once.
    if (startup.connectivityUrl.empty() || !GetEngine().Get<engine::net::HttpClient>()) {
        GoOffline();
        return;
    }
    StartRoutine(TestConnectivity(startup.connectivityUrl));
}

void DataLoader::GoOffline() {
    engine::Log::Message("No internet connection.");
    checkInternet = false;
}

std::string DataLoader::GetHtmlFromUri(const std::string& resource) {
    auto* http = GetEngine().Get<engine::net::HttpClient>();
    if (!http || resource.empty()) return {};
    // Blocks the caller until the request finishes, unlike `TestConnectivity`, which makes the
    // same check across frames.
    const engine::net::HttpResponse response = http->Get(resource, kConnectivityReadSize);
    return ConnectivityText(response.transportOk, response.status, response.body);
}

std::string DataLoader::ConnectivityText(bool answered, int status, const std::string& body) {
    if (!answered || status < 200 || status > 298) return {};
    // The whole 80-character buffer, NUL-padded: any successful answer is a non-empty text.
    std::string buffer(kConnectivityReadSize, '\0');
    // Overwrites as many bytes as it copies, so the length stays 80: a body of "ok" gives those
    // two letters and 78 NULs, and an empty body gives 80 NULs.
    buffer.replace(0, std::min(body.size(), kConnectivityReadSize), body, 0, kConnectivityReadSize);
    return buffer;
}

// Takes the address by value, so the coroutine keeps its own copy across the waits. `Awake` starts
// it only after finding an HTTP client, which is why the pointer is used unchecked.
engine::Routine DataLoader::TestConnectivity(std::string resource) {
    // Waited for frame by frame: a server that answers slowly or stalls after its headers
    // must not freeze the start screen until the request's timeout.
    auto* http = GetEngine().Get<engine::net::HttpClient>();
    auto request = http->GetTextAsync(resource, kConnectivityReadSize);
    // The lambda borrows a raw pointer; `request` stays alive in the coroutine's frame for the
    // whole wait.
    co_await engine::WaitUntil([r = request.get()] { return r->IsDone(); });
    const std::string text =
        ConnectivityText(request->Succeeded(), request->Status(), request->Text());
    if (text.empty()) {
        // A request can complete without an error text and still be refused for its status, so a
        // 404 is logged as "HTTP status 404".
        const std::string why = !request->Error().empty()
                                    ? request->Error()
                                    : "HTTP status " + std::to_string(request->Status());
        engine::Log::Warning("Connectivity test: " + engine::net::AddressForLog(resource) + ": " +
                             why);
        GoOffline();
        co_return;
    }
    co_await ConfigurationSequence();
}

engine::Routine DataLoader::ConfigurationSequence() {
    auto* http = GetEngine().Get<engine::net::HttpClient>();
    if (OriginalJsonSite.empty() || !http) {
        engine::Log::Message(kAdsUnreachable);
        checkInternet = false;
        co_return;
    }
    auto request = http->GetTextAsync(OriginalJsonSite);
    co_await engine::WaitUntil([r = request.get()] { return r->IsDone(); });
    if (!request->Succeeded()) engine::Log::Warning("Remote configuration: " + request->Error());
    // A failed request is passed on as an empty text, which `ReadDocument` refuses without a
    // second warning, since the failure was logged just above.
    if (!ReadDocument(request->Succeeded() ? request->Text() : std::string())) {
        engine::Log::Message(kAdsUnreachable);
        checkInternet = false;
        co_return;
    }

    co_await engine::WaitForSeconds{kFirstWaitSeconds};
    // Started as its own routine, not awaited, so a slow picture delays neither the ads nor the
    // scene change.
    if (HasApplicationURL == "true") StartRoutine(LoadImageFromURL(ApplicationImageURL));
    // Set only once a document has been accepted, so a failed attempt does not count as loaded.
    loaded_ = true;
    if (auto* ads = GetEngine().Get<engine::ads::AdsService>()) {
        ads->Initialize();
        ads->ShowBanner(engine::ads::BannerPosition::Bottom,
                        engine::ads::BannerType::AdaptiveBanner);
    }
    // Writes out the version that `ReadDocument` only set in the store.
    if (auto* settings = WLExtension::StoredSettings(&GetEngine())) settings->Save();

    co_await engine::WaitForSeconds{kSceneChangeWaitSeconds};
    // A player who pressed Play during the waits is already running: loading the gameplay
    // scene again would throw their run away.
    if (launched_) co_return;
    GetEngine().Scenes().LoadScene(SceneToLoad, engine::LoadSceneMode::Single);
}

// Returns false before touching any field when the text is not a JSON object, so a refused
// document leaves the earlier values in place.
bool DataLoader::ReadDocument(const std::string& text) {
    std::string error;
    const auto document =
        engine::json::ParseObject(text, Startup(GetEngine()).maxJsonDepth, &error);
    if (!document) {
        if (!text.empty())
            engine::Log::Warning("Remote configuration is not a JSON object: " + error);
        return false;
    }
    std::string versionText = engine::json::ValueAsText(*document, "version");
    if (versionText.size() > kMaxVersionBytes) {
        engine::Log::Warning("Remote configuration: its \"version\" of " +
                             std::to_string(versionText.size()) + " bytes is cut to " +
                             std::to_string(kMaxVersionBytes));
        // Cut before it is stored and shown, so the settings and the label hold the same text.
        versionText = CutToLength(std::move(versionText), kMaxVersionBytes);
    }
    if (auto* settings = WLExtension::StoredSettings(&GetEngine()))
        settings->SetString("version", versionText);
    if (auto* label = version.Get()) label->text = versionText;

    for (const AdGroup& group : AdGroups()) {
        std::string& switchValue = this->*group.switchField;
        switchValue = engine::json::ValueAsText(*document, group.switchKey);
        // Identifiers behind a switch that is off keep what they had; `ApplicationURL`, for
        // example, keeps the value settled in `Awake`.
        if (switchValue != "true") continue;
        for (const auto& [key, field] : group.identifiers)
            this->*field = engine::json::ValueAsText(*document, key);
    }
    return true;
}

engine::Routine DataLoader::LoadImageFromURL(std::string /*url*/) {
    auto* http = GetEngine().Get<engine::net::HttpClient>();
    if (!http) co_return;
    const std::string address = Startup(GetEngine()).placeholderPictureUrl;
    auto request = http->GetPictureAsync(address);
    co_await engine::WaitUntil([r = request.get()] { return r->IsDone(); });
    if (request->Succeeded()) {
        // The picture is set before the flag, so code that sees `isApplicationReady` finds it in
        // place.
        yourImage = request->SharedPicture();
        isApplicationReady = true;
    } else {
        engine::Log::Error("The promoted application's picture " +
                           engine::net::AddressForLog(address) +
                           " could not be downloaded: " + request->Error());
    }
}

// The loader survives the scene change and its sequence may still be waiting. `launched_` makes
// that sequence stop instead of loading the scene a second time.
void DataLoader::LaunchGame() {
    launched_ = true;
    GetEngine().Scenes().LoadScene(SceneToLoad, engine::LoadSceneMode::Single);
}

void DataLoader::QuitGame() {
    GetEngine().Quit();
    engine::Log::Message("Quit Game");
}

void DataLoader::ShowInterstitial() {
    // Without an ads service in the engine this does nothing.
    if (auto* ads = GetEngine().Get<engine::ads::AdsService>()) ads->ShowInterstitial();
}

}  // namespace parkour
