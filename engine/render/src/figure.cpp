/*
 * Poses a character as six simple meshes: animator values become a FigureState, PoseFigure turns
 * that into part matrices, and DressFigure hangs a hat, hair or stripes on them. Nothing is kept
 * between calls, so a pose depends on its arguments alone. Sizes are fractions of the height, with
 * +Z in front and the right side at +X. DressFigure reads the posed parts by index, so it relies
 * on PoseFigure's part order.
 */
#include "figure.h"

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "engine/anim.h"

namespace engine::render::detail {
namespace {

// Steps per second of a full-speed stride, and the widest swing of a leg, degrees.
constexpr float kStridesPerSecond = 1.6f;
constexpr float kMaxSwingDegrees = 40.f;

glm::mat4 Translate(const glm::mat4& m, glm::vec3 v) {
    return glm::translate(m, v);
}
glm::mat4 TurnX(const glm::mat4& m, float degrees) {
    return glm::rotate(m, glm::radians(degrees), glm::vec3(1, 0, 0));
}
glm::mat4 TurnZ(const glm::mat4& m, float degrees) {
    return glm::rotate(m, glm::radians(degrees), glm::vec3(0, 0, 1));
}

// A limb hanging from `joint`, turned by `forward` degrees about X (positive swings it
// forward, toward +Z) and `out` degrees about Z: a capsule `length` long, `width` across.
FigurePart Limb(const glm::mat4& body, glm::vec3 joint, float forward, float out, float length,
                float width, const glm::vec4& color) {
    // Each step multiplies on the right, so the last one acts on the mesh first: scale, drop by
    // half the length, swing about X, spread about Z, move to the joint. The drop puts the limb's
    // top at the origin before the turns, which makes it pivot there and not at its middle.
    glm::mat4 m = Translate(body, joint);
    m = TurnZ(m, out);
    m = TurnX(m, -forward);
    m = Translate(m, {0.f, -length * 0.5f, 0.f});
    // The scale is uniform so the capsule's ends stay round; the ratio carries the length instead,
    // 0.36 / 0.07 or about 5.1 for an arm.
    m = glm::scale(m, glm::vec3(width));
    return {MeshShape::Capsule, m, color, length / width};
}

}  // namespace

FigureState ReadFigureState(const FigureRenderer& figure, const anim::Animator* animator,
                            float speed, int state, int vehicle) {
    FigureState result;
    if (!animator) return result;
    result.time = animator->PlaybackTime();
    // The order settles overlaps: the dead, climbing and falling states win over a crouching
    // vehicle, and speed counts only when none of them applies.
    if (state == figure.deadState) {
        result.action = FigureAction::Dead;
    } else if (state == figure.climbingState) {
        result.action = FigureAction::Climb;
    } else if (state == figure.fallingState) {
        result.action = FigureAction::Fall;
    } else if (vehicle == figure.crouchVehicle) {
        result.action = FigureAction::Crouch;
    } else {
        result.action = speed > 0.1f ? FigureAction::Run : FigureAction::Stand;
    }
    // Keeps the divisor above zero. With the fallback of 6, a speed of 3 gives a stride of 0.5,
    // and 6 or more gives 1.
    const float full = figure.runSpeed > 0.f ? figure.runSpeed : 6.f;
    result.stride = std::clamp(std::abs(speed) / full, 0.f, 1.f);
    return result;
}

FigureParts PoseFigure(const FigureRenderer& figure, const FigureState& state) {
    const float h = std::isfinite(figure.height) && figure.height > 0.f ? figure.height : 1.8f;
    const float legLength = 0.47f * h, armLength = 0.36f * h;
    const float hip = legLength;
    float bodyDrop = 0.f;
    float legForward = 0.f, legOut = 4.f, armForward = 0.f, armOut = 8.f;
    float kneel = 0.f;  // crouching bends the legs forward under a lowered body
    // Stride widens the swing but leaves its pace alone: 1.6 full cycles a second, so a stride of
    // 0.5 still peaks first at about 0.16 s, at 20 degrees.
    const float phase = static_cast<float>(state.time) * kStridesPerSecond * glm::two_pi<float>();
    const float swing = std::sin(phase) * kMaxSwingDegrees * state.stride;
    glm::mat4 root(1.f);
    switch (state.action) {
        case FigureAction::Stand:
        case FigureAction::Run:
            legForward = swing;
            armForward = -swing;
            break;
        case FigureAction::Fall:
            armForward = 160.f;
            armOut = 25.f;
            legForward = 15.f;
            legOut = 10.f;
            break;
        case FigureAction::Crouch:
            // Hips lowered by a fifth of the height; the legs reach forward to the ground.
            bodyDrop = 0.2f * h;
            // Tied to the drop above: the hip is now at 0.47h - 0.2h = 0.27h, and a leg at this
            // angle reaches down 0.47h * cos(55), also about 0.27h.
            kneel = 55.f;
            armForward = 30.f + swing * 0.5f;
            break;
        case FigureAction::Climb:
            armForward = 150.f + swing * 0.5f;
            legForward = 20.f + swing * 0.5f;
            break;
        // The lift is a little over half the torso's depth (0.13h / 2 = 0.065h), so the back lies
        // just above the ground instead of sinking into it.
        case FigureAction::Dead:
            // On its back: the whole figure turned about its heels, its chest up.
            root = TurnX(Translate(root, {0.f, 0.07f * h, 0.f}), -90.f);
            armOut = 35.f;
            legOut = 10.f;
            break;
    }
    const glm::mat4 body = Translate(root, {0.f, -bodyDrop, 0.f});
    const float torsoHeight = 0.33f * h, torsoWidth = 0.26f * h, torsoDepth = 0.13f * h;
    const float shoulder = hip + torsoHeight * 0.95f;
    const float headSize = 0.15f * h;

    FigureParts parts;
    glm::mat4 torso = Translate(body, {0.f, hip + torsoHeight * 0.5f, 0.f});
    parts[0] = {MeshShape::Box, glm::scale(torso, {torsoWidth, torsoHeight, torsoDepth}),
                figure.bodyColor};
    glm::mat4 head = Translate(body, {0.f, shoulder + headSize * 0.75f, 0.f});
    parts[1] = {MeshShape::Sphere, glm::scale(head, glm::vec3(headSize)), figure.skinColor};

    // In a stride each arm swings against the leg on its own side; in the other poses both arms
    // share one angle.
    float rightArm = armForward,
          leftArm = state.action == FigureAction::Run || state.action == FigureAction::Stand
                        ? swing
                        : armForward;
    // Overrides the right arm in whatever pose was chosen: 0 degrees at a thrust of 0 or 1, level
    // at 90 degrees halfway.
    if (state.thrust >= 0.f) {
        // An action: the right arm punches forward and back.
        rightArm = 90.f * std::sin(std::clamp(state.thrust, 0.f, 1.f) * glm::pi<float>());
    }
    const float armX = torsoWidth * 0.5f + 0.03f * h;
    parts[2] =
        Limb(body, {armX, shoulder, 0.f}, rightArm, armOut, armLength, 0.07f * h, figure.bodyColor);
    parts[3] = Limb(body, {-armX, shoulder, 0.f}, leftArm, -armOut, armLength, 0.07f * h,
                    figure.bodyColor);

    const float legX = torsoWidth * 0.25f;
    // Crouching sends both legs the same way; otherwise the left mirrors the right, as in a climb
    // at swing 0 with 20 and -20.
    const float rightLeg = kneel > 0.f ? kneel : legForward;
    const float leftLeg = kneel > 0.f ? kneel : -legForward;
    parts[4] =
        Limb(body, {legX, hip, 0.f}, rightLeg, legOut, legLength, 0.09f * h, figure.legColor);
    parts[5] =
        Limb(body, {-legX, hip, 0.f}, leftLeg, -legOut, legLength, 0.09f * h, figure.legColor);
    return parts;
}

namespace {

// A part of the feature placed in the space of the part it sits on (the head's sphere and the
// body's box are a unit across there).
FigurePart Worn(const FigurePart& on, MeshShape shape, glm::vec3 at, glm::vec3 size,
                const glm::vec4& color) {
    // The part's matrix comes first, so its turns and size carry over: 0.18 up the torso box is
    // 0.18 * 0.33h, about 0.06h.
    return {shape, glm::scale(Translate(on.local, at), size), color, 1.f};
}

}  // namespace

FeatureParts DressFigure(const FigureRenderer& figure, const FigureParts& posed) {
    const FigurePart& head = posed[1];
    const FigurePart& body = posed[0];
    const glm::vec4& c = figure.featureColor;
    FeatureParts result;
    // The array has room for two parts, so a feature may add no more than two.
    auto add = [&result](const FigurePart& part) { result.parts[result.count++] = part; };
    switch (figure.feature) {
        case FigureFeature::None:
            break;
        case FigureFeature::Cap:
            add(Worn(head, MeshShape::Sphere, {0.f, 0.16f, -0.02f}, {1.08f, 0.72f, 1.08f}, c));
            add(Worn(head, MeshShape::Box, {0.f, 0.2f, 0.42f}, {0.84f, 0.07f, 0.5f}, c));
            break;
        case FigureFeature::Beanie:
            add(Worn(head, MeshShape::Sphere, {0.f, 0.18f, -0.02f}, {1.1f, 0.8f, 1.1f}, c));
            add(Worn(head, MeshShape::Sphere, {0.f, 0.62f, -0.02f}, glm::vec3(0.36f), c));
            break;
        case FigureFeature::Hair:
            add(Worn(head, MeshShape::Sphere, {0.f, 0.12f, -0.12f}, {1.12f, 0.92f, 1.04f}, c));
            break;
        case FigureFeature::Crest:
            add(Worn(head, MeshShape::Box, {0.f, 0.5f, -0.06f}, {0.2f, 0.42f, 0.92f}, c));
            break;
        case FigureFeature::Headband:
            add(Worn(head, MeshShape::Cylinder, {0.f, 0.14f, 0.f}, {1.06f, 0.2f, 1.06f}, c));
            break;
        case FigureFeature::Stripes:
            // Sizes above 1 keep the band's sides clear of the torso's own faces, by 0.0052h all
            // round: 0.26h * 0.04 / 2 across and 0.13h * 0.08 / 2 in depth.
            add(Worn(body, MeshShape::Box, {0.f, 0.18f, 0.f}, {1.04f, 0.16f, 1.08f}, c));
            add(Worn(body, MeshShape::Box, {0.f, -0.18f, 0.f}, {1.04f, 0.16f, 1.08f}, c));
            break;
    }
    return result;
}

}  // namespace engine::render::detail
