// Cost of the character's animation per frame: the parameter writes of a running character
// and the animation system's walk over every animator.
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/anim.h"
#include "engine/engine.h"
#include "player/character_animator.h"

namespace {

using engine::anim::Animator;
using parkour::CharacterAnimatorPZ;

/// The eleven parameters a character model declares.
void DeclareCharacterParameters(Animator& animator) {
    using Type = engine::anim::AnimatorParameterType;
    const std::pair<const char*, Type> parameters[] = {
        {"MoveSpeed", Type::Float}, {"Climb", Type::Trigger},   {"ChangeState", Type::Trigger},
        {"State", Type::Int},       {"LandingType", Type::Int}, {"Landing", Type::Trigger},
        {"VehicleType", Type::Int}, {"Jump", Type::Trigger},    {"Action", Type::Trigger},
        {"ActionType", Type::Int},  {"CarryType", Type::Int}};
    for (const auto& [name, type] : parameters) animator.AddParameter({name, type});
}

// One frame's writes of a character that jumps and lands: the speed, a state change, a
// landing and the trigger reset, all by hash among eleven parameters.
void BM_CharacterParameterWrites(benchmark::State& state) {
    engine::Engine engine;
    engine::GameObject& figure = engine.CreateObject("Figure");
    auto* animator = figure.AddComponent<Animator>();
    DeclareCharacterParameters(*animator);
    auto* character = figure.AddComponent<CharacterAnimatorPZ>();
    float speed = 0.f;
    for (auto _ : state) {
        animator->SetFloat(CharacterAnimatorPZ::moveSpeedKeyHash, speed += 0.01f);
        character->SwitchState(parkour::AnimationState::Falling);
        character->Landing(false);
        character->ResetAllTrigger();
        benchmark::DoNotOptimize(animator->Values().data());
    }
}
BENCHMARK(BM_CharacterParameterWrites);

// A whole frame with N running characters: their speed smoothing and the animation system's
// playback advance.
void BM_FrameWithCharacters(benchmark::State& state) {
    engine::Engine engine;
    engine.AddSubsystem<engine::anim::AnimationSystem>(engine);
    std::vector<CharacterAnimatorPZ*> characters;
    for (int i = 0; i < state.range(0); ++i) {
        engine::GameObject& figure = engine.CreateObject("Figure");
        DeclareCharacterParameters(*figure.AddComponent<Animator>());
        characters.push_back(figure.AddComponent<CharacterAnimatorPZ>());
        characters.back()->SetSpeed(6.f);
    }
    engine.RunFrame();
    for (auto _ : state) engine.RunFrame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithCharacters)->Arg(1)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
