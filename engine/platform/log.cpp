/*
 * Sends each line of text to as many as three places: a bounded list in memory, stderr and an
 * appended file. Write takes one stamp per line from the shared journal, so the kept entries stay
 * in rising sequence order, which the search behind Since depends on. The free functions go
 * through the current engine's logger, or straight to stderr when there is no engine.
 */
#include "engine/platform/log.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/platform/platform.h"

namespace engine {

const char* LogLevelName(LogLevel l) {
    switch (l) {
        case LogLevel::Log: return "log";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "log";
}

namespace {

// The text goes out by length, because a string_view need not end in a zero byte.
void WriteLine(std::FILE* f, LogLevel level, std::string_view text) {
    std::fprintf(f, "[%s] ", LogLevelName(level));
    std::fwrite(text.data(), 1, text.size(), f);
    std::fputc('\n', f);
}

}  // namespace

Logger::Logger(Journal& journal, std::string filePath, bool toStderr, size_t keep)
    : journal_(journal), toStderr_(toStderr), keep_(keep) {
    if (filePath.empty()) return;
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(filePath).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    file_ = std::fopen(filePath.c_str(), "a");
    if (!file_) {
        // This message bypasses Write, so it takes no stamp and is not among the entries; the
        // logger carries on without a file.
        std::string text = "Log: could not open the log file " + filePath;
        if (toStderr_) WriteLine(stderr, LogLevel::Error, text);
        return;
    }
    // Each line reaches the file as it is written, so a crash loses none of them.
    std::setvbuf(file_, nullptr, _IOLBF, 4096);
}

Logger::~Logger() {
    if (file_) std::fclose(file_);
}

void Logger::Write(LogLevel level, std::string_view text) {
    Stamp stamp = journal_.Next();
    if (keep_ > 0) {
        if (entries_.size() >= keep_) entries_.pop_front();
        entries_.push_back(LogEntry{stamp, level, std::string(text)});
    }
    if (toStderr_) WriteLine(stderr, level, text);
    if (file_) {
        WriteLine(file_, level, text);
        std::fflush(file_);  // a line holding a newline of its own would leave a part behind
    }
}

std::vector<LogEntry> Logger::Since(uint64_t seq) const { return StampedAfter(entries_, seq); }

namespace {

void WriteCurrent(LogLevel level, std::string_view text) {
    if (Engine::HasCurrent())
        Engine::Current().platform().log.Write(level, text);
    else
        WriteLine(stderr, level, text);
}

}  // namespace

void Log(std::string_view text) { WriteCurrent(LogLevel::Log, text); }
void LogWarning(std::string_view text) { WriteCurrent(LogLevel::Warning, text); }
void LogError(std::string_view text) { WriteCurrent(LogLevel::Error, text); }

}  // namespace engine
