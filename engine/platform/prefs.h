// Prefs: the persistent key-value store. Typed values (32-bit int, 32-bit float,
// string) under string keys, on SQLite in WAL mode. A read with a missing key or
// the wrong type yields the default; a write is visible at once and durable at
// once (one small transaction); Save() forces a full sync. A damaged store file is
// moved aside (never deleted), an error is logged and a fresh store begins. A row
// that does not hold a value of its type is skipped with one line, the rest of the
// store kept. A sound store that cannot be written is read as it is and says once
// that this run's changes will not be kept.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Logger;
enum class LogLevel;

class Prefs {
public:
    enum class Type { Int, Float, String };
    using Value = std::variant<int, float, std::string>;  // index matches Type

    // `path` empty: an in-memory store. `log` may be null.
    Prefs(std::string path, Logger* log);
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string defaultValue = "") const;
    bool HasKey(std::string_view key) const;
    const Value* Find(std::string_view key) const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void Save();

    // Every stored key, sorted.
    std::map<std::string, Value, std::less<>> All() const;
    const std::string& path() const { return path_; }
    bool readOnly() const { return readOnly_; }  // opened from a file or folder that refuses writes

private:
    // Hashes std::string and std::string_view alike, so a read looks a key up
    // without building a std::string.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

    enum class Access { ReadWrite, ReadOnly };

    // False with the reason on any failure, leaving the store closed.
    bool Open(const std::string& file, Access access, std::string& why);
    bool OpenReadOnly(const std::string& file, std::string& why);
    // Reads every sound row into the cache, notes the others; `hasTable` says
    // whether the store holds its table yet.
    bool Load(std::string& why, bool& hasTable);
    bool PrepareWrites(std::string& why);  // the table when missing, the upsert and the delete, once
    bool ReadyToWrite(std::string_view what, std::string_view key);
    void ReportSkipped();                           // one line for each row that Load passed over
    void Close();
    void Recover(const std::string& why);           // moves a damaged store aside, opens a fresh one
    void Store(std::string_view key, Value value);  // the cache, then the upsert
    void WriteResult(int rc, std::string_view what, std::string_view key);  // reports the first of failing writes
    void Report(LogLevel level, const std::string& text) const;
    void Error(const std::string& text) const;
    void Warn(const std::string& text) const;

    std::string path_;
    Logger* log_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    Cache cache_;
    bool readOnly_ = false;
    bool writable_ = false;              // open for writing: the statements may be made
    bool needsTable_ = false;            // the store has no table yet: the first write makes it
    bool writeFailing_ = false;          // the last write failed and was reported
    std::vector<std::string> skipped_;  // lines about rows that the last Load passed over
};

}  // namespace engine
