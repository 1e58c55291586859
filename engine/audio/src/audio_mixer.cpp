/*
 * Turns an authored list of group paths and exposed parameters into a tree of volume groups, then
 * finds groups by path and sets their volumes by parameter name. The lookups and parameter calls
 * all go through Build first, so the tree is made on first use, and edits to the authored lists
 * are not picked up while built_ is set. A parameter write is clamped, remembered and passed to
 * its group, which stores it as decibels and as linear gain. Gain multiplies up the parent chain
 * on request, so a change on a parent reaches its children with no update step.
 */
#include <algorithm>
#include <cmath>

#include "engine/audio.h"
#include "engine/log.h"

namespace engine::audio {

float DecibelsToGain(float dB) {
    // Written as a negated comparison because every comparison with NaN is false; dB <=
    // kMinVolumeDb would let NaN through to pow.
    if (!(dB > kMinVolumeDb)) return 0.f;  // the floor is silence, and so is NaN
    // Amplitude scale: 0 dB gives 1, -20 dB gives 0.1, and about -6 dB halves the signal.
    return std::pow(10.f, dB / 20.f);
}

AudioMixerGroup::AudioMixerGroup(std::string path, std::shared_ptr<AudioMixerGroup> parent)
    : path_(std::move(path)), parent_(std::move(parent)) {
    // "Master/Music" is named "Music"; a path without a slash is its own name.
    const auto slash = path_.rfind('/');
    name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

void AudioMixerGroup::SetVolumeDb(float dB) {
    // clamp would hand NaN straight back, so it is dropped here and the previous volume stays.
    if (std::isnan(dB)) return;
    volumeDb_ = std::clamp(dB, kMinVolumeDb, kMaxVolumeDb);
    ownGain_ = DecibelsToGain(volumeDb_);
}

float AudioMixerGroup::Gain() const {
    float gain = 1.f;
    // Each group holds a shared_ptr to its parent, so the raw pointers stay valid during the walk.
    // Two levels at gain 0.5 give 0.25; one silent ancestor silences everything below it.
    for (const AudioMixerGroup* g = this; g; g = g->parent_.get()) gain *= g->ownGain_;
    return gain;
}

void AudioMixer::Build() const {
    if (built_) return;
    // Set before the work, so the warnings below are logged once and not on every lookup.
    built_ = true;
    const std::string where =
        AssetPath().empty() ? "an audio mixer" : "audio mixer '" + AssetPath() + "'";

    // Parents first: a group's parent is the group whose path is its own up to the last slash.
    std::vector<std::string> paths;
    for (const std::string& path : groups) {
        if (path.empty() || path.front() == '/' || path.back() == '/') {
            Log::Warning("Skipping group '" + path + "' of " + where + ": not a group path");
        } else if (std::find(paths.begin(), paths.end(), path) != paths.end()) {
            Log::Warning("Skipping group '" + path + "' of " + where + ": listed twice");
        } else {
            paths.push_back(path);
        }
    }
    std::vector<std::shared_ptr<AudioMixerGroup>> made(paths.size());
    // Builds one group after its parent, whatever order they were listed in. With "Master/Music"
    // at 0 and "Master" at 1, make(0) first recurses into 1; the later make(1) returns the group
    // already made. The recursion ends because a parent's path is strictly shorter.
    auto make = [&](auto& self, std::size_t i) -> std::shared_ptr<AudioMixerGroup> {
        if (made[i]) return made[i];
        std::shared_ptr<AudioMixerGroup> parent;
        const auto slash = paths[i].rfind('/');
        if (slash != std::string::npos) {
            const auto it = std::find(paths.begin(), paths.end(), paths[i].substr(0, slash));
            // A parent that is not listed leaves the group a root: "A/B/C" without "A/B" does not
            // attach to "A".
            if (it != paths.end())
                parent = self(self, static_cast<std::size_t>(it - paths.begin()));
        }
        made[i] = std::make_shared<AudioMixerGroup>(paths[i], std::move(parent));
        return made[i];
    };
    for (std::size_t i = 0; i < paths.size(); ++i) make(make, i);
    groups_ = std::move(made);

    for (const ExposedParameter& authored : exposedParameters) {
        if (authored.name.empty()) {
            Log::Warning("Skipping an exposed parameter of " + where + ": it has no name");
            continue;
        }
        if (std::any_of(parameters_.begin(), parameters_.end(),
                        [&](const Parameter& p) { return p.name == authored.name; })) {
            Log::Warning("Skipping exposed parameter '" + authored.name + "' of " + where +
                         ": listed twice");
            continue;
        }
        Parameter parameter{authored.name, nullptr, 0.f};
        for (const auto& group : groups_) {
            if (group->Path() == authored.group) parameter.group = group;
        }
        // The parameter is kept even so: SetFloat still returns true and GetFloat reads the value
        // back.
        if (!parameter.group) {
            Log::Warning("Exposed parameter '" + authored.name + "' of " + where +
                         " names no group ('" + authored.group + "'); it changes nothing");
        }
        parameters_.push_back(std::move(parameter));
    }
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(
    std::string_view subPath) const {
    Build();
    std::vector<std::shared_ptr<AudioMixerGroup>> found;
    for (const auto& group : groups_) {
        // A plain substring test, so "Master" also finds "Master/Music", and an empty subPath
        // finds every group. Results keep the authored order.
        if (group->Path().find(subPath) != std::string::npos) found.push_back(group);
    }
    return found;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindFirstMatchingGroup(
    std::string_view subPath) const {
    Build();
    for (const auto& group : groups_) {
        if (group->Path().find(subPath) != std::string::npos) return group;
    }
    return nullptr;
}

bool AudioMixer::SetFloat(std::string_view name, float dB) {
    Build();
    if (std::isnan(dB)) return false;
    for (Parameter& parameter : parameters_) {
        if (parameter.name != name) continue;
        // The clamped value is stored, so GetFloat may return less or more than the caller passed
        // in. Until the first SetFloat it returns the 0 from Build, whatever the group's volume
        // is.
        parameter.value = std::clamp(dB, kMinVolumeDb, kMaxVolumeDb);
        if (parameter.group) parameter.group->SetVolumeDb(parameter.value);
        return true;
    }
    return false;
}

bool AudioMixer::GetFloat(std::string_view name, float& out) const {
    Build();
    for (const Parameter& parameter : parameters_) {
        if (parameter.name == name) {
            out = parameter.value;
            return true;
        }
    }
    return false;
}

}  // namespace engine::audio
