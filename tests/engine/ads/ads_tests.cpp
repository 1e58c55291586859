/*
 * Drives LoggingAds, an ads service that shows nothing and turns each request into a line of text.
 * The same line goes to its own call list and to the log, so both are compared with one expected
 * list. Ads count as finished inside the show call, which lets the tests read callback results
 * straight after it.
 */
#include "engine/ads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"

namespace {

using engine::ads::BannerPosition;
using engine::ads::BannerType;
using engine::ads::LoggingAds;

TEST(LoggingAds, LogsAndRecordsEachCallInOrderAndFinishesAdsAtOnce) {
    engine::LogCapture log;
    LoggingAds ads;
    ads.Initialize();
    ads.ShowBanner(BannerPosition::Bottom, BannerType::AdaptiveBanner);
    ads.ShowBanner(BannerPosition::Top, BannerType::SmartBanner);
    ads.ShowBanner(BannerPosition::Top, BannerType::Banner);
    bool closed = false;
    ads.ShowInterstitial([&] { closed = true; });
    ads.ShowInterstitial();  // no callback is fine
    bool watched = false;
    ads.ShowRewardedVideo([&](bool result) { watched = result; });

    EXPECT_TRUE(closed);
    EXPECT_TRUE(watched);
    EXPECT_TRUE(ads.IsInterstitialAvailable());
    const std::vector<std::string> expected = {
        "Ads: initialize",        "Ads: banner bottom adaptive", "Ads: banner top smart",
        "Ads: banner top banner", "Ads: interstitial",           "Ads: interstitial",
        "Ads: rewarded video"};
    EXPECT_EQ(ads.Calls(), expected);
    // Has to be an ASSERT: the loop below indexes the log by the expected size and would read past
    // a shorter one.
    ASSERT_EQ(log.Entries().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(log.Entries()[i].text, expected[i]);
        EXPECT_EQ(log.Entries()[i].level, engine::LogLevel::Message);
    }

    ads.ClearCalls();
    EXPECT_TRUE(ads.Calls().empty());
}

TEST(LoggingAds, CallbackThatShowsAnotherAdSeesItsOwnCallRecordedFirst) {
    LoggingAds ads;
    // The outer line must be recorded before its callback runs; otherwise the rewarded video would
    // come first in the list.
    ads.ShowInterstitial([&] { ads.ShowRewardedVideo([](bool) {}); });
    EXPECT_EQ(ads.Calls(), (std::vector<std::string>{"Ads: interstitial", "Ads: rewarded video"}));
}

}  // namespace
