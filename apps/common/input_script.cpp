/*
 * Turns the text of an input script into a time-ordered list of events, or into one error message.
 * ParseInputScript drops comments and blank lines and hands each remaining line to ParseLine,
 * which returns an event or fills in a reason. The first failure ends the reading and empties the
 * list, so a caller gets either the complete script or no events at all.
 */
#include "input_script.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace parkour::app {
namespace {

// Longest piece of a line repeated in an error: a line may be megabytes long.
constexpr std::size_t kMostQuotedBytes = 40;

// `text` in quotes, cut (on a character boundary) when it is long, with its length then.
std::string Quoted(const std::string& text) {
    if (text.size() <= kMostQuotedBytes) return "\"" + text + "\"";
    // Byte 40 exists here, as the text is longer than that. If it continues a UTF-8 character, the
    // cut moves back to that character's first byte: a two-byte character at bytes 39 and 40 is
    // dropped whole, leaving 39 bytes.
    std::size_t end = kMostQuotedBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return "\"" + text.substr(0, end) + "...\" (" + std::to_string(text.size()) + " bytes)";
}

// Fails on a missing or malformed number and on one that is not finite, so no infinity or NaN ends
// up in a position.
bool ReadFinite(std::istringstream& in, float& out) {
    return static_cast<bool>(in >> out) && std::isfinite(out);
}

std::optional<InputEvent> ParseLine(const std::string& text, std::string& why) {
    std::istringstream in(text);
    InputEvent event;
    std::string verb;
    // A NaN time would also break the ordering that the final sort relies on.
    if (!(in >> event.seconds) || !std::isfinite(event.seconds) || event.seconds < 0) {
        why = "expected a time in seconds (a number, 0 or more)";
        return std::nullopt;
    }
    if (!(in >> verb)) {
        why = "expected an event after the time";
        return std::nullopt;
    }
    using Kind = InputEvent::Kind;
    if (verb == "key" || verb == "key-down" || verb == "key-up" || verb == "click") {
        event.kind = verb == "key"        ? Kind::Key
                     : verb == "key-down" ? Kind::KeyDown
                     : verb == "key-up"   ? Kind::KeyUp
                                          : Kind::Click;
        // The rest of the line is the name, so it may contain spaces. The trim below also removes
        // the carriage return of a CRLF file.
        std::getline(in >> std::ws, event.name);
        while (!event.name.empty() && std::isspace(static_cast<unsigned char>(event.name.back())))
            event.name.pop_back();
        if (event.name.empty()) {
            why = "expected a name after \"" + verb + "\"";
            return std::nullopt;
        }
        if (event.kind != Kind::Click) {
            const auto key = engine::input::KeyFromName(event.name);
            if (!key) {
                why = "unknown key " + Quoted(event.name);
                return std::nullopt;
            }
            event.key = *key;
        }
        return event;
    }
    if (verb == "joystick" || verb == "drag" || verb == "tap") {
        event.kind = verb == "joystick" ? Kind::Joystick : verb == "drag" ? Kind::Drag : Kind::Tap;
        if (!ReadFinite(in, event.value.x) || !ReadFinite(in, event.value.y)) {
            why = "expected two numbers after \"" + verb + "\"";
            return std::nullopt;
        }
    } else if (verb == "touch-down" || verb == "touch-move" || verb == "touch-up") {
        event.kind = verb == "touch-down"   ? Kind::TouchDown
                     : verb == "touch-move" ? Kind::TouchMove
                                            : Kind::TouchUp;
        if (!(in >> event.finger) || !ReadFinite(in, event.value.x) ||
            !ReadFinite(in, event.value.y)) {
            why = "expected a finger number and two coordinates after \"" + verb + "\"";
            return std::nullopt;
        }
    } else {
        why = "unknown event " + Quoted(verb);
        return std::nullopt;
    }
    std::string extra;
    if (in >> extra) {
        why = "unexpected " + Quoted(extra) + " at the end";
        return std::nullopt;
    }
    return event;
}

}  // namespace

InputScript ParseInputScript(std::istream& in) {
    InputScript script;
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        // A # cuts the line wherever it stands, so an object name cannot contain one.
        const std::string text = raw.substr(0, raw.find('#'));
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::string why;
        auto event = ParseLine(text, why);
        if (!event) {
            script.error = "line " + std::to_string(number) + ": " + why;
            script.events.clear();
            return script;
        }
        event->line = number;
        script.events.push_back(std::move(*event));
    }
    // Lines may be written in any order. Events with equal times keep their file order, so a
    // key-down followed by a key-up, both at 2.0, stays that way round.
    std::stable_sort(
        script.events.begin(), script.events.end(),
        [](const InputEvent& a, const InputEvent& b) { return a.seconds < b.seconds; });
    return script;
}

}  // namespace parkour::app
