#pragma once
/// A value with a change callback, for values other parts may want to watch.

#include "engine/event.h"

namespace parkour {

/// Holds a `T` and a change callback. Writing `Value` does not raise `OnChangeValue`: the
/// holder has no operations of its own, so the callback is raised by nobody.
template <class T>
class EventVariablePZ {
public:
    /// Listeners for a changed value.
    engine::Event<T> OnChangeValue;
    /// The held value.
    T Value{};

private:
    /// The holder's own copy of the value; nothing reads or writes it.
    [[maybe_unused]] T value{};
};

}  // namespace parkour
