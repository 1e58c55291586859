/*
 * Checks the figure that stands for a character, first as numbers and then as pixels. The first
 * half needs no window: animator values become a FigureState, PoseFigure turns that into a list of
 * parts, DressFigure adds worn features to the posed parts, and the tests measure points taken
 * from the parts' matrices. It also checks how opacity falls as the eye comes near. The second
 * half draws scenes through both graphics APIs and compares sample colours and the renderer's
 * counters, for figures and for particles.
 */
#include "figure.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include "engine/anim.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "render_fixture.h"

namespace engine::render::detail {
namespace {

// Where a part's centre is, in the figure's space.
glm::vec3 Centre(const FigurePart& part) {
    // The fourth column of a glm matrix is its translation, which is where the part's own origin
    // lands.
    return glm::vec3(part.local[3]);
}
// The far end of a limb (the capsule's bottom in its own space).
glm::vec3 LimbEnd(const FigurePart& part) {
    // The w of 1 makes the translation count. With a capsuleRatio of 3, the point taken is y =
    // -1.5 in the part's own space, before its matrix places it.
    return glm::vec3(part.local * glm::vec4(0.f, -0.5f * part.capsuleRatio, 0.f, 1.f));
}

// Names the parts by their index in the list: 1 is the head, 2 the right arm, 4 the right leg and
// 5 the left leg. A change of order in PoseFigure has to be repeated here.
struct Pose {
    FigureParts parts;
    glm::vec3 head() const { return Centre(parts[1]); }
    glm::vec3 rightHand() const { return LimbEnd(parts[2]); }
    glm::vec3 rightFoot() const { return LimbEnd(parts[4]); }
    glm::vec3 leftFoot() const { return LimbEnd(parts[5]); }
};

Pose PoseOf(FigureAction action, float stride = 0.f, double time = 0.0, float thrust = -1.f) {
    // The figure keeps its default settings, and the heights expected by the tests below depend on
    // them.
    FigureRenderer figure;
    FigureState state;
    state.action = action;
    state.stride = stride;
    state.time = time;
    state.thrust = thrust;
    return {PoseFigure(figure, state)};
}

TEST(Figure, StandsOnItsFeetAndEachStateChangesItsShape) {
    const Pose stand = PoseOf(FigureAction::Stand);
    // Asserted before the other accessors are used, since they index the list up to 5.
    ASSERT_EQ(stand.parts.size(), 6u);
    EXPECT_NEAR(stand.rightFoot().y, 0.f, 0.02f) << "feet on the object's origin";
    EXPECT_NEAR(stand.head().y, 1.65f, 0.1f);

    EXPECT_LT(PoseOf(FigureAction::Crouch).head().y, stand.head().y - 0.25f);
    EXPECT_GT(PoseOf(FigureAction::Crouch).rightFoot().y, -0.05f) << "crouched feet stay up";
    EXPECT_GT(PoseOf(FigureAction::Fall).rightHand().y, stand.head().y) << "arms up, falling";
    EXPECT_GT(PoseOf(FigureAction::Climb).rightHand().y, stand.head().y);
    const Pose dead = PoseOf(FigureAction::Dead);
    // The head's centre must be between 0 and 0.4: the upper bound shows the figure has lain down,
    // the lower one that it has not sunk through the ground.
    EXPECT_LT(dead.head().y, 0.4f) << "lying down";
    EXPECT_GT(dead.head().y, 0.f) << "on the ground, not under it";
}

TEST(Figure, RunningSwingsTheLegsInTurnAndAnActionThrustsTheArm) {
    const Pose a = PoseOf(FigureAction::Run, 1.f, 0.15);
    // Half a stride is 1 / 3.2 = 0.3125 s, so b is taken at 0.4625 s, when the legs have changed
    // places: the right foot leads by over 0.3 in a and trails by as much in b.
    const Pose b = PoseOf(FigureAction::Run, 1.f, 0.15 + 1.0 / 3.2);  // half a stride later
    EXPECT_GT(a.rightFoot().z, a.leftFoot().z + 0.3f);
    EXPECT_LT(b.rightFoot().z, b.leftFoot().z - 0.3f);
    // Taken at the same time as a, so the smaller gap between the feet comes from the stride of
    // 0.2 and not from another moment of the swing.
    const Pose slow = PoseOf(FigureAction::Run, 0.2f, 0.15);
    EXPECT_LT(slow.rightFoot().z - slow.leftFoot().z, a.rightFoot().z - a.leftFoot().z);
    const Pose punching = PoseOf(FigureAction::Stand, 0.f, 0.0, 0.5f);
    EXPECT_GT(punching.rightHand().z, 0.5f) << "arm straight ahead halfway through";
}

TEST(Figure, TheStateComesFromTheAnimatorValues) {
    FigureRenderer figure;
    Engine engine;
    auto* animator = engine.CreateObject("Figure").AddComponent<anim::Animator>();
    struct Case {
        float speed;
        int state, vehicle;
        FigureAction want;
    };
    // The rows also fix which value wins: state 1 gives Fall despite a speed of 5, state 3 gives
    // Dead despite vehicle 2, and vehicle 2 gives Crouch despite a speed of 2.
    const Case cases[] = {{0.f, 0, 0, FigureAction::Stand}, {5.f, 0, 0, FigureAction::Run},
                          {5.f, 1, 0, FigureAction::Fall},  {0.f, 2, 0, FigureAction::Climb},
                          {0.f, 3, 2, FigureAction::Dead},  {2.f, 0, 2, FigureAction::Crouch}};
    for (const Case& c : cases) {
        const FigureState state = ReadFigureState(figure, animator, c.speed, c.state, c.vehicle);
        EXPECT_EQ(state.action, c.want) << c.speed << " " << c.state << " " << c.vehicle;
    }
    EXPECT_FLOAT_EQ(ReadFigureState(figure, animator, 3.f, 0, 0).stride, 0.5f);
    // Without an animator the figure stands, although the same speed and state gave Fall above.
    EXPECT_EQ(ReadFigureState(figure, nullptr, 5.f, 1, 0).action, FigureAction::Stand);
}

TEST(Figure, FadesAsTheEyeComesCloserToTheBodyAndIsGoneInside) {
    Engine engine;
    GameObject& runner = engine.CreateObject("Runner");
    runner.GetTransform().SetPosition({0, 0, 0});
    auto* figure = runner.AddComponent<FigureRenderer>();
    // Between the two distances opacity falls in a straight line: at 0.9 m it is (0.9 - 0.6) /
    // (1.2 - 0.6) = 0.5. From 1.2 m outwards it is 1, and from 0.6 m inwards 0.
    figure->fadeDistance = 1.2f;
    figure->hideDistance = 0.6f;
    struct Case {
        glm::vec3 eye;
        float opacity;
    };
    // Distances to the upright line from the feet to 1.8 m.
    for (const Case& c :
         {Case{{0, 1.6f, -4.5f}, 1.f}, Case{{0, 1.6f, -1.2f}, 1.f}, Case{{0, 1.6f, -0.9f}, 0.5f},
          Case{{0, 1.6f, -0.6f}, 0.f}, Case{{0, 1.6f, -0.2f}, 0.f}, Case{{0, 2.7f, 0.f}, 0.5f},
          Case{{0, 4.0f, 0.f}, 1.f}, Case{{0.9f, -0.f, 0.f}, 0.5f}}) {
        // An eye above the head is measured from the line's upper end: at height 2.7 it is 2.7 -
        // 1.8 = 0.9 m away, hence 0.5 again.
        EXPECT_NEAR(figure->OpacitySeenFrom(c.eye), c.opacity, 1e-4f)
            << c.eye.x << "," << c.eye.y << "," << c.eye.z;
    }
    // The figure's own opacity multiplies the fade, so at 0.9 m the result is 0.5 * 0.5 = 0.25.
    figure->opacity = 0.5f;
    EXPECT_NEAR(figure->OpacitySeenFrom({0, 1.6f, -4.5f}), 0.5f, 1e-4f);
    EXPECT_NEAR(figure->OpacitySeenFrom({0, 1.6f, -0.9f}), 0.25f, 1e-4f);
    // Zero switches off the hiding too: an eye 0.1 m away is well inside hideDistance, yet the
    // figure keeps its own opacity.
    figure->fadeDistance = 0.f;  // never fades
    EXPECT_NEAR(figure->OpacitySeenFrom({0, 1.6f, -0.1f}), 0.5f, 1e-4f);
}

TEST(Figure, EachFeatureIsWornOnItsPartInEveryPose) {
    struct Case {
        FigureFeature feature;
        int parts;
        bool onHead;
    };
    const Case cases[] = {{FigureFeature::None, 0, false},   {FigureFeature::Cap, 2, true},
                          {FigureFeature::Beanie, 2, true},  {FigureFeature::Hair, 1, true},
                          {FigureFeature::Crest, 1, true},   {FigureFeature::Headband, 1, true},
                          {FigureFeature::Stripes, 2, false}};
    // The lying pose is included because a feature placed for an upright figure would be left
    // behind when the head and body turn.
    for (const FigureAction action : {FigureAction::Stand, FigureAction::Dead}) {
        for (const Case& c : cases) {
            FigureRenderer figure;
            figure.feature = c.feature;
            figure.featureColor = {0.1f, 0.9f, 0.2f, 1.f};
            FigureState state;
            state.action = action;
            const FigureParts posed = PoseFigure(figure, state);
            // Dressing starts from the posed parts, so the pose has to be worked out first.
            const FeatureParts worn = DressFigure(figure, posed);
            // Asserted because the loop below uses the count to index the worn parts.
            ASSERT_EQ(worn.count, c.parts) << static_cast<int>(c.feature);
            const glm::vec3 on = Centre(posed[c.onHead ? 1 : 0]);
            for (int i = 0; i < worn.count; ++i) {
                EXPECT_LT(glm::distance(Centre(worn.parts[i]), on), 0.2f)
                    << static_cast<int>(c.feature) << " part " << i << " stays on its part";
                EXPECT_EQ(worn.parts[i].color, figure.featureColor);
            }
        }
    }
}

}  // namespace
}  // namespace engine::render::detail

