#include "engine/log.h"

#include <cstdio>
#include <utility>

namespace engine {
namespace {

void WriteToStderr(LogLevel level, std::string_view text) {
    const char* prefix = level == LogLevel::Error     ? "error: "
                         : level == LogLevel::Warning ? "warning: "
                                                      : "";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
}

Log::Sink& CurrentSink() {
    static Log::Sink sink = WriteToStderr;
    return sink;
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
    if (auto& sink = CurrentSink()) sink(level, text);
}

void Log::SetSink(Sink sink) {
    CurrentSink() = sink ? std::move(sink) : Sink(WriteToStderr);
}

LogCapture::LogCapture(bool forward) : previous_(CurrentSink()), forward_(forward) {
    CurrentSink() = [this](LogLevel level, std::string_view text) {
        entries_.push_back({level, std::string(text)});
        if (forward_ && previous_) previous_(level, text);
    };
}

LogCapture::~LogCapture() {
    CurrentSink() = std::move(previous_);
}

bool LogCapture::Contains(std::string_view fragment) const {
    return Count(fragment) > 0;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    for (const auto& entry : entries_) {
        if (entry.level == level && entry.text.find(fragment) != std::string::npos) return true;
    }
    return false;
}

int LogCapture::Count(std::string_view fragment) const {
    int count = 0;
    for (const auto& entry : entries_) {
        if (entry.text.find(fragment) != std::string::npos) ++count;
    }
    return count;
}

}  // namespace engine
