// The debug log: plain text lines at three levels, kept in memory for the driver,
// written to stderr and appended to a log file in the data directory.
#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/journal.h"

namespace engine {

enum class LogLevel { Log, Warning, Error };
const char* LogLevelName(LogLevel l);  // "log", "warning", "error"

struct LogEntry {
    Stamp stamp;
    LogLevel level;
    std::string text;
};

class Logger {
public:
    // `filePath` empty: no file. Keeps the last `keep` lines in memory.
    Logger(Journal& journal, std::string filePath, bool toStderr, size_t keep = 20000);
    ~Logger();
    void Write(LogLevel level, std::string_view text);
    // Lines with a sequence number above `seq`, in order.
    std::vector<LogEntry> Since(uint64_t seq) const;
    const std::deque<LogEntry>& entries() const { return entries_; }

private:
    Journal& journal_;
    std::FILE* file_ = nullptr;
    bool toStderr_;
    size_t keep_;
    std::deque<LogEntry> entries_;
};

// Write to the current engine's log (stderr alone when no engine runs).
void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);

}  // namespace engine
