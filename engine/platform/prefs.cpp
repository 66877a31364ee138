#include "engine/platform/prefs.h"

#include <sqlite3.h>

#include <filesystem>
#include <limits>
#include <system_error>

#include "engine/platform/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// One row per key. `type` is the index of Prefs::Type; `value` has no declared
// type, so SQLite keeps each value in the storage class it was written with
// (INTEGER, REAL or TEXT).
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value) WITHOUT ROWID";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kSelect = "SELECT key, type, value FROM prefs";

std::string ErrorOf(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

bool Exec(sqlite3* db, const char* sql, std::string& why) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    why = message ? message : ErrorOf(db);
    sqlite3_free(message);
    return false;
}

// `PRAGMA quick_check` answers a single "ok" row for a sound file and one row per
// fault otherwise.
// Pages in the main file: 0 for a file just made.
int PageCount(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int pages = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        pages = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return pages;
}

bool QuickCheck(sqlite3* db, std::string& why) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) {
        why = ErrorOf(db);
        return false;
    }
    bool ok = false;
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        std::string first = text ? text : "";
        ok = first == "ok";
        if (!ok) why = "integrity check: " + first;
    } else {
        why = ErrorOf(db);
    }
    sqlite3_finalize(st);
    return ok;
}

// A file name as the path of a "file:" URI: the characters that a URI gives a
// meaning of its own are escaped.
std::string UriPath(const std::string& file) {
    std::string out;
    for (unsigned char c : file) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
            static const char* hex = "0123456789ABCDEF";
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

const char* StorageName(int storage) {
    switch (storage) {
        case SQLITE_INTEGER: return "an integer";
        case SQLITE_FLOAT: return "a real number";
        case SQLITE_TEXT: return "text";
        case SQLITE_BLOB: return "bytes";
        default: return "nothing";
    }
}

// Why a row does not read as a value of its declared type.
std::string RowFault(int64_t type, int storage) {
    if (type == 0 && storage == SQLITE_INTEGER) return "an integer beyond 32 bits";
    static const char* kTypes[] = {"int", "float", "string"};
    if (type < 0 || type > 2) return "unknown type " + std::to_string(type);
    return std::string("type ") + kTypes[type] + ", stored as " + StorageName(storage);
}

bool FileExists(const std::string& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// No file, or an empty one, and neither a write-ahead log nor a rollback journal
// that SQLite would read into it.
bool IsFreshStore(const std::string& file) {
    if (file == ":memory:") return true;
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (!ec && size > 0) return false;
    if (ec && FileExists(file)) return false;  // there, but not a plain file SQLite can size
    return !FileExists(file + "-wal") && !FileExists(file + "-journal");
}

}  // namespace

Prefs::Prefs(std::string path, Logger* log) : path_(std::move(path)), log_(log) {
    if (!path_.empty()) {
        std::error_code ec;
        fs::path parent = fs::path(path_).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);
    }
    if (path_.empty()) {
        std::string why;
        if (!Open(":memory:", Access::ReadWrite, why)) Recover(why);
        return;
    }
    const std::string name = fs::path(path_).filename().string();
    std::error_code ec;
    const bool wasEmpty = fs::is_regular_file(path_, ec) && fs::file_size(path_, ec) == 0 && !ec;
    std::string why;
    if (Open(path_, Access::ReadWrite, why)) {
        if (wasEmpty) Warn("Prefs: the store " + name + " was an empty file; starting with no stored values");
        ReportSkipped();
        return;
    }
    // A sound store in a place that refuses writes (a read-only folder or file) is
    // read as it is: every value stays for this run, and nothing is moved aside.
    std::string readOnlyWhy;
    if (Open(path_, Access::ReadOnly, readOnlyWhy)) {
        Warn("Prefs: the store " + name + " can only be read (" + why +
             "); its values are kept, but changes made in this run will not be kept");
        ReportSkipped();
        return;
    }
    Recover(why);
}

Prefs::~Prefs() {
    Save();
    Close();
}

