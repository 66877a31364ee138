#include "engine/platform/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <random>

#include "engine/platform/journal.h"
#include "engine/platform/log.h"
#include "tests/engine/platform/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// A store on a file in a fresh directory, with a logger that keeps what the store
// reports and writes nothing to stderr.
class PrefsTest : public ::testing::Test {
protected:
    void Open() {
        prefs_.reset();
        prefs_ = std::make_unique<Prefs>(path, &log);
    }
    Prefs& prefs() {
        if (!prefs_) Open();
        return *prefs_;
    }
    void Close() { prefs_.reset(); }

    size_t ErrorCount() const {
        size_t n = 0;
        for (const auto& e : log.entries()) n += e.level == LogLevel::Error;
        return n;
    }

    TempDir dir;
    std::string path = dir / "prefs.sqlite";
    Journal journal;
    Logger log{journal, "", false};

private:
    std::unique_ptr<Prefs> prefs_;
};

TEST_F(PrefsTest, MissingKeysReadTheDefault) {
    EXPECT_EQ(prefs().GetInt("none", 7), 7);
    EXPECT_EQ(prefs().GetFloat("none", 2.5f), 2.5f);
    EXPECT_EQ(prefs().GetString("none", "dflt"), "dflt");
    EXPECT_EQ(prefs().GetInt("none"), 0);
    EXPECT_FALSE(prefs().HasKey("none"));
    EXPECT_EQ(prefs().Find("none"), nullptr);
}

