#pragma once
/// Advertising as the game sees it: banners, interstitials and rewarded videos behind one
/// interface, so game code never depends on an ad network.

#include <functional>
#include <string>
#include <vector>

namespace engine::ads {

/// Screen edge a banner sits on.
enum class BannerPosition { Top, Bottom };
/// Banner sizing: fixed, screen-width, or adapted to the device's width.
enum class BannerType { Banner, SmartBanner, AdaptiveBanner };

/// What the game may ask of an ad provider. Called on the main thread only. The game reaches
/// it as the engine's `AdsService` service (`engine.Get<ads::AdsService>()`); an engine with
/// none shows no ads.
class AdsService {
public:
    virtual ~AdsService() = default;

    /// Prepares the provider; call once before showing anything.
    virtual void Initialize() = 0;
    /// Shows a banner at the given edge, replacing any banner already shown.
    virtual void ShowBanner(BannerPosition position, BannerType type) = 0;
    /// Shows a full-screen ad; `closed` (when set) runs once it has been dismissed.
    virtual void ShowInterstitial(std::function<void()> closed = {}) = 0;
    /// True when an interstitial is loaded and ShowInterstitial would show one.
    virtual bool IsInterstitialAvailable() const = 0;
    /// Shows a rewarded video; `completed` runs with whether it was watched to the end.
    virtual void ShowRewardedVideo(std::function<void(bool watched)> completed) = 0;
};

/// Shows nothing: logs each call ("Ads: initialize", "Ads: banner bottom adaptive",
/// "Ads: interstitial", "Ads: rewarded video"), keeps the same lines, and finishes every ad
/// at once (interstitials always available, rewarded videos always watched).
class LoggingAds : public AdsService {
public:
    void Initialize() override;
    void ShowBanner(BannerPosition position, BannerType type) override;
    void ShowInterstitial(std::function<void()> closed = {}) override;
    bool IsInterstitialAvailable() const override { return true; }
    void ShowRewardedVideo(std::function<void(bool watched)> completed) override;

    /// Every call so far as its log line, oldest first.
    const std::vector<std::string>& Calls() const { return calls_; }
    /// Forgets the recorded calls.
    void ClearCalls() { calls_.clear(); }

private:
    void Record(std::string line);

    std::vector<std::string> calls_;
};

}  // namespace engine::ads