bool Prefs::Open(const std::string& file, Access access, std::string& why) {
    Close();
    cache_.clear();
    skipped_.clear();
    if (access == Access::ReadOnly) return OpenReadOnly(file, why);
    // A store that does not exist yet, or an empty file with no log or journal
    // beside it, holds nothing to check or read: SQLite's checks and reads are
    // skipped, and its table and statements wait for the first write.
    const bool fresh = IsFreshStore(file);
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        why = ErrorOf(db_);
        Close();
        return false;
    }
    // SQLite falls back to reading a file it may not write; that is the read-only
    // case, which Open(ReadOnly) handles as a whole.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        why = "the file cannot be written";
        Close();
        return false;
    }
    // Until the store has proved sound, closing it must not checkpoint a write-ahead
    // log into a file that may be damaged: both are kept as they are.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db_, 2000);
    // Everything is read before anything is written, so a damaged file is moved
    // aside exactly as it was found.
    bool hasTable = false;
    if (!fresh && (!QuickCheck(db_, why) || !Load(why, hasTable))) {
        Close();
        return false;
    }
    // WAL with synchronous=NORMAL: each commit is one append to the log, durable when
    // the app crashes or is killed; Save() moves the log into the main file.
    // A new, empty file holds nothing to lose: it is made without waiting for the
    // disk (as a commit in the log does not wait either), which saves a run that
    // starts from nothing its handful of syncs, and its first page is written with
    // the journal in memory rather than in a file made and removed for it.
    const bool empty = fresh || PageCount(db_) == 0;
    std::string setup = empty ? "PRAGMA synchronous=OFF;PRAGMA journal_mode=MEMORY;PRAGMA journal_mode=WAL;"
                              : "PRAGMA journal_mode=WAL;";
    setup.append("PRAGMA synchronous=NORMAL");
    if (!Exec(db_, setup.c_str(), why)) {
        Close();
        return false;
    }
    // A store that was there gets its table and statements now, so that one they
    // do not fit is found as it opens; a new store's table is ours, made with them
    // at the first write.
    needsTable_ = !hasTable;
    if (!fresh && !PrepareWrites(why)) {
        Close();
        return false;
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    writable_ = true;
    return true;
}

bool Prefs::PrepareWrites(std::string& why) {
    if (upsert_) return true;
    if (needsTable_) {
        if (!Exec(db_, kSchema, why)) return false;
        needsTable_ = false;
    }
    if (sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db_, kDelete, -1, SQLITE_PREPARE_PERSISTENT, &delete_, nullptr) != SQLITE_OK) {
        why = ErrorOf(db_);
        sqlite3_finalize(upsert_);
        sqlite3_finalize(delete_);
        upsert_ = delete_ = nullptr;
        return false;
    }
    return true;
}

// The statements of a write, made on the first one; a failure is reported as the
// write's own.
bool Prefs::ReadyToWrite(std::string_view what, std::string_view key) {
    if (!writable_) return false;
    std::string why;
    if (PrepareWrites(why)) return true;
    if (!writeFailing_) {
        writeFailing_ = true;
        Error("Prefs: could not " + std::string(what) + " '" + std::string(key) + "' (" + why +
              "); further failed writes are not reported until one succeeds");
    }
    return false;
}

bool Prefs::OpenReadOnly(const std::string& file, std::string& why) {
    // A store in write-ahead mode needs its shared-memory index beside it, which a
    // read-only folder cannot hold; the file is then read as one that nothing else
    // changes while it is open.
    std::string uri = "file:" + UriPath(file) + "?mode=ro";
    for (const char* extra : {"", "&immutable=1"}) {
        const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2((uri + extra).c_str(), &db_, flags, nullptr) == SQLITE_OK) {
            sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            bool hasTable = false;
            if (QuickCheck(db_, why) && Load(why, hasTable)) {
                readOnly_ = true;
                return true;
            }
        } else {
            why = ErrorOf(db_);
        }
        Close();
        cache_.clear();
        skipped_.clear();
    }
    return false;
}

