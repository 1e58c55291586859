#pragma once
/// Timed callers: plain objects that a component polls from its per-frame step. `Call()`
/// answers whether the next due moment has come and, when it has, re-arms for the next one,
/// so the owner acts at most once per due moment.
///
/// Callers are not components, so they read game time from the engine running on this thread
/// (`engine::Engine::Current()->GetTime().time`: scaled seconds, standing still while the time
/// scale is 0); with no engine running, game time reads 0.

namespace WLExtension {

/// Base caller: due at once when new, then every second.
class Caller {
public:
    virtual ~Caller() = default;

    /// Game time now is at or past the next due moment.
    bool CanCall() const;
    /// When due, re-arms through `ResetNextTime` and returns true; otherwise changes nothing.
    bool Call();
    /// Arms the next call from now: one second of game time in the base.
    virtual void ResetNextTime();
    /// Sets the next due moment, seconds of game time (absolute).
    void SetNextTime(double nextTime);
    /// Seconds of game time until the next call is due; never negative.
    float GetTimeLeft() const;

protected:
    /// The running engine's game time, seconds; 0 when no engine runs.
    static double Now();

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

    /// Next call `timeDelay` from now, or a uniform delay in [0.8, 1.2] × `timeDelay`.
    void ResetNextTime() override;
    /// Sets `timeDelay` and re-arms from now.
    void SetDelayTime(float time);
    /// Sets `timeDelay` only; the pending call keeps its moment.
    void SetTimeDelay(float time);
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

    /// Next call `timeDelayMax` from now, or a uniform delay in [min, max].
    void ResetNextTime() override;
    /// Sets both bounds only; the pending call keeps its moment.
    void SetTime(float timeMin, float timeMax);
    /// Lower bound of the delay, seconds.
    float TimeDelayMin() const { return timeDelayMin; }
    /// Upper bound of the delay, seconds.
    float TimeDelayMax() const { return timeDelayMax; }
};

}  // namespace WLExtension
