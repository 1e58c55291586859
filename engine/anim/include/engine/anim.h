#pragma once
/// Animation state for characters and effects: the animator's parameter store and the
/// particle systems' play state. Nothing here poses a skeleton or draws a particle; a
/// renderer reads the state (parameters, playback time, emission data) to show a simple
/// figure or effect.
///
/// Each frame, in the LateUpdate phase after the components' late hooks, the animation system
/// (`AnimationSystem`: whoever sets the engine up adds it with
/// `engine.AddSubsystem<anim::AnimationSystem>(engine)`) advances every enabled animator and
/// particle system by the frame's delta: scaled time, or real time for those set to
/// unscaled updates. Without the system the parameters still work; playback time stands.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/component.h"
#include "engine/component_registry.h"
#include "engine/engine.h"

namespace engine::anim {

/// The kinds of animator parameter.
enum class AnimatorParameterType : std::uint8_t {
    Float,
    Int,
    Bool,
    /// A bool that stays set until it is reset or consumed.
    Trigger,
};

/// What time an animator or particle system advances on.
enum class AnimatorUpdateMode : std::uint8_t {
    /// Scaled game time: stands still while the time scale is 0.
    Normal,
    /// Real time, whatever the time scale (a character animating in a paused game).
    UnscaledTime,
};

/// A parameter declared in content, with its starting value.
struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.f;
    int defaultInt = 0;
    bool defaultBool = false;
};

/// One parameter as the animator holds it.
struct AnimatorValue {
    int hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    /// The value for its type: `f` for floats, `i` for ints, `b` for bools and triggers.
    float f = 0.f;
    int i = 0;
    bool b = false;
};

/// A set of named parameters addressed by the hash of their name (`StringToHash`), which the
/// character code writes and a renderer reads. Parameters come from `parameters` (authored)
/// or are made by the first write of an undeclared hash, with the kind of that write. A
/// write of another kind than the parameter's is refused with a warning. Reads of an unknown
/// hash, or of another kind, give 0 or false.
class Animator : public Component {
public:
    /// The hash a parameter name is addressed by (32-bit FNV-1a of its bytes), the same
    /// for the same name in every run.
    static constexpr int StringToHash(std::string_view name) {
        std::uint32_t hash = 2166136261u;
        for (const char c : name) {
            hash ^= static_cast<std::uint8_t>(c);
            hash *= 16777619u;
        }
        return static_cast<int>(hash);
    }

    /// Parameters declared in content; read when the animator wakes (or by `AddParameter`).
    std::vector<AnimatorParameter> parameters;
    /// Multiplier of the playback time. [Limits: >= 0; less counts as 0]
    float speed = 1.f;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    /// Declares a parameter with its starting value; a name declared already keeps its value
    /// (a different kind is refused with a warning). Returns its hash.
    int AddParameter(const AnimatorParameter& parameter);

    void SetFloat(int hash, float value);
    void SetFloat(std::string_view name, float value);
    float GetFloat(int hash) const;
    void SetInteger(int hash, int value);
    void SetInteger(std::string_view name, int value);
    int GetInteger(int hash) const;
    void SetBool(int hash, bool value);
    void SetBool(std::string_view name, bool value);
    bool GetBool(int hash) const;
    /// Sets a trigger; it stays set until `ResetTrigger` or `ConsumeTrigger`.
    void SetTrigger(int hash);
    void SetTrigger(std::string_view name);
    void ResetTrigger(int hash);
    void ResetTrigger(std::string_view name);
    /// True while the trigger is set.
    bool IsTriggerSet(int hash) const;
    /// True when the trigger was set, which it then resets: how a reader (a renderer starting
    /// the jump pose) takes a trigger once.
    bool ConsumeTrigger(int hash);

    /// True when a parameter with this hash exists.
    bool HasParameter(int hash) const;
    /// The kind of the parameter with this hash, if it exists.
    std::optional<AnimatorParameterType> ParameterType(int hash) const;
    /// Every parameter, in the order they were declared or first written.
    const std::vector<AnimatorValue>& Values() const { return values_; }
    /// The name of a parameter declared or written by name; empty for a hash-only one.
    std::string_view ParameterName(int hash) const;

    AnimatorUpdateMode UpdateMode() const { return updateMode_; }
    void SetUpdateMode(AnimatorUpdateMode mode) { updateMode_ = mode; }
    /// Seconds of animation played since the animator was enabled, on its update mode's time
    /// and times `speed`.
    double PlaybackTime() const { return playbackTime_; }
    /// Advances the playback time by this frame's delta (the animation system's call).
    void Advance(const Time& time);

private:
    AnimatorValue* Find(int hash);
    const AnimatorValue* Find(int hash) const;
    /// The parameter to write as `type`: found, or made; null (after a warning) for a
    /// parameter of another kind.
    AnimatorValue* Writable(int hash, AnimatorParameterType type);
    void Remember(std::string_view name, int hash);

    std::vector<AnimatorValue> values_;
    std::vector<std::pair<int, std::string>> names_;
    AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;
    double playbackTime_ = 0;
    RegistryEntry<Animator> entry_;
};

/// An effect's emitter: what it looks like (kept for the renderer) and whether it plays.
/// A playing system emits; a looping one plays until stopped, another one stops by itself
/// `duration` seconds after it started. Deactivating its object stops it; with `playOnAwake`
/// it starts each time it is enabled.
class ParticleSystem : public Component {
public:
    /// Seconds one cycle lasts. [Limits: >= 0]
    float duration = 1.f;
    /// Starts a new cycle when one ends instead of stopping.
    bool looping = false;
    /// Starts playing each time it is enabled.
    bool playOnAwake = false;
    /// Plays on real time instead of scaled time.
    bool useUnscaledTime = false;
    /// Particles emitted per second while playing. [Limits: >= 0]
    float rateOverTime = 10.f;
    /// Particles emitted at once when a cycle starts. [Limits: >= 0]
    int burstCount = 0;
    /// Seconds each particle lives. [Limits: > 0]
    float startLifetime = 1.f;
    /// Metres per second each particle leaves with.
    float startSpeed = 1.f;
    /// Metres across each particle starts.
    float startSize = 0.1f;
    /// Colour each particle starts with, [r, g, b, a] in 0..1.
    glm::vec4 startColor{1.f};
    /// Most particles alive at once. [Limits: >= 0]
    int maxParticles = 100;

    void OnEnable() override;
    void OnDisable() override;

    /// Starts playing from the beginning of a cycle; nothing while it already plays.
    void Play();
    /// Stops emitting.
    void Stop();
    bool IsPlaying() const { return playing_; }
    /// Seconds into the current cycle, on its own time.
    float Time() const { return time_; }
    /// Times `Play` started it (a renderer tells a new burst by it).
    int PlayCount() const { return playCount_; }
    /// Advances a playing system by this frame's delta (the animation system's call).
    void Advance(const engine::Time& time);

private:
    bool playing_ = false;
    float time_ = 0.f;
    int playCount_ = 0;
    RegistryEntry<ParticleSystem> entry_;
};

/// Advances the enabled animators and particle systems in LateUpdate (see the top of this
/// file).
class AnimationSystem : public Subsystem {
public:
    explicit AnimationSystem(Engine& engine) : engine_(engine) {}

    PhaseMask Phases() const override { return PhaseBit(FramePhase::LateUpdate); }
    int Priority() const override { return priority::kAnimation; }
    void Run(FramePhase phase, float deltaSeconds) override;

private:
    Engine& engine_;
};

/// Delta of this frame on `mode`'s time.
float DeltaFor(const Time& time, AnimatorUpdateMode mode);

}  // namespace engine::anim