namespace engine::render::testing {
namespace {

using CharactersAndEffects = RenderTest;

TEST_P(CharactersAndEffects, AFigureIsDrawnWhereItsObjectStandsInItsColours) {
    GameObject& runner = engine->CreateObject("Runner");
    runner.GetTransform().SetPosition({0, -1, 4});
    runner.GetTransform().SetEulerAngles({0, 180, 0});  // facing the eye
    runner.AddComponent<anim::Animator>();
    auto* figure = runner.AddComponent<FigureRenderer>();
    figure->bodyColor = {1, 0, 0, 1};
    const platform::Picture frame = DrawFrom({0, 0, 0});
    int body = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 60; x < 100; ++x) {
            const Rgb c = ColorAt(frame, x, y);
            // Adds 1 for a pixel that is clearly red, over 80 and more than twice its green and
            // its blue, so shading may darken the body without failing the test.
            body += c.r > 80 && c.r > 2 * c.g && c.r > 2 * c.b;
        }
    }
    EXPECT_GT(body, 40) << "the red body shows";
    // A point well to the side must still show the sky, which a figure drawn too large or in the
    // wrong place could cover.
    EXPECT_LE(Distance(ColorAt(frame, 10, 45), Sky()), 3);
    EXPECT_EQ(renderer->Stats().objects, 1);
    EXPECT_EQ(MeshDraws(), 1) << "the body, the head, the arms and the legs in one merged draw";
}

