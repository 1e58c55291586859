/*
 * Stands in for an ad network by turning each request into a text line, which is both logged and
 * kept, and then reporting the ad as finished. Callbacks run inside the call itself, before it
 * returns to the game.
 */
#include "engine/ads.h"

#include <utility>

#include "engine/log.h"

namespace engine::ads {
namespace {

const char* PositionName(BannerPosition position) {
    return position == BannerPosition::Top ? "top" : "bottom";
}

const char* TypeName(BannerType type) {
    switch (type) {
        case BannerType::Banner:
            return "banner";
        case BannerType::SmartBanner:
            return "smart";
        case BannerType::AdaptiveBanner:
            return "adaptive";
    }
    // Reached only by a value outside the enumerators, which reads as a plain banner.
    return "banner";
}

}  // namespace

void LoggingAds::Initialize() {
    Record("Ads: initialize");
}

void LoggingAds::ShowBanner(BannerPosition position, BannerType type) {
    Record(std::string("Ads: banner ") + PositionName(position) + " " + TypeName(type));
}

void LoggingAds::ShowInterstitial(std::function<void()> closed) {
    Record("Ads: interstitial");
    if (closed) closed();
}

void LoggingAds::ShowRewardedVideo(std::function<void(bool watched)> completed) {
    Record("Ads: rewarded video");
    if (completed) completed(true);
}

// Recorded before any callback runs, so a callback that shows another ad logs after it.
void LoggingAds::Record(std::string line) {
    // Logging comes first because the move below gives the text away.
    Log::Message(line);
    calls_.push_back(std::move(line));
}

}  // namespace engine::ads
