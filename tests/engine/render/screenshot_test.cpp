// Screenshots: the frame written as a PNG that decodes to the same picture, clear
// errors (never a crash) for paths that cannot be written, and the driver's
// `screenshot FILE.png` answering the picture's size.
#include "engine/render/screenshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <stb_image.h>

#include "app/driver.h"
#include "tests/engine/platform/temp_dir.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using engine::testing::ReadFile;
using engine::testing::TempDir;

class ScreenshotTest : public render_test::RenderFixture {
protected:
    // Blue square on a green background: the two colours differ in the channels checked, so a
    // pixel tells which of them was drawn there.
    void EnterBlueSquare() {
        Enter(R"([{"name": "Camera", "components": [{"type": "Camera", "backgroundColor": [0, 1, 0, 1]}]},
                  {"name": "Canvas", "rect": {"size": [1280, 720]}, "children": [
                    {"name": "Square", "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "size": [100, 100]},
                     "components": [{"type": "Image", "color": [0, 0, 1, 1]}]}]}])");
    }
    TempDir out;
};

TEST_F(ScreenshotTest, WritesAPngOfTheFrame) {
    EnterBlueSquare();
    std::string error;
    const std::string path = out / "shot.png";
    // The canvas is 1280 x 720, so 320 x 180 draws everything at a quarter size and the 100-pixel
    // square shrinks to 25. Pixel (5, 5) is inside it and (100, 100) well outside.
    ASSERT_TRUE(engine::render::SaveScreenshot(*eng, path, 320, 180, error)) << error;
    const std::string bytes = ReadFile(path);
    ASSERT_GT(bytes.size(), 8u);
    // A PNG begins with an 8-byte signature whose second to fourth bytes spell its name.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes the decoder return RGBA whatever the file holds, which the
    // factor of 4 in `at` relies on.
    uint8_t* px = stbi_load_from_memory(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()),
                                        &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 180);
    auto at = [&](int x, int y) { return px + (static_cast<size_t>(y) * w + x) * 4; };
    EXPECT_EQ(at(5, 5)[2], 255);    // the blue square, a quarter size in the corner
    EXPECT_EQ(at(5, 5)[1], 0);
    EXPECT_EQ(at(100, 100)[1], 255);  // the camera's background
    EXPECT_EQ(at(100, 100)[3], 255);
    stbi_image_free(px);
}

// Three ways to fail: a folder that does not exist, a path that is itself a folder, and an empty
// path. Each must return false and fill in the error.
TEST_F(ScreenshotTest, UnwritablePathsAreErrorsNotCrashes) {
    EnterBlueSquare();
    for (const std::string& path : {std::string("/nonexistent-dir/shot.png"), out.path().string(), std::string()}) {
        SCOPED_TRACE(path);
        std::string error;
        EXPECT_FALSE(engine::render::SaveScreenshot(*eng, path, error));
        EXPECT_FALSE(error.empty());
        // Searching for an empty string succeeds in any text, so the check would prove nothing for
        // the empty path.
        if (!path.empty()) {
            EXPECT_NE(error.find(path), std::string::npos) << error;
        }
    }
    std::string error;
    // The folder is writable here, so the zero width alone causes the failure, and the message has
    // to say so.
    EXPECT_FALSE(engine::render::SaveScreenshot(*eng, out / "big.png", 0, 100, error));
    EXPECT_NE(error.find("size"), std::string::npos) << error;
}

// Without a size in the command the picture is 1280 x 720. Failures also answer in JSON, with `ok`
// false and the path in the error.
TEST_F(ScreenshotTest, TheDriverCommandAnswersTheSize) {
    EnterBlueSquare();
    cradle::Driver driver(*eng);
    std::string answer;
    const std::string path = out / "driver.png";
    EXPECT_TRUE(driver.Execute("screenshot " + path, answer));
    const auto j = engine::json::parse(answer);
    EXPECT_EQ(j, engine::json::parse(R"({"ok": true, "width": 1280, "height": 720})")) << answer;
    EXPECT_TRUE(std::filesystem::exists(path));

    EXPECT_FALSE(driver.Execute("screenshot /nonexistent-dir/x.png", answer));
    const auto fail = engine::json::parse(answer);
    EXPECT_EQ(fail["ok"], false);
    EXPECT_NE(fail["error"].get<std::string>().find("/nonexistent-dir/x.png"), std::string::npos) << answer;

    // The command takes exactly one path: none or two are refused.
    EXPECT_FALSE(driver.Execute("screenshot", answer));
    EXPECT_FALSE(driver.Execute("screenshot a.png b.png", answer));
}

TEST_F(ScreenshotTest, ARelativePathIsTakenFromTheWorkingDirectory) {
    EnterBlueSquare();
    const auto before = std::filesystem::current_path();
    // The working directory belongs to the whole process, so it is put back before any check, and
    // the result waits in `ok` until then.
    std::filesystem::current_path(out.path());
    cradle::Driver driver(*eng);
    std::string answer;
    const bool ok = driver.Execute("screenshot relative.png", answer);
    std::filesystem::current_path(before);
    EXPECT_TRUE(ok) << answer;
    EXPECT_TRUE(std::filesystem::exists(out / "relative.png"));
}

}  // namespace
