#pragma once
/// Timed input scripts for headless runs: one event per line, `#` starts a comment.
///
///     <seconds> key <Name>          (a key name of `engine::input::Key`: Space, LeftControl...)
///     <seconds> key-down <Name>     (held from then on, until its key-up)
///     <seconds> key-up <Name>
///     <seconds> joystick <x> <y>       (a finger on the on-screen joystick, held until changed)
///     <seconds> drag <dx> <dy>        (a finger dragged on the look panel, screen pixels)
///     <seconds> click <object name>   (a press and release at the button's centre)
///     <seconds> tap <x> <y>           (a press and release there, reference pixels)
///     <seconds> touch-down|touch-move|touch-up <finger> <x> <y>

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input.h"

namespace parkour::app {

struct InputEvent {
    enum class Kind {
        Key,
        KeyDown,
        KeyUp,
        Joystick,
        Drag,
        Click,
        Tap,
        TouchDown,
        TouchMove,
        TouchUp
    };
    double seconds = 0;
    Kind kind = Kind::Key;
    /// Key name or object name.
    std::string name;
    /// The key, for `Key`, `KeyDown` and `KeyUp` events (read from the name once, when the script
    /// is read).
    engine::input::Key key = engine::input::Key::Space;
    glm::vec2 value{0.f};
    int finger = 0;
    int line = 0;
};

struct InputScript {
    /// Events sorted by time (stable for events at the same time).
    std::vector<InputEvent> events;
    /// "line N: ..." for the first line that could not be read; empty when all were read.
    std::string error;
};

/// Reads a script; stops at the first unreadable line.
InputScript ParseInputScript(std::istream& in);

}  // namespace parkour::app