TEST_P(CharactersAndEffects, AFigureTheEyeIsInsideOfIsNotDrawn) {
    GameObject& runner = engine->CreateObject("Runner");
    // Seen from the figure, the eye at the origin is 1.6 m above its feet and 0.3 m from its
    // upright line.
    runner.GetTransform().SetPosition({0, -1.6f, 0.3f});  // its head just before the eye
    runner.GetTransform().SetEulerAngles({0, 180, 0});
    runner.AddComponent<FigureRenderer>();
    const platform::Picture frame = DrawFrom({0, 0, 0});
    EXPECT_EQ(MeshDraws(), 0) << "a head at the eye is hidden, not a wall of skin";
    EXPECT_LE(Distance(ColorAt(frame, kWidth / 2, kHeight / 2), Sky()), 3);
}

TEST_P(CharactersAndEffects, PlayingParticleSystemsShowAsPointsThatDieOutAfterTheyStop) {
    GameObject& fx = engine->CreateObject("Burst");
    fx.GetTransform().SetPosition({0, 0, 3});
    auto* system = fx.AddComponent<anim::ParticleSystem>();
    system->burstCount = 20;
    // With no steady emission the burst is the sole source, so the count below can be exactly 20.
    system->rateOverTime = 0.f;
    system->startSpeed = 0.f;  // they stay where they were made
    system->startSize = 0.5f;
    system->startLifetime = 0.5f;
    system->startColor = {0, 1, 0, 1};
    system->Play();
    // The system needs a frame to make its burst before there is anything to draw.
    engine->RunFrame();
    const platform::Picture frame = DrawFrom({0, 0, 0});
    EXPECT_EQ(renderer->Stats().particles, 20);
    const Rgb centre = ColorAt(frame, 80, 45);
    EXPECT_GT(centre.g, centre.r + 40) << centre;

    system->Stop();
    // Longer than the 0.5 s lifetime, so the particles made before Stop have run out as well.
    engine->RunFrames(40);  // two thirds of a second
    // Draws the scene again so that the counter and the pixel below describe the time after the
    // particles died.
    DrawFrom({0, 0, 0});
    EXPECT_EQ(renderer->Stats().particles, 0);
    EXPECT_LE(Distance(ColorAt(window->ReadFrame(), 80, 45), Sky()), 3);
}

// The alias of RenderTest gives these tests a suite name of their own, and the name here must
// match the one their TEST_P lines use.
INSTANTIATE_TEST_SUITE_P(BothApis, CharactersAndEffects,
                         ::testing::Values(platform::GraphicsApi::OpenGL33,
                                           platform::GraphicsApi::OpenGLES30),
                         ApiName);

}  // namespace
}  // namespace engine::render::testing
