/*
 * Passes each line to a single current sink while holding one recursive mutex, which also guards
 * replacing the sink and most reads of captured lines. A LogCapture works by installing itself as
 * the sink and keeping the one it displaced, so nested captures form a chain that each destructor
 * unwinds by one link.
 */
#include "engine/log.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace engine {
namespace {

void WriteToStderr(LogLevel level, std::string_view text) {
    const char* prefix = level == LogLevel::Error     ? "error: "
                         : level == LogLevel::Warning ? "warning: "
                                                      : "";
    // A string_view need not end in a NUL, so the precision argument limits how many characters
    // are read.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
}

// Built on first use, so logging from another file's static initialiser already finds a sink.
// Callers hold SinkMutex while they use the reference.
Log::Sink& CurrentSink() {
    static Log::Sink sink = WriteToStderr;
    return sink;
}

// Serialises lines from every thread and guards the sink and the captures' entries.
// Recursive, so a sink that itself logs cannot deadlock its own thread.
std::recursive_mutex& SinkMutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

}  // namespace

void Log::Message(std::string_view text) {
    Write(LogLevel::Message, text);
}
void Log::Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(SinkMutex());
    if (auto& sink = CurrentSink()) sink(level, text);
}

void Log::SetSink(Sink sink) {
    Sink replaced;
    {
        std::lock_guard lock(SinkMutex());
        replaced = std::exchange(CurrentSink(), sink ? std::move(sink) : Sink(WriteToStderr));
    }
    // Freed outside the lock: what the old sink owns is no business of the log's.
}

LogCapture::LogCapture(bool forward) : forward_(forward) {
    std::lock_guard lock(SinkMutex());
    // The lambda keeps `this`, so captures must end in the reverse order of their creation. If an
    // outer one ended first, the inner destructor would reinstall a sink that points at the dead
    // outer capture.
    previous_ = std::exchange(CurrentSink(), [this](LogLevel level, std::string_view text) {
        entries_.push_back({level, std::string(text)});
        if (forward_ && previous_) previous_(level, text);
    });
}

LogCapture::~LogCapture() {
    std::lock_guard lock(SinkMutex());
    // This also overwrites a sink installed with SetSink while the capture was alive.
    CurrentSink() = std::move(previous_);
}

std::vector<LogEntry> LogCapture::Snapshot() const {
    std::lock_guard lock(SinkMutex());
    return entries_;
}

void LogCapture::Clear() {
    std::lock_guard lock(SinkMutex());
    entries_.clear();
}

bool LogCapture::Contains(std::string_view fragment) const {
    return Count(fragment) > 0;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(SinkMutex());
    for (const auto& entry : entries_) {
        if (entry.level == level && entry.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

// Counts lines, not occurrences: "a" in "banana" adds 1. An empty fragment is found in every line,
// so it gives the number of lines.
int LogCapture::Count(std::string_view fragment) const {
    std::lock_guard lock(SinkMutex());
    int count = 0;
    for (const auto& entry : entries_) {
        if (entry.text.find(fragment) != std::string::npos) ++count;
    }
    return count;
}

}  // namespace engine
