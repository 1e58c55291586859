/*
 * Checks that the component asks the ads service for one bottom banner once frames run, and for
 * nothing else. The engine hands the component a mock service, and since the mock is strict, any
 * call that was not expected fails the test, including one made while the component is being
 * added.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/ads.h"
#include "engine/engine.h"
#include "foundation/new_behaviour_script.h"

namespace parkour {
namespace {

using engine::ads::BannerPosition;
using engine::ads::BannerType;

class MockAds : public engine::ads::AdsService {
public:
    MOCK_METHOD(void, Initialize, (), (override));
    MOCK_METHOD(void, ShowBanner, (BannerPosition, BannerType), (override));
    MOCK_METHOD(void, ShowInterstitial, (std::function<void()>), (override));
    MOCK_METHOD(bool, IsInterstitialAvailable, (), (const, override));
    MOCK_METHOD(void, ShowRewardedVideo, (std::function<void(bool)>), (override));
};

struct NewBehaviourScriptTest : ::testing::Test {
    ::testing::StrictMock<MockAds> ads;  // outlives the engine
    engine::Engine engine;
    void SetUp() override { engine.Provide<engine::ads::AdsService>(&ads); }
};

TEST_F(NewBehaviourScriptTest, AsksForOneBottomSmartBannerWhenItStarts) {
    engine.CreateObject("Banner").AddComponent<NewBehaviourScript>();
    ::testing::Mock::VerifyAndClearExpectations(&ads);  // nothing before its first frame
    EXPECT_CALL(ads, ShowBanner(BannerPosition::Bottom, BannerType::SmartBanner)).Times(1);
    // Five frames instead of one, so that a request repeated in a later frame breaks Times(1).
    engine.RunFrames(5);
}

}  // namespace
}  // namespace parkour
