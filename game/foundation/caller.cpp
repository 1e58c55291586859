/*
 * Implements polled timers around one stored due moment: Call compares it with game time and
 * re-arms through the virtual ResetNextTime, which each subclass overrides to choose its own
 * delay.
 */
#include "foundation/caller.h"

#include "engine/engine.h"
#include "engine/random.h"

namespace WLExtension {

double Caller::Now() {
    const engine::Engine* engine = engine::Engine::Current();
    return engine ? engine->GetTime().time : 0.0;
}

bool Caller::CanCall() const {
    return Now() >= nextTime;
}

bool Caller::Call() {
    if (Now() < nextTime) return false;
    // Re-arming counts from now, not from the missed moment, so late polls do not pile up: a base
    // caller due at 5 and polled at 7.3 is next due at 8.3.
    ResetNextTime();
    return true;
}

void Caller::ResetNextTime() {
    nextTime = Now() + 1.0;
}

void Caller::SetNextTime(double nextTime) {
    this->nextTime = nextTime;
}

float Caller::GetTimeLeft() const {
    const double left = nextTime - Now();
    return left > 0 ? static_cast<float>(left) : 0.f;
}

DelayCaller::DelayCaller(float delay) : timeDelay(delay) {
    // fixedTime is still false here, so the first delay is varied: 10 gives 8 to 12 seconds.
    DelayCaller::ResetNextTime();
}

void DelayCaller::ResetNextTime() {
    const float delay =
        fixedTime ? timeDelay : engine::Random::Range(0.8f * timeDelay, 1.2f * timeDelay);
    nextTime = Now() + delay;
}

void DelayCaller::SetDelayTime(float time) {
    timeDelay = time;
    ResetNextTime();
}

void DelayCaller::SetTimeDelay(float time) {
    timeDelay = time;
}

RandomDelayCaller::RandomDelayCaller(float timeMin, float timeMax)
    : timeDelayMin(timeMin), timeDelayMax(timeMax) {}

void RandomDelayCaller::ResetNextTime() {
    const float delay =
        fixedTime ? timeDelayMax : engine::Random::Range(timeDelayMin, timeDelayMax);
    nextTime = Now() + delay;
}

void RandomDelayCaller::SetTime(float timeMin, float timeMax) {
    timeDelayMin = timeMin;
    timeDelayMax = timeMax;
}

}  // namespace WLExtension
