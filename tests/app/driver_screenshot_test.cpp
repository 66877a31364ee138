// The driver's `screenshot`: any path may be named, yet no data is destroyed. A
// name not ending in ".png", a name holding a NUL byte (which would cut the name
// short on its way to the file system) and a file there that is not a PNG are
// refused, leaving everything as it was; a PNG already there is replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/driver.h"
#include "tests/engine/platform/temp_dir.h"
#include "tests/engine/render/render_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::testing::ReadFile;
using engine::testing::TempDir;
using engine::testing::WriteFile;

class DriverScreenshotTest : public render_test::RenderFixture {
protected:
    void SetUp() override { Enter(R"([{"name": "Camera", "components": [{"type": "Camera"}]}])"); }

    // Runs the command; its answer's error, or empty when it succeeded.
    std::string Shot(const std::string& name) {
        cradle::Driver driver(*eng);
        std::string answer;
        const bool ok = driver.Execute("screenshot " + name, answer);
        const auto j = engine::json::parse(answer);
        EXPECT_EQ(j["ok"], ok) << answer;
        return ok ? std::string() : j["error"].get<std::string>();
    }

    TempDir dir;
};

TEST_F(DriverScreenshotTest, RefusesNamesAndFilesThatWouldLoseData) {
    const std::string store = dir / "prefs.sqlite";
    const std::string storeBytes = "SQLite format 3\0 and the player's coins";
    WriteFile(store, storeBytes);
    WriteFile(dir / "notes.png", "not a picture at all");
    WriteFile(dir / "short.png", "\x89PN");
    fs::create_directory(dir / "folder.png");
    fs::create_symlink(store, dir / "link.png");

    const struct {
        std::string name;
        std::string error;
    } cases[] = {
        {store, "screenshot: the file name must end in .png, got \"" + store + "\""},
        {dir / "shot.jpg", "must end in .png"},
        {dir / ".png", "must end in .png"},
        {dir / "png", "must end in .png"},
        {store + std::string(1, '\0') + ".png", "screenshot: the file name holds a NUL byte"},
        {dir / "notes.png", "will not overwrite " + dir / "notes.png" + ": the file there is not a PNG"},
        {dir / "short.png", "the file there is not a PNG"},
        {dir / "link.png", "the file there is not a PNG"},
        {dir / "folder.png", "is there and is not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = Shot(c.name);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_TRUE(ReadFile(store) == storeBytes);
    EXPECT_EQ(ReadFile(dir / "notes.png"), "not a picture at all");
    EXPECT_EQ(ReadFile(dir / "short.png"), "\x89PN");
    EXPECT_TRUE(fs::is_directory(dir / "folder.png"));
    EXPECT_FALSE(fs::exists(dir / "shot.jpg"));
}

TEST_F(DriverScreenshotTest, WritesANewFileAndReplacesAPng) {
    const std::string path = dir / "shot.png";
    EXPECT_EQ(Shot(path), "");
    const std::string first = ReadFile(path);
    ASSERT_EQ(first.substr(1, 3), "PNG");

    render_test::WriteSolidPng(path, 4, 4, {1, 2, 3});  // another picture in its place
    EXPECT_EQ(Shot(path), "");
    EXPECT_TRUE(ReadFile(path) == first);

    EXPECT_EQ(Shot(dir / "UPPER.PNG"), "");
    EXPECT_TRUE(fs::exists(dir / "UPPER.PNG"));
}

}  // namespace
