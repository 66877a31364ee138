// The debug log: plain text lines at three levels, kept in memory for the driver,
// written to stderr and appended to a log file in the data directory. The file is
// rotated when it reaches its size limit: it becomes FILE.1 (replacing an older
// one) and a new file begins, so the log keeps at most about twice the limit.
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
    static constexpr size_t kRotateBytes = 5 * 1024 * 1024;

    // `filePath` empty: no file. Keeps the last `keep` lines in memory.
    Logger(Journal& journal, std::string filePath, bool toStderr, size_t keep = 20000,
           size_t rotateBytes = kRotateBytes);
    ~Logger();
    void Write(LogLevel level, std::string_view text);
    // Lines with a sequence number above `seq`, in order.
    std::vector<LogEntry> Since(uint64_t seq) const;
    const std::deque<LogEntry>& entries() const { return entries_; }

private:
    void OpenFile();
    void Rotate();  // the full file becomes FILE.1, a new one begins

    Journal& journal_;
    std::string filePath_;
    std::FILE* file_ = nullptr;
    size_t fileBytes_ = 0;  // bytes in the current file
    bool toStderr_;
    size_t keep_;
    size_t rotateBytes_;
    std::deque<LogEntry> entries_;
    std::string line_;  // the line being written, its capacity kept
};

// Write to the current engine's log (stderr alone when no engine runs).
void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);

}  // namespace engine
