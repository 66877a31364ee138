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

// "[level] text\n", made whole so that each stream takes it in one write (stderr
// is unbuffered).
void FormatLine(std::string& line, LogLevel level, std::string_view text) {
    line.assign("[").append(LogLevelName(level)).append("] ").append(text).append("\n");
}

void WriteLine(std::FILE* f, LogLevel level, std::string_view text) {
    std::string line;
    FormatLine(line, level, text);
    std::fwrite(line.data(), 1, line.size(), f);
}

}  // namespace

Logger::Logger(Journal& journal, std::string filePath, bool toStderr, size_t keep, size_t rotateBytes)
    : journal_(journal), filePath_(std::move(filePath)), toStderr_(toStderr), keep_(keep),
      rotateBytes_(std::max<size_t>(rotateBytes, 1)) {
    if (filePath_.empty()) return;
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(filePath_).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    OpenFile();
    if (!file_ && toStderr_) WriteLine(stderr, LogLevel::Error, "Log: could not open the log file " + filePath_);
}

Logger::~Logger() {
    if (file_) std::fclose(file_);
}

void Logger::OpenFile() {
    file_ = std::fopen(filePath_.c_str(), "a");
    if (!file_) return;
    // Each line reaches the file as it is written, so a crash loses none of them.
    std::setvbuf(file_, nullptr, _IOLBF, 4096);
    std::error_code ec;
    const auto size = std::filesystem::file_size(filePath_, ec);
    fileBytes_ = ec ? 0 : static_cast<size_t>(size);
}

void Logger::Rotate() {
    std::fclose(file_);
    file_ = nullptr;
    std::error_code ec;
    std::filesystem::rename(filePath_, filePath_ + ".1", ec);
    // When the file cannot be renamed it is started over rather than left to grow.
    if (ec) std::filesystem::resize_file(filePath_, 0, ec);
    OpenFile();
}

void Logger::Write(LogLevel level, std::string_view text) {
    Stamp stamp = journal_.Next();
    if (keep_ > 0) {
        if (entries_.size() >= keep_) entries_.pop_front();
        entries_.push_back(LogEntry{stamp, level, std::string(text)});
    }
    if (!toStderr_ && !file_) return;
    FormatLine(line_, level, text);
    if (toStderr_) std::fwrite(line_.data(), 1, line_.size(), stderr);
    if (file_) {
        if (fileBytes_ > 0 && fileBytes_ + line_.size() > rotateBytes_) Rotate();
        if (!file_) return;
        std::fwrite(line_.data(), 1, line_.size(), file_);
        std::fflush(file_);  // a line holding a newline of its own would leave a part behind
        fileBytes_ += line_.size();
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
