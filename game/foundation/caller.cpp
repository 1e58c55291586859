/*
 * Compares game time with one stored due moment and lets the virtual `ArmFrom` choose the next.
 * `Call` and `ResetNextTime` share that path, so a subclass changes only its delay. Re-arming
 * counts from the current time, not the old due moment, so a late poll yields one call, not a
 * backlog.
 */
#include "foundation/caller.h"

#include "engine/engine.h"
#include "engine/random.h"

namespace WLExtension {

double Caller::Now(const engine::Engine& engine) {
    return engine.GetTime().time;
}

bool Caller::CanCall(const engine::Engine& engine) const {
    return Now(engine) >= nextTime;
}

bool Caller::Call(const engine::Engine& engine) {
    const double now = Now(engine);
    if (now < nextTime) return false;
    ArmFrom(now);
    return true;
}

void Caller::ArmFrom(double now) {
    nextTime = now + 1.0;
}

void Caller::SetNextTime(double nextTime) {
    this->nextTime = nextTime;
}

float Caller::GetTimeLeft(const engine::Engine& engine) const {
    const double left = nextTime - Now(engine);
    return left > 0 ? static_cast<float>(left) : 0.f;
}

DelayCaller::DelayCaller(float delay) : timeDelay(delay) {
    // Made before its owner has an engine: the one running on this thread is the owner's.
    const engine::Engine* running = engine::Engine::Current();
    // `fixedTime` is still false here, so the first delay is varied: a `delay` of 10 arms 8 to 12
    // seconds ahead.
    DelayCaller::ArmFrom(running ? Now(*running) : 0.0);
}

void DelayCaller::ArmFrom(double now) {
    const float delay =
        fixedTime ? timeDelay : engine::Random::Range(0.8f * timeDelay, 1.2f * timeDelay);
    nextTime = now + delay;
}

void DelayCaller::SetDelayTime(float time, const engine::Engine& engine) {
    timeDelay = time;
    ResetNextTime(engine);
}

void DelayCaller::SetTimeDelay(float time) {
    timeDelay = time;
}

RandomDelayCaller::RandomDelayCaller(float timeMin, float timeMax)
    : timeDelayMin(timeMin), timeDelayMax(timeMax) {}

void RandomDelayCaller::ArmFrom(double now) {
    // With bounds 1 and 2 at time 10, the next moment falls between 11 and 12, or at 12 with
    // `fixedTime`.
    const float delay =
        fixedTime ? timeDelayMax : engine::Random::Range(timeDelayMin, timeDelayMax);
    nextTime = now + delay;
}

void RandomDelayCaller::SetTime(float timeMin, float timeMax) {
    timeDelayMin = timeMin;
    timeDelayMax = timeMax;
}

}  // namespace WLExtension
