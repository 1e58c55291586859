/*
 * Loads an authored template through the type registry and checks that the built object carries
 * the authored values. The path runs from registered types to Resources, then to a template, then
 * to an instantiated GameObject whose components are read back. A log capture spans the load, so a
 * bad declaration shows up as a reported error while the rest still loads.
 */
#include <gtest/gtest.h>

#include "engine/anim.h"
#include "engine/engine.h"
#include "engine/engine_types.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/type_registry.h"

namespace engine::anim {
namespace {

TEST(AnimationContent, AuthoredAnimatorsAndParticleSystemsLoadWithTheirFields) {
    TypeRegistry registry;
    // Registration comes before loading, because the template's component types have to be known
    // to become an Animator and a ParticleSystem.
    RegisterEngineTypes(registry);
    Resources resources(ANIM_FIXTURES, registry);
    Engine engine;
    LogCapture log;

    auto source = resources.LoadTemplate("templates/Figure");
    // The pointer checks are ASSERTs since the following lines dereference the result.
    ASSERT_NE(source, nullptr);
    GameObject* figure = resources.Instantiate(*source);
    ASSERT_NE(figure, nullptr);

    auto* animator = figure->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(animator->UpdateMode(), AnimatorUpdateMode::UnscaledTime);
    EXPECT_FLOAT_EQ(animator->speed, 2.f);
    EXPECT_FLOAT_EQ(animator->GetFloat(Animator::StringToHash("MoveSpeed")), 0.5f);
    EXPECT_EQ(animator->GetInteger(Animator::StringToHash("State")), 1);
    EXPECT_TRUE(animator->GetBool(Animator::StringToHash("Grounded")));
    EXPECT_EQ(animator->ParameterType(Animator::StringToHash("Jump")),
              AnimatorParameterType::Trigger);
    // Declaring a trigger gives it a kind but does not set it.
    EXPECT_FALSE(animator->IsTriggerSet(Animator::StringToHash("Jump")));
    // The declaration with an unknown kind is reported; it stays a float named "Broken".
    EXPECT_TRUE(log.Contains(LogLevel::Error, "parameters[4] > type"));

    auto* particles = figure->GetComponent<ParticleSystem>();
    ASSERT_NE(particles, nullptr);
    EXPECT_TRUE(particles->IsPlaying()) << "playOnAwake starts it when the object is built";
    EXPECT_TRUE(particles->looping);
    EXPECT_FLOAT_EQ(particles->duration, 2.f);
    EXPECT_FLOAT_EQ(particles->rateOverTime, 40.f);
    EXPECT_EQ(particles->burstCount, 5);
    EXPECT_FLOAT_EQ(particles->startColor.g, 0.5f);
    EXPECT_EQ(particles->maxParticles, 64);
}

}  // namespace
}  // namespace engine::anim
