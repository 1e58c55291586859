#pragma once
/// The start scene's loader: tests the network, reads the remote advertisement configuration
/// once per process, initialises the ads and moves on to the gameplay scene.

#include <string>

#include "engine/component.h"
#include "engine/http.h"
#include "engine/object.h"
#include "engine/ui.h"

namespace parkour {

class DataLoader : public engine::Component {
public:
    /// The loader that registered itself; null when none is alive.
    static DataLoader* Instance() { return instance_.Get(); }
    /// True once the start-up sequence has reached the ads initialisation; stays true.
    static bool Loaded() { return loaded_; }

    /// Address of the remote configuration document (the app's setting when left empty).
    std::string OriginalJsonSite;
    /// Scene loaded at the end of the sequence.
    std::string SceneToLoad;
    /// Label of the start screen that shows the document's version; may be empty.
    engine::Ref<engine::ui::Text> version;

    std::string HasApplicationURL;
    std::string ApplicationURL;
    std::string ApplicationImageURL;
    /// The promoted application's picture, filled by the image download.
    std::shared_ptr<const engine::net::Picture> yourImage;
    bool isApplicationReady = false;

    // The advertisement identifiers of the remote document, each named like its key.
    std::string admobrunads, admobbannerId, admobInterId, admobReward;
    std::string vastaRunAds, vastaAppID, vastabanner, vastainterstitial, vastareward;
    std::string facebookRunAds, facebookbanner, facebookinterstitial, facebookreward;
    std::string ApplovingRunAds, ApplovingSdkKey, Applovingbanner, Applovinginterstitial,
        Applovingreward;
    std::string ironrunads, ironsourceId, ironbanner, ironInter, ironReward;

    /// False once the connectivity test or the document failed.
    bool checkInternet = true;

    /// Connectivity test, blocking: a text of 80 characters (NUL-padded) for a status 200-298,
    /// else "". The start-up runs the same test without blocking the frame.
    std::string GetHtmlFromUri(const std::string& resource);
    /// Loads `SceneToLoad` at once (single mode).
    void LaunchGame();
    /// Asks the engine to quit, then logs "Quit Game".
    void QuitGame();
    void ShowInterstitial();
    /// Downloads the placeholder picture into `yourImage`; `url` is not used.
    engine::Routine LoadImageFromURL(std::string url);

    void Awake() override;

    /// Forgets the process-wide state, as a fresh process would start (tests only).
    static void ResetStaticsForTests();

    /// Reads the remote document's keys into the fields, the stored "version" and its label;
    /// false (nothing changed) when the text is not a JSON object.
    bool ReadDocument(const std::string& text);

    /// The connectivity test's result from an answer: the 80-character text for a status of
    /// 200 to 298 that arrived whole, else "".
    static std::string ConnectivityText(bool answered, int status, const std::string& body);

private:
    /// The connectivity test as the start-up runs it: the request is waited for frame by
    /// frame, then the configuration follows, or the no-internet path.
    engine::Routine TestConnectivity(std::string resource);
    engine::Routine ConfigurationSequence();
    void GoOffline();

    static inline engine::Ref<DataLoader> instance_;
    static inline bool loaded_ = false;
    // Set once the start screen's Play has loaded the gameplay scene.
    bool launched_ = false;
};

}  // namespace parkour
