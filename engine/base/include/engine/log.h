#pragma once
/// The game's log: plain messages, warnings and errors, routed to one replaceable sink.
///
/// Safe from any thread: lines from several threads are written one at a time, whole. The
/// sink is called on the thread that logs, under the log's lock, so a sink that shares state
/// with the main thread (an on-screen console) must guard that state itself, and must not
/// wait for another thread that logs.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Message, Warning, Error };

/// One line of the log as a sink or capture sees it.
struct LogEntry {
    LogLevel level = LogLevel::Message;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Message(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    /// Replaces where lines go (stderr by default). An empty sink restores the default.
    /// Any thread; a line being written meanwhile goes wholly to the old or the new sink.
    static void SetSink(Sink sink);
};

/// While alive, records every log line (and still forwards it to the previous sink when
/// `forward` is true). Captures nest: the innermost one sees each line first. Lines logged
/// on any thread are recorded; `Contains`, `Count`, `Snapshot` and `Clear` may run while
/// other threads log, `Entries` only once they have stopped.
class LogCapture {
public:
    explicit LogCapture(bool forward = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// The lines so far; read it only while no other thread logs (else use `Snapshot`).
    const std::vector<LogEntry>& Entries() const { return entries_; }
    /// A copy of the lines so far, safe while other threads log.
    std::vector<LogEntry> Snapshot() const;
    /// True when a line of the given level (any level when omitted) contains `fragment`.
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    /// How many lines contain `fragment`.
    int Count(std::string_view fragment) const;
    void Clear();

private:
    std::vector<LogEntry> entries_;
    Log::Sink previous_;
    bool forward_;
};

}  // namespace engine
