#pragma once
/// The game's log: plain messages, warnings and errors, routed to one replaceable sink.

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
    static void SetSink(Sink sink);
};

/// While alive, records every log line (and still forwards it to the previous sink when
/// `forward` is true). Captures nest: the innermost one sees each line first.
class LogCapture {
public:
    explicit LogCapture(bool forward = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& Entries() const { return entries_; }
    /// True when a line of the given level (any level when omitted) contains `fragment`.
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    /// How many lines contain `fragment`.
    int Count(std::string_view fragment) const;
    void Clear() { entries_.clear(); }

private:
    std::vector<LogEntry> entries_;
    Log::Sink previous_;
    bool forward_;
};

}  // namespace engine
