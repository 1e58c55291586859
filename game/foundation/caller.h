#pragma once
/// Timed callers: plain objects that a component polls from its per-frame step. `Call()`
/// answers whether the next due moment has come and, when it has, re-arms for the next one,
/// so the owner acts at most once per due moment.
///
/// Callers are not components: their owner passes its engine (`GetEngine()`), whose game time
/// they read (`GetTime().time`: scaled seconds, standing still while the time scale is 0). Only
/// `DelayCaller(float)`, made in an owner's member initialisers before the owner has an
/// engine, arms from the engine running on this thread (game time 0 when there is none).

namespace engine {
class Engine;
}

namespace WLExtension {

/// Base caller: due at once when new, then every second.
class Caller {
public:
    virtual ~Caller() = default;

    /// Game time now is at or past the next due moment.
    bool CanCall(const engine::Engine& engine) const;
    /// When due, re-arms from now (as `ResetNextTime`) and returns true; otherwise changes
    /// nothing.
    bool Call(const engine::Engine& engine);
    /// Arms the next call from now: one second of game time in the base.
    void ResetNextTime(const engine::Engine& engine) { ArmFrom(Now(engine)); }
    /// Sets the next due moment, seconds of game time (absolute).
    void SetNextTime(double nextTime);
    /// Seconds of game time until the next call is due; never negative.
    float GetTimeLeft(const engine::Engine& engine) const;

protected:
    /// The engine's game time, seconds.
    static double Now(const engine::Engine& engine);
    /// Arms the next call from game time `now`.
    virtual void ArmFrom(double now);

    /// Moment from which the next call is due, seconds of game time; 0 (due) when new.
    double nextTime = 0;
};

/// A caller with one delay, varied by ±20 % unless `fixedTime` is set.
class DelayCaller : public Caller {
public:
    /// Nominal delay between calls, seconds of game time.
    float timeDelay = 1.f;
    /// Use `timeDelay` exactly instead of varying it.
    bool fixedTime = false;

    /// As authored: due at once, every `timeDelay` afterwards.
    DelayCaller() = default;
    /// Takes `delay` as `timeDelay` and arms at once, so the first call is about one delay away.
    explicit DelayCaller(float delay);

    /// Sets `timeDelay` and re-arms from now.
    void SetDelayTime(float time, const engine::Engine& engine);
    /// Sets `timeDelay` only; the pending call keeps its moment.
    void SetTimeDelay(float time);

protected:
    /// Next call `timeDelay` from now, or a uniform delay in [0.8, 1.2] × `timeDelay`.
    void ArmFrom(double now) override;
};

/// A caller whose delay is drawn between two bounds (always the upper one with `fixedTime`).
class RandomDelayCaller : public Caller {
public:
    /// Lower bound of the delay, seconds of game time.
    float timeDelayMin = 1.f;
    /// Upper bound of the delay, and the delay itself with `fixedTime`, seconds of game time.
    float timeDelayMax = 2.f;
    /// Always wait `timeDelayMax`.
    bool fixedTime = false;

    /// As authored: due at once.
    RandomDelayCaller() = default;
    /// Takes both bounds and stays due at once, unless the owner re-arms it first.
    RandomDelayCaller(float timeMin, float timeMax);

    /// Sets both bounds only; the pending call keeps its moment.
    void SetTime(float timeMin, float timeMax);
    /// Lower bound of the delay, seconds.
    float TimeDelayMin() const { return timeDelayMin; }
    /// Upper bound of the delay, seconds.
    float TimeDelayMax() const { return timeDelayMax; }

protected:
    /// Next call `timeDelayMax` from now, or a uniform delay in [min, max].
    void ArmFrom(double now) override;
};

}  // namespace WLExtension