TEST_F(PrefsTest, TypedValuesReadBackAndOtherTypesReadTheDefault) {
    prefs().SetInt("i", 42);
    prefs().SetFloat("f", 0.5f);
    prefs().SetString("s", "text");

    EXPECT_EQ(prefs().GetInt("i", -1), 42);
    EXPECT_EQ(prefs().GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(prefs().GetString("i", "d"), "d");

    EXPECT_EQ(prefs().GetFloat("f", -1.0f), 0.5f);
    EXPECT_EQ(prefs().GetInt("f", -1), -1);
    EXPECT_EQ(prefs().GetString("f", "d"), "d");

    EXPECT_EQ(prefs().GetString("s", "d"), "text");
    EXPECT_EQ(prefs().GetInt("s", -1), -1);
    EXPECT_EQ(prefs().GetFloat("s", -1.0f), -1.0f);
    EXPECT_TRUE(prefs().HasKey("s"));
    EXPECT_EQ(ErrorCount(), 0u);
}

TEST_F(PrefsTest, WritingAnotherTypeReplacesTheTypeAlsoAfterReopening) {
    prefs().SetInt("k", 3);
    prefs().SetString("k", "three");
    EXPECT_EQ(prefs().GetInt("k", -1), -1);
    EXPECT_EQ(prefs().GetString("k"), "three");
    prefs().SetFloat("k", 3.5f);
    EXPECT_EQ(prefs().GetString("k", "gone"), "gone");
    Open();
    ASSERT_NE(prefs().Find("k"), nullptr);
    EXPECT_EQ(prefs().Find("k")->index(), static_cast<size_t>(Prefs::Type::Float));
    EXPECT_EQ(prefs().GetFloat("k"), 3.5f);
    EXPECT_EQ(prefs().GetInt("k", -1), -1);
}

// Every value survives closing and reopening exactly: floats bit for bit, strings
// byte for byte (an embedded zero byte included).
TEST_F(PrefsTest, ValuesPersistExactlyAcrossReopen) {
    const std::vector<std::pair<std::string, Prefs::Value>> values = {
        {"int.zero", 0},
        {"int.min", std::numeric_limits<int>::min()},
        {"int.max", std::numeric_limits<int>::max()},
        {"float.tenth", 0.1f},
        {"float.third", 1.0f / 3.0f},
        {"float.max", std::numeric_limits<float>::max()},
        {"float.lowest", std::numeric_limits<float>::lowest()},
        {"float.denorm", std::numeric_limits<float>::denorm_min()},
        {"float.negzero", -0.0f},
        {"float.whole", 4096.0f},
        {"float.big", 123456.789f},
        {"string.empty", std::string()},
        {"string.unicode", std::string("caf\xc3\xa9 \xe2\x9c\x93")},
        {"string.nul", std::string("a\0b", 3)},
        {"", std::string("the empty key")},
        {"key with spaces/and.dots", 5},
    };
    for (const auto& [key, v] : values) {
        switch (v.index()) {
            case 0: prefs().SetInt(key, std::get<0>(v)); break;
            case 1: prefs().SetFloat(key, std::get<1>(v)); break;
            default: prefs().SetString(key, std::get<2>(v));
        }
    }
    Open();
    for (const auto& [key, v] : values) {
        SCOPED_TRACE(key);
        const Prefs::Value* got = prefs().Find(key);
        ASSERT_NE(got, nullptr);
        ASSERT_EQ(got->index(), v.index());
        if (v.index() == 1) {
            float a = std::get<1>(v), b = std::get<1>(*got);
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << a << " came back as " << b;
        } else {
            EXPECT_EQ(*got, v);
        }
    }
    EXPECT_EQ(prefs().All().size(), values.size());
    EXPECT_EQ(ErrorCount(), 0u);
}

// Floats that are not finite come back as they went in. SQLite keeps a NaN as
// NULL; reading that back must not take the store for damaged and move every
// other key aside with it.
TEST_F(PrefsTest, NonFiniteFloatsSurviveReopenWithTheRestOfTheStore) {
    prefs().SetInt("Coins", 250);
    prefs().SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    prefs().SetFloat("inf", std::numeric_limits<float>::infinity());
    prefs().SetFloat("-inf", -std::numeric_limits<float>::infinity());
    Open();
    EXPECT_EQ(prefs().GetInt("Coins"), 250);
    ASSERT_NE(prefs().Find("nan"), nullptr);
    EXPECT_EQ(prefs().Find("nan")->index(), static_cast<size_t>(Prefs::Type::Float));
    EXPECT_TRUE(std::isnan(prefs().GetFloat("nan", 1.0f)));
    EXPECT_EQ(prefs().GetFloat("inf"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(prefs().GetFloat("-inf"), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(ErrorCount(), 0u);
    EXPECT_FALSE(fs::exists(path + ".damaged-1"));
}

TEST_F(PrefsTest, DeleteKeyRemovesItDurably) {
    prefs().SetInt("a", 1);
    prefs().SetInt("b", 2);
    prefs().DeleteKey("a");
    prefs().DeleteKey("never there");
    EXPECT_FALSE(prefs().HasKey("a"));
    Open();
    EXPECT_FALSE(prefs().HasKey("a"));
    EXPECT_EQ(prefs().GetInt("b"), 2);
}

TEST_F(PrefsTest, AllListsEveryKeySortedWithItsType) {
    prefs().SetString("c", "x");
    prefs().SetInt("a", 1);
    prefs().SetFloat("b", 2.0f);
    auto all = prefs().All();
    std::vector<std::string> keys;
    for (const auto& [k, v] : all) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(all.at("a"), Prefs::Value(1));
    EXPECT_EQ(all.at("b"), Prefs::Value(2.0f));
    EXPECT_EQ(all.at("c"), Prefs::Value(std::string("x")));
}

// A write is durable without Save(): another connection sees it at once.
TEST_F(PrefsTest, AWriteIsVisibleToAnotherConnectionAtOnce) {
    prefs().SetInt("level", 4);
    Prefs second(path, &log);
    EXPECT_EQ(second.GetInt("level"), 4);
}

// After Save() the main file alone holds every value: a copy of it without its
// write-ahead log reads them all.
TEST_F(PrefsTest, SaveMovesEveryWriteIntoTheMainFile) {
    for (int i = 0; i < 50; ++i) prefs().SetInt("k" + std::to_string(i), i);
    prefs().Save();
    std::string copy = dir / "copy.sqlite";
    fs::copy_file(path, copy);
    Prefs fromCopy(copy, &log);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(fromCopy.GetInt("k" + std::to_string(i), -1), i);
    EXPECT_EQ(ErrorCount(), 0u);
}

TEST_F(PrefsTest, TheStoreUsesWriteAheadLogging) {
    prefs().SetInt("a", 1);
    Close();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// A new store gets its table at its first write. One that a run opened and never
// wrote to is still a sound, empty store: the next run reads it without a word,
// writes to it and a third run reads that back; a delete as the first write works too.
TEST_F(PrefsTest, AStoreNeverWrittenToReopensQuietlyAndTakesWrites) {
    Open();
    Close();
    ASSERT_TRUE(fs::exists(path));
    EXPECT_GT(fs::file_size(path), 0u) << "not left as an empty file";
    prefs().DeleteKey("missing");
    prefs().SetInt("Coins", 7);
    Open();
    EXPECT_EQ(prefs().GetInt("Coins"), 7);
    EXPECT_TRUE(log.entries().empty()) << log.entries().front().text;
}

TEST_F(PrefsTest, MissingDirectoryIsCreated) {
    std::string nested = dir / "a/b/prefs.sqlite";
    {
        Prefs p(nested, &log);
        p.SetInt("x", 1);
    }
    Prefs again(nested, &log);
    EXPECT_EQ(again.GetInt("x"), 1);
    EXPECT_EQ(ErrorCount(), 0u);
}

// A place that cannot hold a store at all (here a path through a file) is not a
// damaged store: one error says so, nothing is moved aside, and the run goes on
// with its values in memory.
TEST_F(PrefsTest, AStoreThatCannotBeMadeKeepsValuesInMemoryWithOneError) {
    WriteFile(dir / "plain.txt", "a file, not a folder");
    const std::string blocked = dir / "plain.txt/prefs.sqlite";
    Prefs p(blocked, &log);
    p.SetInt("Coins", 5);
    EXPECT_EQ(p.GetInt("Coins"), 5);
    ASSERT_EQ(ErrorCount(), 1u);
    const std::string& text = log.entries().back().text;
    EXPECT_NE(text.find("could not be opened"), std::string::npos) << text;
    EXPECT_NE(text.find("in memory only"), std::string::npos) << text;
    EXPECT_EQ(text.find("damaged"), std::string::npos) << text;
    EXPECT_EQ(ReadFile(dir / "plain.txt"), "a file, not a folder");
}

TEST(PrefsMemory, AnEmptyPathKeepsValuesInMemoryOnly) {
    Journal journal;
    Logger log(journal, "", false);
    {
        Prefs p("", &log);
        p.SetInt("a", 1);
        p.SetString("b", "x");
        EXPECT_EQ(p.GetInt("a"), 1);
        EXPECT_EQ(p.GetString("b"), "x");
        p.Save();
    }
    Prefs fresh("", &log);
    EXPECT_FALSE(fresh.HasKey("a"));
    EXPECT_TRUE(log.entries().empty());
}

// --- Damaged stores ----------------------------------------------------------------

// Creates a sound store big enough to span many pages.
void MakeValidStore(const std::string& path) {
    Journal journal;
    Logger log(journal, "", false);
    Prefs p(path, &log);
    for (int i = 0; i < 300; ++i) p.SetString("key" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
}

std::string RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen());
    return s;
}

void Overwrite(const std::string& path, size_t offset, const std::string& bytes) {
    std::string content = ReadFile(path);
    content.replace(offset, bytes.size(), bytes);
    WriteFile(path, content);
}

void RawSql(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_close(db);
}

struct DamageCase {
    const char* name;
    std::function<void(const std::string& path)> damage;
};

const DamageCase kDamageCases[] = {
    {"random_bytes", [](const std::string& p) { WriteFile(p, RandomBytes(8192, 1)); }},
    {"short_text_file", [](const std::string& p) { WriteFile(p, "this is not a database\n"); }},
    {"truncated_to_half",
     [](const std::string& p) {
         MakeValidStore(p);
         fs::resize_file(p, fs::file_size(p) / 2);
     }},
    {"header_garbage",
     [](const std::string& p) {
         MakeValidStore(p);
         Overwrite(p, 0, RandomBytes(100, 2));
     }},
    {"page_garbage",
     [](const std::string& p) {
         MakeValidStore(p);
         Overwrite(p, 4096, RandomBytes(4096, 3));
     }},
    {"table_of_another_shape", [](const std::string& p) { RawSql(p, "CREATE TABLE prefs(x);"); }},
};

class DamagedStoreTest : public PrefsTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedStoreTest, IsMovedAsideWithOneErrorAndAFreshStoreBegins) {
    GetParam().damage(path);
    ASSERT_TRUE(fs::exists(path));
    const std::string damagedBytes = ReadFile(path);

    EXPECT_TRUE(prefs().All().empty());
    ASSERT_EQ(log.entries().size(), 1u);
    const LogEntry& line = log.entries().front();
    EXPECT_EQ(line.level, LogLevel::Error);
    EXPECT_NE(line.text.find("prefs.sqlite was damaged"), std::string::npos) << line.text;
    EXPECT_NE(line.text.find("moved aside to prefs.sqlite.damaged-1"), std::string::npos) << line.text;

    const std::string aside = path + ".damaged-1";
    ASSERT_TRUE(fs::exists(aside));
    EXPECT_TRUE(ReadFile(aside) == damagedBytes) << "the damaged file changed";

    // The fresh store works and lasts.
    prefs().SetInt("x", 5);
    Open();
    EXPECT_EQ(prefs().GetInt("x"), 5);
    EXPECT_EQ(log.entries().size(), 1u);
    EXPECT_TRUE(ReadFile(aside) == damagedBytes) << "the damaged file changed";
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedStoreTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A zero-length file is an empty store, and the run says so in one line: the
// values it once held are gone, which the player may notice.
TEST_F(PrefsTest, AZeroLengthFileIsAnEmptyStoreSaidInOneLine) {
    WriteFile(path, "");
    prefs().SetInt("x", 1);
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].level, LogLevel::Warning);
    EXPECT_NE(log.entries()[0].text.find("prefs.sqlite was an empty file"), std::string::npos)
        << log.entries()[0].text;
    Open();
    EXPECT_EQ(prefs().GetInt("x"), 1);
    EXPECT_EQ(log.entries().size(), 1u) << "a store written to is not empty any more";
    EXPECT_FALSE(fs::exists(path + ".damaged-1"));
}

// --- Rows that do not read as their type -------------------------------------------

struct BadRowCase {
    const char* name;
    const char* row;    // the values of one row (key 'Coins')
    const char* fault;  // what the line says of it
};

const BadRowCase kBadRowCases[] = {
    {"int_stored_as_text", "('Coins', 0, 'not a number')", "type int, stored as text"},
    {"int_beyond_32_bits", "('Coins', 0, 9999999999)", "an integer beyond 32 bits"},
    {"string_stored_as_integer", "('Coins', 2, 17)", "type string, stored as an integer"},
    {"float_stored_as_bytes", "('Coins', 1, x'0102')", "type float, stored as bytes"},
    {"unknown_type", "('Coins', 7, 1)", "unknown type 7"},
};

class BadRowTest : public PrefsTest, public ::testing::WithParamInterface<BadRowCase> {};

// The row is skipped with one line and reads as unset; every other key is kept,
// nothing is moved aside, and writing the key again replaces the row for good.
TEST_P(BadRowTest, IsSkippedWithOneLineAndTheRestOfTheStoreKept) {
    RawSql(path, (std::string("CREATE TABLE prefs(key TEXT PRIMARY KEY, type INTEGER NOT NULL, value) WITHOUT ROWID;"
                              "INSERT INTO prefs VALUES('Level', 0, 4), ('Level4', 2, 'Unlocked'), ('Volume', 1, 0.5), ") +
                      GetParam().row + ";")
                         .c_str());
    EXPECT_EQ(prefs().GetInt("Level"), 4);
    EXPECT_EQ(prefs().GetString("Level4"), "Unlocked");
    EXPECT_EQ(prefs().GetFloat("Volume"), 0.5f);
    EXPECT_FALSE(prefs().HasKey("Coins"));
    EXPECT_EQ(prefs().GetInt("Coins", -1), -1);
    ASSERT_EQ(log.entries().size(), 1u);
    const LogEntry& line = log.entries()[0];
    EXPECT_EQ(line.level, LogLevel::Warning);
    EXPECT_NE(line.text.find("skipped the stored value of 'Coins' in prefs.sqlite"), std::string::npos) << line.text;
    EXPECT_NE(line.text.find(GetParam().fault), std::string::npos) << line.text;
    EXPECT_FALSE(fs::exists(path + ".damaged-1"));

    prefs().SetInt("Coins", 30);
    Open();
    EXPECT_EQ(prefs().GetInt("Coins"), 30);
    EXPECT_EQ(prefs().All().size(), 4u);
    EXPECT_EQ(log.entries().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadRowTest, ::testing::ValuesIn(kBadRowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Stores that cannot be written ---------------------------------------------------

// Runs `body` in a child process for which `folder` or the store `file` in it
// refuses writes, and answers its exit status. A test run as root gives the child
// another user's rights, for which permissions count.
int InChildWithoutWriteRights(const std::string& folder, const std::string& file, bool folderReadOnly,
                              const std::function<int()>& body) {
    const auto mode = [](unsigned bits) { return static_cast<fs::perms>(bits); };
    fs::permissions(fs::path(folder).parent_path(), mode(0755));  // the other user's way in
    fs::permissions(folder, mode(folderReadOnly ? 0555 : 0777));
    fs::permissions(file, mode(folderReadOnly ? 0666 : 0444));
    pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(90);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    fs::permissions(folder, mode(0755));
    fs::permissions(file, mode(0644));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct ReadOnlyCase {
    const char* name;
    bool folderReadOnly;  // else the file alone is read-only, in a folder open to writes
};

const ReadOnlyCase kReadOnlyCases[] = {{"read_only_folder", true}, {"read_only_file", false}};

class ReadOnlyStoreTest : public PrefsTest, public ::testing::WithParamInterface<ReadOnlyCase> {};

// A sound store that cannot be written keeps every value, says once that changes
// will not be kept (not once per write), and is left exactly as it was.
TEST_P(ReadOnlyStoreTest, KeepsEveryValueAndSaysOnceThatChangesWillNotBeKept) {
    const std::string folder = dir / "data";
    const std::string store = folder + "/prefs.sqlite";
    fs::create_directory(folder);
    {
        Prefs p(store, &log);
        p.SetInt("Coins", 250);
        p.SetString("Level0", "Unlocked");
        p.SetInt("npa", 0);
        p.SetFloat("Volume", 0.75f);
    }
    ASSERT_TRUE(log.entries().empty());
    const std::string before = ReadFile(store);

    const int status = InChildWithoutWriteRights(folder, store, GetParam().folderReadOnly, [&] {
        Journal j;
        Logger quiet(j, "", false);
        Prefs p(store, &quiet);
        if (!p.readOnly()) return 10;
        if (p.GetInt("Coins") != 250 || p.GetString("Level0") != "Unlocked" || p.GetInt("npa", 1) != 0 ||
            p.GetFloat("Volume") != 0.75f)
            return 11;
        for (int i = 0; i < 13; ++i) p.SetInt("Coins", 250 + i);
        p.DeleteKey("npa");
        p.Save();
        if (p.GetInt("Coins") != 262 || p.HasKey("npa")) return 12;  // changes hold for the run
        if (quiet.entries().size() != 1) return 13;
        const LogEntry& e = quiet.entries()[0];
        if (e.level != LogLevel::Warning || e.text.find("changes made in this run will not be kept") == std::string::npos)
            return 14;
        return 0;
    });
    EXPECT_EQ(status, 0) << "10: not read-only, 11: a value lost, 12: a change not held, 13: not one line, "
                            "14: not the read-only line, 90: could not drop root rights";
    EXPECT_TRUE(ReadFile(store) == before) << "the store changed";
    EXPECT_FALSE(fs::exists(store + ".damaged-1"));
    Prefs again(store, &log);
    EXPECT_EQ(again.GetInt("Coins"), 250);
    EXPECT_FALSE(again.readOnly());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyStoreTest, ::testing::ValuesIn(kReadOnlyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, TheLogFilesMoveAsideWithTheStore) {
    WriteFile(path, RandomBytes(4096, 4));
    WriteFile(path + "-wal", RandomBytes(3000, 5));
    WriteFile(path + "-shm", RandomBytes(2000, 6));
    const std::string main = ReadFile(path), wal = ReadFile(path + "-wal");
    prefs();
    EXPECT_TRUE(ReadFile(path + ".damaged-1") == main);
    EXPECT_TRUE(ReadFile(path + ".damaged-1-wal") == wal);
    // The shared-memory file is only an index that SQLite rebuilds from the log, so
    // its bytes may change; it goes along so that nothing of the store is left.
    EXPECT_TRUE(fs::exists(path + ".damaged-1-shm"));
    EXPECT_EQ(ErrorCount(), 1u);
}

// Earlier damaged files are never overwritten: the number skips every name taken
// by a store or by one of its log files.
TEST_F(PrefsTest, EarlierDamagedFilesAreKept) {
    WriteFile(path + ".damaged-1", "first");
    WriteFile(path + ".damaged-2-wal", "second's log");
    WriteFile(path, RandomBytes(4096, 7));
    prefs();
    EXPECT_EQ(ReadFile(path + ".damaged-1"), "first");
    EXPECT_EQ(ReadFile(path + ".damaged-2-wal"), "second's log");
    EXPECT_FALSE(fs::exists(path + ".damaged-2"));
    EXPECT_TRUE(fs::exists(path + ".damaged-3"));
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_NE(log.entries()[0].text.find("prefs.sqlite.damaged-3"), std::string::npos);
}

// --- Crash safety ----------------------------------------------------------------

bool ReadInt(int fd, int& v) {
    char* p = reinterpret_cast<char*>(&v);
    size_t got = 0;
    while (got < sizeof v) {
        ssize_t n = ::read(fd, p + got, sizeof v - got);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

std::string IntegrityCheck(const std::string& path) {
    sqlite3* db = nullptr;
    std::string result = "could not open";
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        else
            result = sqlite3_errmsg(db);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return result;
}

// A child process writes a long run of values and reports each finished write
// through a pipe; it is killed at a random point. Every write it reported must be
// in the store afterwards, and the store must be sound. The rounds go on in the
// same store, each child taking up the count where the last one stopped.
TEST_F(PrefsTest, EveryFinishedWriteSurvivesAKill) {
    std::mt19937 rng(20261222);
    int lastReported = -1;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            Journal j;
            Logger quiet(j, "", false);
            Prefs p(path, &quiet);
            const int start = p.GetInt("counter", -1) + 1;
            for (int i = start; i < start + 100000; ++i) {
                p.SetInt("k" + std::to_string(i), i);
                p.SetString("s" + std::to_string(i % 50), std::string(static_cast<size_t>(i % 300), 'x'));
                p.SetInt("counter", i);
                if (::write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) break;
            }
            ::_exit(0);
        }
        ::close(fds[1]);

        // Kill after a random number of reports (none at all: while the child opens
        // the store) and a random short delay.
        const int reports = std::uniform_int_distribution<int>(0, 300)(rng);
        int last = lastReported, v;
        for (int n = 0; n < reports && ReadInt(fds[0], v); ++n) last = v;
        ::usleep(std::uniform_int_distribution<unsigned>(0, 1500)(rng));
        ::kill(child, SIGKILL);
        while (ReadInt(fds[0], v)) last = v;  // reports written before the kill
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);

        ASSERT_EQ(IntegrityCheck(path), "ok");
        Open();
        const int counter = prefs().GetInt("counter", -1);
        EXPECT_GE(counter, last);
        EXPECT_LE(counter, last + 1);  // at most the write in progress when killed
        for (int i = 0; i <= last; ++i) ASSERT_EQ(prefs().GetInt("k" + std::to_string(i), -1), i) << "key k" << i;
        Close();
        lastReported = std::max(last, counter);
    }
    EXPECT_EQ(ErrorCount(), 0u);
    EXPECT_FALSE(fs::exists(path + ".damaged-1"));
    EXPECT_GT(lastReported, 100);
}

// When the disk refuses a write, the error is logged once and the value stays
// readable for the rest of the run. A child process with a small file-size limit plays the
// full disk; it answers through its exit status.
TEST_F(PrefsTest, AFailedWriteIsLoggedOnceAndTheValueKept) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{256 * 1024, 256 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        Journal j;
        Logger quiet(j, "", false);
        Prefs p(path, &quiet);
        const std::string big(8000, 'v');
        std::string key;
        for (int i = 0; i < 1000 && quiet.entries().empty(); ++i) {
            key = "k" + std::to_string(i);
            p.SetString(key, big + std::to_string(i));
        }
        if (quiet.entries().empty()) ::_exit(2);  // the limit never bit
        const LogEntry& e = quiet.entries().front();
        if (e.level != LogLevel::Error || e.text.find("could not store '" + key + "'") == std::string::npos) ::_exit(3);
        if (p.GetString(key) != big + key.substr(1)) ::_exit(4);
        // The writes after it fail as well, and are not reported one by one.
        for (int i = 0; i < 20; ++i) p.SetString("more" + std::to_string(i), big);
        if (quiet.entries().size() != 1) ::_exit(5);
        if (p.GetString("more19") != big) ::_exit(4);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no write failed, 3: no error logged, 4: value lost, 5: one line per write";
}

}  // namespace
}  // namespace engine