bool Prefs::Load(std::string& why, bool& hasTable) {
    sqlite3_stmt* st = nullptr;
    // A new store has no table yet.
    if (sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", -1, &st,
                           nullptr) != SQLITE_OK) {
        why = ErrorOf(db_);
        return false;
    }
    int found = sqlite3_step(st);
    sqlite3_finalize(st);
    st = nullptr;
    if (found == SQLITE_DONE) return true;
    if (found != SQLITE_ROW) {
        why = ErrorOf(db_);
        return false;
    }
    hasTable = true;
    if (sqlite3_prepare_v2(db_, kSelect, -1, &st, nullptr) != SQLITE_OK) {
        why = ErrorOf(db_);
        return false;
    }
    bool ok = true;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        auto keyText = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
        int64_t type = sqlite3_column_int64(st, 1);
        int storage = sqlite3_column_type(st, 2);
        if (type == static_cast<int>(Type::Int) && storage == SQLITE_INTEGER) {
            int64_t v = sqlite3_column_int64(st, 2);
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
                cache_.emplace(std::move(key), static_cast<int>(v));
                continue;
            }
        } else if (type == static_cast<int>(Type::Float) && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
            // Written from a float, so the double converts back exactly.
            cache_.emplace(std::move(key), static_cast<float>(sqlite3_column_double(st, 2)));
            continue;
        } else if (type == static_cast<int>(Type::Float) && storage == SQLITE_NULL) {
            // SQLite stores a NaN as NULL; it is read back as the NaN it was, not as a
            // damaged store.
            cache_.emplace(std::move(key), std::numeric_limits<float>::quiet_NaN());
            continue;
        } else if (type == static_cast<int>(Type::String) && storage == SQLITE_TEXT) {
            auto text = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
            cache_.emplace(std::move(key), std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(st, 2))));
            continue;
        }
        // One unreadable row costs only its own key: it reads its default until the
        // game writes it again, and the row stays in the file until then.
        skipped_.push_back("Prefs: skipped the stored value of '" + key + "' in " +
                           fs::path(path_).filename().string() + " (" + RowFault(type, storage) +
                           "); it reads as unset until it is written again");
    }
    if (ok && rc != SQLITE_DONE) {
        why = ErrorOf(db_);
        ok = false;
    }
    sqlite3_finalize(st);
    return ok;
}

