/*
 * Checks the easing curves as pure functions from progress to eased value. Three views complement
 * each other: exact end points and clamping for the listed curves, known values at chosen points,
 * and symmetry relations that need no reference numbers. A wrong formula can pass one of these and
 * still fail another, so a change to a curve should be judged against all three.
 */
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/tween.h"

namespace engine::tween {
namespace {

// A new curve has to be added here by hand to get the end-point and clamping checks; the names
// serve only to label a failure.
const std::vector<std::pair<Ease, std::string>> kAllEases = {
    {Ease::Linear, "Linear"},           {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},         {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},         {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},   {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},         {Ease::InOutSine, "InOutSine"},
    {Ease::InExpo, "InExpo"},           {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},     {Ease::InBack, "InBack"},
    {Ease::OutBack, "OutBack"},         {Ease::InOutBack, "InOutBack"},
    {Ease::InBounce, "InBounce"},       {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"}, {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},
};

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (const auto& [ease, name] : kAllEases) {
        SCOPED_TRACE(name);
        // The comparisons here are exact on purpose: a tolerance would hide a curve that stops
        // just short of 0 or 1.
        EXPECT_EQ(Evaluate(ease, 0.f), 0.f);
        EXPECT_EQ(Evaluate(ease, 1.f), 1.f);
        EXPECT_EQ(Evaluate(ease, -0.5f), 0.f) << "progress is clamped below";
        EXPECT_EQ(Evaluate(ease, 3.f), 1.f) << "progress is clamped above";
    }
}

TEST(Ease, ReferenceValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The values follow from the formulas: OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375, InExpo at
    // 0.5 is 2 to the power -5 = 0.03125, and InOutExpo at 0.25 is half of that. Back and Elastic
    // curves leave the 0 to 1 range midway, so results must not be clamped.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},        {Ease::OutQuad, 0.25f, 0.4375f},
        {Ease::InOutQuad, 0.25f, 0.125f},    {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},       {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},  {Ease::InSine, 0.5f, 0.2928932f},
        {Ease::OutSine, 0.5f, 0.7071068f},   {Ease::InOutSine, 0.25f, 0.1464466f},
        {Ease::InExpo, 0.5f, 0.03125f},      {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InOutExpo, 0.25f, 0.015625f}, {Ease::InBack, 0.5f, -0.0876975f},
        {Ease::OutBack, 0.5f, 1.0876975f},   {Ease::InOutBack, 0.25f, -0.0996818f},
        {Ease::OutBounce, 0.5f, 0.765625f},  {Ease::OutBounce, 0.9f, 0.988125f},
        {Ease::InBounce, 0.5f, 0.234375f},   {Ease::OutElastic, 0.5f, 1.015625f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "ease " << static_cast<int>(c.ease) << " at " << c.t);
        EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f);
    }
}

// Each Out curve is its In curve turned half a turn, and each InOut curve is point-symmetric
// about the middle: this catches a curve wired to the wrong formula or a wrong half.
TEST(Ease, OutCurvesMirrorTheirInCurvesAndInOutCurvesAreSymmetric) {
    // For quad at 0.25, Out gives 0.4375 and 1 - In(0.75) gives 1 - 0.5625, the same.
    const std::pair<Ease, Ease> pairs[] = {
        {Ease::InQuad, Ease::OutQuad},       {Ease::InCubic, Ease::OutCubic},
        {Ease::InSine, Ease::OutSine},       {Ease::InExpo, Ease::OutExpo},
        {Ease::InBack, Ease::OutBack},       {Ease::InBounce, Ease::OutBounce},
        {Ease::InElastic, Ease::OutElastic},
    };
    // For InOutQuad, 0.125 at 0.25 and 0.875 at 0.75 add up to 1.
    const Ease inOuts[] = {Ease::InOutQuad, Ease::InOutCubic, Ease::InOutSine,
                           Ease::InOutExpo, Ease::InOutBack,  Ease::InOutBounce};
    // Samples run from 0.05 to about 0.95, so the clamped ends, which are tested exactly above,
    // stay out of it.
    for (float t = 0.05f; t < 1.f; t += 0.1f) {
        for (const auto& [in, out] : pairs) {
            EXPECT_NEAR(Evaluate(out, t), 1.f - Evaluate(in, 1.f - t), 1e-5f)
                << "ease " << static_cast<int>(out) << " at " << t;
        }
        for (Ease ease : inOuts) {
            EXPECT_NEAR(Evaluate(ease, t) + Evaluate(ease, 1.f - t), 1.f, 1e-5f)
                << "ease " << static_cast<int>(ease) << " at " << t;
        }
    }
}

}  // namespace
}  // namespace engine::tween
