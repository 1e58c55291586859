/*
 * Turns linear progress into eased progress through one switch over closed formulas, with no state
 * kept between calls. The bounce curves share the OutBounce helper, which the in and in-out forms
 * mirror or halve. Input at or below 0, or NaN, gives 0 and input from 1 up gives 1, so the
 * formulas see only values strictly between.
 */
#include <cmath>

#include "engine/tween.h"

namespace engine::tween {
namespace {

constexpr float kPi = 3.14159265358979f;
// Sets how far the back curves overshoot: with this value OutBack peaks at about 1.1 near t =
// 0.58.
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;
// One full sine turn per 3 units of 10 * t, so the elastic curves swing once every 0.3 of
// progress.
constexpr float kElastic = 2.f * kPi / 3.f;

// Four parabolas joined at 1. As n equals d * d, the first rises to 1 at t = 1 / d and the later
// ones touch 1 at both edges. At t = 0.5 the second gives 0.015625 + 0.75 = 0.765625.
float OutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.f / d) return n * t * t;
    if (t < 2.f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

}  // namespace

float Evaluate(Ease ease, float t) {
    // The ends are exact for every curve so a finished tween lands precisely on its end value.
    if (!(t > 0.f)) return 0.f;
    if (t >= 1.f) return 1.f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.f * t * t : 1.f - 2.f * (1.f - t) * (1.f - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = 1.f - t;
            return 1.f - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.f * t * t * t;
            const float u = 1.f - t;
            return 1.f - 4.f * u * u * u;
        }
        case Ease::InSine:
            return 1.f - std::cos(t * kPi / 2.f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.f);
        case Ease::InOutSine:
            return 0.5f * (1.f - std::cos(kPi * t));
        case Ease::InExpo:
            // Towards t = 0 this tends to 2^-10, about 0.001, so the exact 0 at the start comes
            // from the early return above.
            return std::exp2(10.f * t - 10.f);
        case Ease::OutExpo:
            return 1.f - std::exp2(-10.f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? 0.5f * std::exp2(20.f * t - 10.f)
                            : 1.f - 0.5f * std::exp2(10.f - 20.f * t);
        case Ease::InBack:
            return t * t * ((kBack + 1.f) * t - kBack);
        case Ease::OutBack: {
            const float u = t - 1.f;
            return 1.f + u * u * ((kBack + 1.f) * u + kBack);
        }
        case Ease::InOutBack: {
            if (t < 0.5f) {
                const float u = 2.f * t;
                return 0.5f * u * u * ((kBackInOut + 1.f) * u - kBackInOut);
            }
            const float u = 2.f * t - 2.f;
            return 0.5f * (u * u * ((kBackInOut + 1.f) * u + kBackInOut) + 2.f);
        }
        case Ease::InBounce:
            return 1.f - OutBounce(1.f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? 0.5f * (1.f - OutBounce(1.f - 2.f * t))
                            : 0.5f * (1.f + OutBounce(2.f * t - 1.f));
        case Ease::InElastic:
            return -std::exp2(10.f * t - 10.f) * std::sin((10.f * t - 10.75f) * kElastic);
        case Ease::OutElastic:
            return std::exp2(-10.f * t) * std::sin((10.f * t - 0.75f) * kElastic) + 1.f;
    }
    // Reached only by a value that is none of the enumerators, which then acts as Linear.
    return t;
}

}  // namespace engine::tween