void Prefs::Close() {
    readOnly_ = false;
    writable_ = false;
    needsTable_ = false;
    sqlite3_finalize(upsert_);
    sqlite3_finalize(delete_);
    upsert_ = delete_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void Prefs::Recover(const std::string& why) {
    Close();
    cache_.clear();
    if (path_.empty()) {
        Error("Prefs: the in-memory store could not be opened (" + why + ")");
        return;
    }
    const std::string name = fs::path(path_).filename().string();
    const char* suffixes[] = {"", "-wal", "-shm"};

    // Nothing there to be damaged: the place itself refuses a store (a folder that
    // cannot be written, a path through a file).
    bool anyFile = false;
    for (const char* s : suffixes) anyFile = anyFile || FileExists(path_ + s);
    if (!anyFile) {
        Error("Prefs: the store " + name + " could not be opened (" + why + "); keeping values in memory only for this run");
        std::string ignored;
        if (!Open(":memory:", Access::ReadWrite, ignored)) Close();
        return;
    }

    // The first number under which none of the three files exists yet.
    std::string aside;
    for (int n = 1;; ++n) {
        std::string candidate = path_ + ".damaged-" + std::to_string(n);
        bool taken = false;
        for (const char* s : suffixes) taken = taken || FileExists(candidate + s);
        if (!taken) {
            aside = candidate;
            break;
        }
    }

    std::error_code ec;
    for (const char* s : suffixes) {
        if (!FileExists(path_ + s)) continue;
        fs::rename(path_ + s, aside + s, ec);
        if (ec) break;
    }
    if (ec) {
        Error("Prefs: the store " + name + " was damaged (" + why + ") and could not be moved aside (" + ec.message() +
              "); keeping values in memory only for this run");
        std::string ignored;
        if (!Open(":memory:", Access::ReadWrite, ignored)) Close();
        return;
    }

    Error("Prefs: the store " + name + " was damaged (" + why + "); moved aside to " +
          fs::path(aside).filename().string() + ", starting fresh");
    std::string again;
    if (Open(path_, Access::ReadWrite, again)) return;
    Close();
    Error("Prefs: a fresh store " + name + " could not be opened (" + again + "); keeping values in memory only for this run");
    if (!Open(":memory:", Access::ReadWrite, again)) Close();
}

void Prefs::Report(LogLevel level, const std::string& text) const {
    if (log_)
        log_->Write(level, text);
    else if (level == LogLevel::Error)
        LogError(text);
    else
        LogWarning(text);
}

void Prefs::Error(const std::string& text) const { Report(LogLevel::Error, text); }
void Prefs::Warn(const std::string& text) const { Report(LogLevel::Warning, text); }

void Prefs::ReportSkipped() {
    for (const auto& line : skipped_) Warn(line);
    skipped_.clear();
}

void Prefs::WriteResult(int rc, std::string_view what, std::string_view key) {
    if (rc == SQLITE_DONE) {
        writeFailing_ = false;
        return;
    }
    // A disk that refuses one write usually refuses the next ones too: the first
    // failure is reported, the rest until a write succeeds again are not.
    if (writeFailing_) return;
    writeFailing_ = true;
    Error("Prefs: could not " + std::string(what) + " '" + std::string(key) + "' (" + ErrorOf(db_) +
          "); further failed writes are not reported until one succeeds");
}

const Prefs::Value* Prefs::Find(std::string_view key) const {
    auto it = cache_.find(key);
    return it == cache_.end() ? nullptr : &it->second;
}

bool Prefs::HasKey(std::string_view key) const { return cache_.find(key) != cache_.end(); }

int Prefs::GetInt(std::string_view key, int defaultValue) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string defaultValue) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return defaultValue;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : defaultValue;
}

void Prefs::SetInt(std::string_view key, int value) { Store(key, Value(std::in_place_index<0>, value)); }
void Prefs::SetFloat(std::string_view key, float value) { Store(key, Value(std::in_place_index<1>, value)); }
void Prefs::SetString(std::string_view key, std::string_view value) {
    Store(key, Value(std::in_place_index<2>, std::string(value)));
}

void Prefs::Store(std::string_view key, Value value) {
    // The cache takes the value first: the game sees it at once, and keeps seeing
    // it for this run even when the disk refuses the write.
    auto it = cache_.find(key);
    if (it == cache_.end())
        it = cache_.emplace(std::string(key), std::move(value)).first;
    else
        it->second = std::move(value);
    const Value& v = it->second;
    if (!ReadyToWrite("store", key)) return;

    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, static_cast<int>(v.index()));
    switch (v.index()) {
        case 0: sqlite3_bind_int(upsert_, 3, std::get<0>(v)); break;
        case 1: sqlite3_bind_double(upsert_, 3, static_cast<double>(std::get<1>(v))); break;
        default: {
            const std::string& s = std::get<2>(v);
            sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
    }
    int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    WriteResult(rc, "store", key);
}

void Prefs::DeleteKey(std::string_view key) {
    auto it = cache_.find(key);
    if (it != cache_.end()) cache_.erase(it);
    if (!ReadyToWrite("delete", key)) return;
    sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    int rc = sqlite3_step(delete_);
    sqlite3_reset(delete_);
    WriteResult(rc, "delete", key);
}

void Prefs::Save() {
    if (!db_ || path_.empty() || readOnly_) return;
    // Every commit is already durable in the log; this moves the log into the main
    // file and syncs it, so the main file alone holds everything.
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) Error("Prefs: could not save the store (" + ErrorOf(db_) + ")");
}

std::map<std::string, Prefs::Value, std::less<>> Prefs::All() const {
    return std::map<std::string, Value, std::less<>>(cache_.begin(), cache_.end());
}

}  // namespace engine
