#include "engine/platform/log.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/engine/platform/temp_dir.h"

namespace engine {
namespace {

TEST(LogTest, LevelNames) {
    EXPECT_STREQ(LogLevelName(LogLevel::Log), "log");
    EXPECT_STREQ(LogLevelName(LogLevel::Warning), "warning");
    EXPECT_STREQ(LogLevelName(LogLevel::Error), "error");
}

TEST(LogTest, EntriesAreStampedFromTheJournalInOrder) {
    uint64_t frame = 3;
    double realtime = 1.5;
    // The callback reads both locals by reference each time a stamp is taken. Changing them
    // between writes must affect only later entries, not the one already kept.
    Journal journal([&](uint64_t& f, double& r) {
        f = frame;
        r = realtime;
    });
    Logger log(journal, "", false);
    log.Write(LogLevel::Log, "first");
    journal.Next();  // someone else's entry in between
    frame = 4;
    realtime = 2.0;
    log.Write(LogLevel::Error, "second");

    ASSERT_EQ(log.entries().size(), 2u);
    const LogEntry& a = log.entries()[0];
    const LogEntry& b = log.entries()[1];
    EXPECT_EQ(a.stamp.seq, 1u);
    EXPECT_EQ(a.stamp.frame, 3u);
    EXPECT_EQ(a.stamp.realtime, 1.5);
    EXPECT_EQ(a.level, LogLevel::Log);
    EXPECT_EQ(a.text, "first");
    // The first line took 1 and the bare Next() took 2, so this one gets 3. Gaps are normal,
    // because the numbers belong to the journal and not to the logger.
    EXPECT_EQ(b.stamp.seq, 3u);
    EXPECT_EQ(b.stamp.frame, 4u);
    EXPECT_EQ(b.level, LogLevel::Error);
}

TEST(LogTest, SinceGivesTheLinesAfterASequenceNumber) {
    Journal journal;
    Logger log(journal, "", false);
    for (int i = 0; i < 5; ++i) log.Write(LogLevel::Log, std::to_string(i));
    // The five writes are numbered 1 to 5 but carry the texts "0" to "4". Since(3) leaves out
    // number 3 itself and returns 4 and 5, whose texts are "3" and "4".
    auto later = log.Since(3);
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[0].text, "3");
    EXPECT_EQ(later[1].text, "4");
    EXPECT_EQ(log.Since(0).size(), 5u);
    EXPECT_TRUE(log.Since(5).empty());
}

TEST(LogTest, KeepsOnlyTheLastLines) {
    Journal journal;
    Logger log(journal, "", false, 3);
    for (int i = 0; i < 10; ++i) log.Write(LogLevel::Log, std::to_string(i));
    // With a limit of 3, ten writes leave "7", "8" and "9": the oldest lines go first, and
    // Since(0) can return only what is still kept.
    ASSERT_EQ(log.entries().size(), 3u);
    EXPECT_EQ(log.entries().front().text, "7");
    EXPECT_EQ(log.entries().back().text, "9");
    EXPECT_EQ(log.Since(0).size(), 3u);
}

// Lines reach the file as they are written (no flush or close needed) and a new
// run appends to what an earlier one left.
TEST(LogTest, FileLinesAreAppendedAtOnce) {
    testing::TempDir dir;
    // The logs folder does not exist in the fresh directory, so the logger has to create it.
    const std::string path = dir / "logs/log.txt";
    Journal journal;
    {
        Logger earlier(journal, path, false);
        earlier.Write(LogLevel::Log, "from the earlier run");
    }
    Logger log(journal, path, false);
    log.Write(LogLevel::Warning, "careful");
    EXPECT_EQ(testing::ReadFile(path), "[log] from the earlier run\n[warning] careful\n");
    log.Write(LogLevel::Error, "broken");
    EXPECT_EQ(testing::ReadFile(path), "[log] from the earlier run\n[warning] careful\n[error] broken\n");
}

// A full file becomes log.txt.1, replacing an older one, and a new file begins:
// the log on disk stays within about twice the limit however long the game runs,
// and the newest lines are always in log.txt.
TEST(LogTest, AFullFileIsRotatedKeepingOneOlderFile) {
    testing::TempDir dir;
    const std::string path = dir / "log.txt";
    const std::string line(95, 'x');  // "[log] " + 95 + newline: 102 bytes a line
    Journal journal;
    {
        Logger log(journal, path, false, 10, 1000);
        for (int i = 0; i < 35; ++i)
            log.Write(LogLevel::Log, line.substr(0, 93) + (i < 10 ? "0" : "") + std::to_string(i));
        EXPECT_LE(std::filesystem::file_size(path), 1000u);
        EXPECT_LE(std::filesystem::file_size(path + ".1"), 1000u);
    }
    // 9 lines fill a file; the 35 lines make files of 9, 9, 9 and 8, the last two kept.
    const std::string current = testing::ReadFile(path), older = testing::ReadFile(path + ".1");
    EXPECT_EQ(current.rfind("[log] ", 0), 0u);
    EXPECT_NE(current.find("x34\n"), std::string::npos);
    EXPECT_NE(current.find("x27\n"), std::string::npos);
    EXPECT_EQ(current.find("x26\n"), std::string::npos);
    EXPECT_NE(older.find("x26\n"), std::string::npos);
    EXPECT_NE(older.find("x18\n"), std::string::npos);
    EXPECT_EQ(older.find("x17\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path + ".2"));

    // A later run counts what the file already holds: one more line fits, the next
    // one rotates.
    Logger again(journal, path, false, 10, 1000);
    again.Write(LogLevel::Log, line);
    again.Write(LogLevel::Log, line);
    EXPECT_NE(testing::ReadFile(path + ".1").find("x34\n"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(path), 102u);  // the second line no longer fitted
}

// A line longer than the limit is still written whole, into a file of its own.
TEST(LogTest, ALineLongerThanTheLimitIsWrittenWhole) {
    testing::TempDir dir;
    const std::string path = dir / "log.txt";
    Journal journal;
    Logger log(journal, path, false, 10, 100);
    log.Write(LogLevel::Log, "short");
    log.Write(LogLevel::Error, std::string(300, 'y'));
    EXPECT_EQ(testing::ReadFile(path), "[error] " + std::string(300, 'y') + "\n");
    EXPECT_EQ(testing::ReadFile(path + ".1"), "[log] short\n");
}

TEST(LogTest, StderrGetsTheSameLines) {
    Journal journal;
    Logger log(journal, "", true);
    ::testing::internal::CaptureStderr();
    log.Write(LogLevel::Warning, "to stderr");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[warning] to stderr\n");

    Logger quiet(journal, "", false);
    ::testing::internal::CaptureStderr();
    quiet.Write(LogLevel::Error, "kept only");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(quiet.entries().size(), 1u);
}

TEST(LogTest, WithoutAnEngineTheFreeFunctionsWriteToStderr) {
    ::testing::internal::CaptureStderr();
    Log("plain");
    LogWarning("warned");
    LogError("failed");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[log] plain\n[warning] warned\n[error] failed\n");
}

}  // namespace
}  // namespace engine
