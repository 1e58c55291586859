/*
 * Keeps an animator's parameters as a flat list of values keyed by name hash, along with its
 * playback clock. The set and reset calls go through Writable, which adds a missing parameter and
 * refuses one of another kind with a warning; reads go through Find and fall back to zero or
 * false. Overloads that take a name hash it, remember the spelling for messages, then call the
 * hash form. Triggers share the bool field with bools and stay set until consumed or reset.
 */
#include <algorithm>

#include "engine/anim.h"
#include "engine/engine_access.h"
#include "engine/log.h"

namespace engine::anim {
namespace {

/// The kind with its article, for messages: "an int".
std::string KindName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float:
            return "a float";
        case AnimatorParameterType::Int:
            return "an int";
        case AnimatorParameterType::Bool:
            return "a bool";
        case AnimatorParameterType::Trigger:
            return "a trigger";
    }
    return "an unknown kind";
}

}  // namespace

float DeltaFor(const Time& time, AnimatorUpdateMode mode) {
    return mode == AnimatorUpdateMode::UnscaledTime ? time.unscaledDeltaTime : time.deltaTime;
}

void Animator::Awake() {
    // A parameter written before this runs keeps its value, because AddParameter leaves an
    // existing hash untouched.
    for (const AnimatorParameter& parameter : parameters) AddParameter(parameter);
}

void Animator::OnEnable() {
    // Each enabling restarts the clock, while the parameter values carry over.
    playbackTime_ = 0;
    EngineAccess::Registry<Animator>(GetEngine()).Add(*this, entry_);
}

void Animator::OnDisable() {
    entry_.Leave();
}

int Animator::AddParameter(const AnimatorParameter& parameter) {
    const int hash = StringToHash(parameter.name);
    Remember(parameter.name, hash);
    if (const AnimatorValue* existing = Find(hash)) {
        if (existing->type != parameter.type) {
            Log::Warning("Animator on \"" + Name() + "\": parameter \"" + parameter.name +
                         "\" is " + KindName(existing->type) + " already; declaring it as " +
                         KindName(parameter.type) + " is ignored");
        }
        // The hash comes back even when the kinds clash, but the first kind stands: writes of the
        // newly declared kind are then refused by Writable.
        return hash;
    }
    AnimatorValue value;
    value.hash = hash;
    value.type = parameter.type;
    value.f = parameter.defaultFloat;
    value.i = parameter.defaultInt;
    value.b = parameter.defaultBool;
    values_.push_back(value);
    return hash;
}

void Animator::SetFloat(int hash, float value) {
    if (AnimatorValue* p = Writable(hash, AnimatorParameterType::Float)) p->f = value;
}
void Animator::SetFloat(std::string_view name, float value) {
    const int hash = StringToHash(name);
    Remember(name, hash);
    SetFloat(hash, value);
}
float Animator::GetFloat(int hash) const {
    const AnimatorValue* p = Find(hash);
    return p && p->type == AnimatorParameterType::Float ? p->f : 0.f;
}

void Animator::SetInteger(int hash, int value) {
    if (AnimatorValue* p = Writable(hash, AnimatorParameterType::Int)) p->i = value;
}
void Animator::SetInteger(std::string_view name, int value) {
    const int hash = StringToHash(name);
    Remember(name, hash);
    SetInteger(hash, value);
}
int Animator::GetInteger(int hash) const {
    const AnimatorValue* p = Find(hash);
    return p && p->type == AnimatorParameterType::Int ? p->i : 0;
}

void Animator::SetBool(int hash, bool value) {
    if (AnimatorValue* p = Writable(hash, AnimatorParameterType::Bool)) p->b = value;
}
void Animator::SetBool(std::string_view name, bool value) {
    const int hash = StringToHash(name);
    Remember(name, hash);
    SetBool(hash, value);
}
bool Animator::GetBool(int hash) const {
    const AnimatorValue* p = Find(hash);
    return p && p->type == AnimatorParameterType::Bool && p->b;
}

void Animator::SetTrigger(int hash) {
    if (AnimatorValue* p = Writable(hash, AnimatorParameterType::Trigger)) p->b = true;
}
void Animator::SetTrigger(std::string_view name) {
    const int hash = StringToHash(name);
    Remember(name, hash);
    SetTrigger(hash);
}
void Animator::ResetTrigger(int hash) {
    if (AnimatorValue* p = Writable(hash, AnimatorParameterType::Trigger)) p->b = false;
}
void Animator::ResetTrigger(std::string_view name) {
    const int hash = StringToHash(name);
    Remember(name, hash);
    ResetTrigger(hash);
}
bool Animator::IsTriggerSet(int hash) const {
    const AnimatorValue* p = Find(hash);
    return p && p->type == AnimatorParameterType::Trigger && p->b;
}
bool Animator::ConsumeTrigger(int hash) {
    AnimatorValue* p = Find(hash);
    // One set gives one true result, and setting a trigger twice before it is consumed still gives
    // only one.
    if (!p || p->type != AnimatorParameterType::Trigger || !p->b) return false;
    p->b = false;
    return true;
}

bool Animator::HasParameter(int hash) const {
    return Find(hash) != nullptr;
}

std::optional<AnimatorParameterType> Animator::ParameterType(int hash) const {
    const AnimatorValue* p = Find(hash);
    return p ? std::optional(p->type) : std::nullopt;
}

// The view points into names_, so use it before another name is remembered. It is empty for a hash
// that was only ever passed as a number.
std::string_view Animator::ParameterName(int hash) const {
    for (const auto& [known, name] : names_) {
        if (known == hash) return name;
    }
    return {};
}

void Animator::Advance(const Time& time) {
    // A negative speed counts as 0, so it holds the clock instead of running it backwards: a delta
    // of 0.02 adds 0.03 at speed 1.5 and nothing at speed -1.
    playbackTime_ += static_cast<double>(DeltaFor(time, updateMode_)) * std::max(speed, 0.f);
}

AnimatorValue* Animator::Find(int hash) {
    for (AnimatorValue& value : values_) {
        if (value.hash == hash) return &value;
    }
    return nullptr;
}

const AnimatorValue* Animator::Find(int hash) const {
    for (const AnimatorValue& value : values_) {
        if (value.hash == hash) return &value;
    }
    return nullptr;
}

// The pointer refers to an element of values_, and adding another parameter may move it, so
// callers write through it at once and do not keep it.
AnimatorValue* Animator::Writable(int hash, AnimatorParameterType type) {
    if (AnimatorValue* found = Find(hash)) {
        if (found->type == type) return found;
        const std::string_view name = ParameterName(hash);
        Log::Warning("Animator on \"" + Name() + "\": parameter " +
                     (name.empty() ? std::to_string(hash) : "\"" + std::string(name) + "\"") +
                     " is " + KindName(found->type) + ", not " + KindName(type) +
                     "; the write is ignored");
        return nullptr;
    }
    // The first write fixes the kind: SetFloat on an unknown hash makes a Float, and a later
    // SetInteger on that hash is refused. ResetTrigger also creates its parameter this way.
    AnimatorValue made;
    made.hash = hash;
    made.type = type;
    values_.push_back(made);
    return &values_.back();
}

void Animator::Remember(std::string_view name, int hash) {
    // The first name stored for a hash stays, so setting "Speed" every frame adds one entry in
    // total.
    if (!ParameterName(hash).empty()) return;
    names_.emplace_back(hash, std::string(name));
}

}  // namespace engine::anim
