/*
 * Checks file access confined to one data directory: which relative paths are accepted, and how
 * reads, writes, appends, deletes and listings behave inside it. Files placed beside that
 * directory show whether a path got out of it. Several tests look at the disk through
 * std::filesystem or stat as well, so they don't rest only on what Files reports about itself.
 */
#include "engine/platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/engine/platform/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    // Members are initialised in declaration order: root needs dir, and files needs root, so the
    // three must stay in this order.
    std::string root = dir / "data";
    Files files{root};
};

TEST_F(FilesTest, TheDataDirectoryIsCreated) { EXPECT_TRUE(fs::is_directory(root)); }

TEST_F(FilesTest, PathOfRefusesEveryWayOut) {
    // A ".." component is refused even where the path would end up inside again, as in "a/../b",
    // while "..a" and "a.." are ordinary names. The empty path is allowed and stands for the data
    // directory itself, which List("") relies on.
    const std::pair<const char*, bool> cases[] = {
        {"a.txt", true},       {"dir/a.txt", true},   {"./a.txt", true},
        {"dir/", true},        {"", true},            {"..", false},
        {"../x", false},       {"a/../../x", false},  {"a/../b", false},
        {"a/..", false},       {"/etc/passwd", false}, {"/", false},
        {"//x", false},        {"..a", true},         {"a..", true},
    };
    for (const auto& [relative, allowed] : cases) {
        SCOPED_TRACE(relative);
        auto p = files.PathOf(relative);
        EXPECT_EQ(p.has_value(), allowed);
        if (p) {
            // rfind with position 0 can match only at the start, so this is a prefix test.
            EXPECT_EQ(fs::path(*p).string().rfind(root, 0), 0u) << *p;
        }
    }
    EXPECT_EQ(files.PathOf("dir/a.txt"), (fs::path(root) / "dir/a.txt").string());
}

TEST_F(FilesTest, RefusedPathsAreNeitherReadNorWritten) {
    // This file really exists, so the refusals below can't be explained by a missing file.
    testing::WriteFile(dir / "outside.txt", "secret");
    EXPECT_FALSE(files.ReadText("../outside.txt"));
    EXPECT_FALSE(files.Exists("../outside.txt"));
    EXPECT_FALSE(files.WriteText("../escaped.txt", "x"));
    EXPECT_FALSE(files.AppendText("../escaped.txt", "x"));
    EXPECT_FALSE(files.Delete("../outside.txt"));
    EXPECT_FALSE(files.ReadBytes("/etc/passwd"));
    EXPECT_FALSE(fs::exists(dir / "escaped.txt"));
    EXPECT_TRUE(fs::exists(dir / "outside.txt"));
}

TEST_F(FilesTest, TextAndBytesReadBackAsWritten) {
    EXPECT_TRUE(files.WriteText("notes/a.txt", "hello\nworld"));
    EXPECT_EQ(files.ReadText("notes/a.txt"), "hello\nworld");
    // Shorter than the first text, so any remainder of the old content would show.
    EXPECT_TRUE(files.WriteText("notes/a.txt", "short"));
    EXPECT_EQ(files.ReadText("notes/a.txt"), "short");

    // Zero bytes would expose handling as a C string, and 10 and 13 any newline translation.
    const std::vector<uint8_t> bytes = {0, 1, 2, 255, 0, 10, 13};
    EXPECT_TRUE(files.WriteBytes("blob.bin", bytes));
    EXPECT_EQ(files.ReadBytes("blob.bin"), bytes);
    EXPECT_TRUE(files.WriteBytes("empty.bin", {}));
    // An empty file gives an empty vector, distinct from the missing value that a failed read
    // gives.
    EXPECT_EQ(files.ReadBytes("empty.bin"), std::vector<uint8_t>{});

    EXPECT_FALSE(files.ReadText("missing.txt"));
    EXPECT_FALSE(files.ReadBytes("notes"));  // a directory
}

// The new content replaces the old by a rename: a reader that opened the old file
// before goes on reading all of the old content, and no temporary is left behind.
TEST_F(FilesTest, WritesReplaceTheFileAtomically) {
    ASSERT_TRUE(files.WriteText("feed.json", "old content"));
    std::ifstream reader(*files.PathOf("feed.json"));
    struct stat before {};
    ASSERT_EQ(::stat(files.PathOf("feed.json")->c_str(), &before), 0);

    ASSERT_TRUE(files.WriteText("feed.json", "new"));
    std::string seen((std::istreambuf_iterator<char>(reader)), {});
    EXPECT_EQ(seen, "old content");
    struct stat after {};
    ASSERT_EQ(::stat(files.PathOf("feed.json")->c_str(), &after), 0);
    // The reader must still be open here: it keeps the old inode in use, so the new file can't be
    // given the same number.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(files.ReadText("feed.json"), "new");
    EXPECT_EQ(files.List(""), std::vector<std::string>{"feed.json"});
}

TEST_F(FilesTest, AWriteOntoADirectoryFailsAndLeavesNothing) {
    fs::create_directories(fs::path(root) / "taken");
    EXPECT_FALSE(files.WriteText("taken", "x"));
    EXPECT_TRUE(fs::is_directory(fs::path(root) / "taken"));
    // List leaves out folders, so "taken" doesn't appear and any entry would be a leftover of the
    // failed write.
    EXPECT_TRUE(files.List("").empty());
}

TEST_F(FilesTest, AppendDeleteAndExists) {
    EXPECT_TRUE(files.AppendText("log/events.ndjson", "a\n"));
    EXPECT_TRUE(files.AppendText("log/events.ndjson", "b\n"));
    EXPECT_EQ(files.ReadText("log/events.ndjson"), "a\nb\n");
    EXPECT_TRUE(files.Exists("log/events.ndjson"));
    EXPECT_TRUE(files.Delete("log/events.ndjson"));
    EXPECT_FALSE(files.Exists("log/events.ndjson"));
    EXPECT_FALSE(files.Delete("log/events.ndjson"));
    EXPECT_FALSE(files.Delete("log"));  // directories are not removed
}

TEST_F(FilesTest, ListGivesSortedFileNamesOfOneFolder) {
    files.WriteText("cache/b.png", "b");
    files.WriteText("cache/a.png", "a");
    files.WriteText("cache/C.png", "c");
    files.WriteText("cache/sub/deep.png", "d");
    files.WriteText("other.txt", "o");
    // Order is by character code, so the capital C (67) comes before a (97).
    EXPECT_EQ(files.List("cache"), (std::vector<std::string>{"C.png", "a.png", "b.png"}));
    EXPECT_TRUE(files.List("missing").empty());
    EXPECT_TRUE(files.List("../").empty());
    EXPECT_EQ(files.List(""), std::vector<std::string>{"other.txt"});
}

}  // namespace
}  // namespace engine
