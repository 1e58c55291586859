/*
 * Holds typed settings (string, int or float) in one keyed container, `values_`, and picks the
 * place where the settings file goes. Setters refuse keys and strings that are not UTF-8 and
 * floats that are not finite, log a warning and leave the old value as it was. Getters report no
 * errors: a missing key or a value of an unsuitable type gives the caller's fallback. The path
 * comes from browser storage or, on other platforms, from environment variables.
 */
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "engine/settings.h"

#if defined(__EMSCRIPTEN__)
#include "engine/browser_storage.h"
#endif

namespace engine {
namespace {

// Settings are saved as JSON, which only holds UTF-8: refusing bad bytes when they are set
// keeps a save from failing (or mangling them) later.
bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t code = 0;
        // `smallest` is the lowest code point that needs this many bytes. The bytes C0 AF decode
        // to 0x2F, below the 0x80 of a two-byte form, so they are refused as overlong.
        char32_t smallest = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, smallest = 0x10000;
        } else {
            // A continuation byte without a lead (0x80 to 0xBF) and the bytes from 0xF8 up land
            // here.
            return false;
        }
        // A sequence cut off at the end is refused before the loop below reads past the text.
        // Subtracting cannot wrap, because `i` is below the size here.
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and code points past Unicode are all invalid.
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    quoted.append(text).append("\"");
    return quoted;
}

}  // namespace

// Returns a copy, so the result outlives later changes to the store. A stored number is not turned
// into text; it gives the fallback.
std::string SettingsStore::GetString(std::string_view key, std::string_view fallback) const {
    const auto found = values_.find(key);
    if (found != values_.end()) {
        if (const auto* text = std::get_if<std::string>(&found->second)) return *text;
    }
    return std::string(fallback);
}

// A stored float is not truncated to an int; it gives the fallback.
int SettingsStore::GetInt(std::string_view key, int fallback) const {
    const auto found = values_.find(key);
    if (found != values_.end()) {
        if (const auto* number = std::get_if<int>(&found->second)) return *number;
    }
    return fallback;
}

float SettingsStore::GetFloat(std::string_view key, float fallback) const {
    const auto found = values_.find(key);
    if (found != values_.end()) {
        if (const auto* number = std::get_if<float>(&found->second)) return *number;
        // A whole number set as an int still reads as a float. Above 2^24 this can round: 16777217
        // reads as 16777216.
        if (const auto* number = std::get_if<int>(&found->second)) {
            return static_cast<float>(*number);
        }
    }
    return fallback;
}

bool SettingsStore::CheckKey(std::string_view key) const {
    if (IsValidUtf8(key)) return true;
    // The key is left out of the message because its own bytes are the invalid ones.
    Log::Warning("Setting not stored: its key is not valid UTF-8");
    return false;
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
    if (!CheckKey(key)) return;
    if (!IsValidUtf8(value)) {
        Log::Warning("Setting " + Quoted(key) + " not stored: the string is not valid UTF-8");
        return;
    }
    const auto found = values_.find(key);
    if (found == values_.end()) {
        values_.emplace(std::string(key), std::string(value));
    } else if (auto* text = std::get_if<std::string>(&found->second)) {
        text->assign(value);  // keeps the string's room: setting a value again allocates nothing
    } else {
        // The key held a number before; the assignment changes its type to string.
        found->second = std::string(value);
    }
}

// Overwrites a key that is there in place: a game that sets the same key again during play
// (a used item, a score) makes no new key string or map entry each time.
template <typename Number>
void SettingsStore::StoreNumber(std::string_view key, Number value) {
    const auto found = values_.find(key);
    if (found == values_.end()) {
        values_.emplace(std::string(key), value);
    } else {
        found->second = value;
    }
}

void SettingsStore::SetInt(std::string_view key, int value) {
    if (!CheckKey(key)) return;
    StoreNumber(key, value);
}

void SettingsStore::SetFloat(std::string_view key, float value) {
    if (!CheckKey(key)) return;
    // JSON has no form for NaN or infinity.
    if (!std::isfinite(value)) {
        Log::Warning("Setting " + Quoted(key) + " not stored: the float is not a finite number");
        return;
    }
    StoreNumber(key, value);
}

bool SettingsStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void SettingsStore::DeleteKey(std::string_view key) {
    const auto found = values_.find(key);
    if (found != values_.end()) values_.erase(found);
}

void SettingsStore::DeleteAll() {
    values_.clear();
}

// The keys are copies, so a caller may delete settings while walking the list.
std::vector<std::string> SettingsStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [key, value] : values_) keys.push_back(key);
    return keys;
}

bool MemorySettings::Save() {
    // Nothing is written anywhere; a save is just counted and reported as successful.
    ++saveCount_;
    return true;
}

std::filesystem::path DefaultSettingsPath(std::string_view appName) {
#if defined(__EMSCRIPTEN__)
    return browser::PersistentSettingsPath(appName);
#else
    const std::string app(appName);
    // Relative XDG paths are to be ignored, so a stray value cannot scatter files in the cwd.
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        return std::filesystem::path(dataHome) / app / "settings.json";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') {
        return std::filesystem::path(home) / ".local" / "share" / app / "settings.json";
    }
    // With no usable home the file goes into the working directory. There is no folder per app
    // there, so the app's name goes into the file name instead.
    return std::filesystem::path(".") / (app + "-settings.json");
#endif
}

}  // namespace engine
