#pragma once
/// Asserts at the engine's API edges: programmer mistakes (a null that may not be null, an
/// index out of range), never content mistakes, which are logged and skipped.
///
///     if (!ENGINE_ASSERT(index < count, "child index out of range")) return nullptr;
///
/// The condition is always evaluated. A failure calls the assert handler; the default one
/// logs an error with the file and line and, in debug builds, aborts. Tests and third-party
/// libraries' own asserts (navigation) route through a handler of their choice.

namespace engine {

/// Called on a failed assert with the condition's text, a message, the file and the line.
using AssertHandler = void (*)(const char* condition, const char* message, const char* file,
                               int line);

/// Replaces the handler; null restores the default. Returns the previous handler.
AssertHandler SetAssertHandler(AssertHandler handler);

/// Reports a failed assert to the current handler (the macro's slow path).
void AssertFailed(const char* condition, const char* message, const char* file, int line);

/// While alive, failed asserts are counted instead of handled (for tests of API edges).
class AssertCapture {
public:
    AssertCapture();
    ~AssertCapture();
    AssertCapture(const AssertCapture&) = delete;
    AssertCapture& operator=(const AssertCapture&) = delete;
    /// Failed asserts since this capture began.
    int Count() const;
    /// The message of the last failed assert, or empty.
    const char* LastMessage() const;

private:
    AssertHandler previous_;
};

}  // namespace engine

/// Evaluates `condition`; when false reports `message` and yields false, else yields true.
#define ENGINE_ASSERT(condition, message) \
    (static_cast<bool>(condition)         \
         ? true                           \
         : (::engine::AssertFailed(#condition, (message), __FILE__, __LINE__), false))
