// `cradle play` without a display: it says so in one line and plays the built-in
// demo headless, from the start-up scene into a level, leaving 1280 x 720 PNG
// screenshots in the data directory and the stored keys on disk.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/desktop/child_process.h"
#include "tests/engine/platform/temp_dir.h"

namespace {

using desktoptest::ChildProcess;
using engine::testing::ReadFile;
using engine::testing::TempDir;

constexpr double kDemoSeconds = 120;  // the demo runs on simulated time: a few seconds at most

struct DemoRun {
    int status = -1;
    std::vector<std::string> out;
    std::string err;
};

DemoRun RunDemo(const TempDir& tmp, const std::vector<std::string>& extraArgs,
                const std::vector<std::pair<std::string, std::string>>& env) {
    std::vector<std::string> argv = {CRADLE_BINARY, "play", "--data", tmp / "data"};
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    ChildProcess child;
    DemoRun run;
    if (!child.Start(argv, env, tmp / "stderr.txt")) return run;
    child.WaitForLine([](const std::string&) { return false; }, kDemoSeconds);  // to the end of its output
    run.status = child.Wait(10);
    run.out = child.lines();
    run.err = ReadFile(tmp / "stderr.txt");
    return run;
}

std::vector<std::string> Screenshots(const DemoRun& run) {
    std::vector<std::string> paths;
    const std::string prefix = "screenshot ";
    for (const auto& l : run.out)
        if (l.rfind(prefix, 0) == 0) paths.push_back(l.substr(prefix.size()));
    return paths;
}

void ExpectPngOfTheCanvas(const std::string& path) {
    const std::string bytes = ReadFile(path);
    ASSERT_GE(bytes.size(), 8u);
    int w = 0, h = 0, channels = 0;
    ASSERT_TRUE(stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                                      &w, &h, &channels))
        << path << " is not a picture";
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << path << " is not a PNG";
    EXPECT_EQ(w, 1280) << path;
    EXPECT_EQ(h, 720) << path;
}

struct NoDisplay {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    const char* why;  // how the first line begins
};

class PlayDemoTest : public ::testing::TestWithParam<NoDisplay> {};

TEST_P(PlayDemoTest, TheDemoReachesALevelAndLeavesScreenshotsInTheDataDirectory) {
    TempDir tmp;
    const NoDisplay& c = GetParam();
    const DemoRun run = RunDemo(tmp, c.args, c.env);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_FALSE(run.out.empty());
    // One line says why there is no window.
    EXPECT_EQ(run.out[0].rfind(c.why, 0), 0u) << run.out[0];
    EXPECT_NE(run.out[0].find("playing the built-in demo headless instead"), std::string::npos) << run.out[0];

    const std::vector<std::string> shots = Screenshots(run);
    ASSERT_GE(shots.size(), 4u) << ::testing::PrintToString(run.out);
    bool menu = false, level = false;
    for (const auto& path : shots) {
        SCOPED_TRACE(path);
        EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(tmp / "data"));
        ExpectPngOfTheCanvas(path);
        menu = menu || path.find("-menu.png") != std::string::npos;
        level = level || path.find("-level.png") != std::string::npos;
    }
    EXPECT_TRUE(menu);
    EXPECT_TRUE(level);
    EXPECT_NE(run.out.back().find("reached the level"), std::string::npos) << run.out.back();
    // The run ended as the phone closes the app: the stored keys are on disk.
    EXPECT_TRUE(std::filesystem::exists(tmp / "data/prefs.sqlite"));
}

// The ways there is no window: a video driver that cannot start, no display at all
// (SDL then offers only drivers that show nothing), and --headless.
INSTANTIATE_TEST_SUITE_P(
    NoDisplay, PlayDemoTest,
    ::testing::Values(
        NoDisplay{"VideoCannotStart", {}, {{"SDL_VIDEODRIVER", "no-such-video-driver"}}, "cradle play: no display"},
        NoDisplay{"NoDisplayAtAll",
                  {},
                  {{"SDL_VIDEODRIVER", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
                  "cradle play: no display"},
        NoDisplay{"HeadlessFlag", {"--headless"}, {{"SDL_VIDEODRIVER", "dummy"}}, "cradle play: no window asked for"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayWithoutGraphics, NeitherAWindowNorEglSaysWhatIsMissingInOneLineAndFails) {
    TempDir tmp;
    // No window asked for, and EGL finds none of Mesa's drivers.
    const DemoRun run = RunDemo(tmp, {"--headless"}, {{"__EGL_VENDOR_LIBRARY_FILENAMES", tmp / "none.json"}});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Screenshots(run).empty());
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_EQ(run.err.rfind("cradle play: nothing can be drawn: no window asked for (--headless); no off-screen OpenGL ES 3", 0), 0u)
        << run.err;
    EXPECT_NE(run.err.find("libegl-mesa0"), std::string::npos) << "it names what to install: " << run.err;
}

TEST(PlayOptions, AMalformedWindowSizeIsRefusedWithItsUsage) {
    TempDir tmp;
    for (const char* size : {"12", "1280x", "x720", "10x10", "1280x720x3", "big"}) {
        const DemoRun run = RunDemo(tmp, {"--headless", "--window-size", size}, {});
        EXPECT_EQ(run.status, 2) << size;
        EXPECT_NE(run.err.find("window-size"), std::string::npos) << size << ": " << run.err;
    }
}

}  // namespace
