// The desktop game end to end in a real window: `cradle play` on a virtual X
// display (Xvfb), clicked by xdotool as a player would, from the start-up scene
// through the menu's Play button into a level, checked by its own F12 screenshot.
// Click positions come from the rects of the scene files on the canvas of the
// window's size. Every wait is bounded, and every child is killed on
// every path (ChildProcess).
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/session.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/scene_loader.h"
#include "engine/render/ui_layout.h"
#include "engine/render/viewport.h"
#include "engine/ui/image.h"
#include "tests/desktop/child_process.h"
#include "tests/desktop/virtual_display.h"
#include "tests/engine/platform/temp_dir.h"

namespace {

using desktoptest::ChildProcess;
using desktoptest::OnPath;
using engine::testing::ReadFile;
using engine::testing::TempDir;
using engine::testing::WriteFile;

constexpr int kWidth = 1280, kHeight = 720;
constexpr double kStartSeconds = 30;    // the window opens
constexpr double kSceneSeconds = 60;    // a scene change (the start-up scene takes about 12 s)
constexpr double kCommandSeconds = 15;  // one xdotool command

void Pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// The scenes as the game has them, built (not entered) to read their rects.
class SceneRects {
public:
    explicit SceneRects(const std::string& scene) {
        engine::EngineConfig cfg;
        cfg.logToStderr = false;
        engine_ = std::make_unique<engine::Engine>(cfg);
        std::vector<std::string> faults;
        scene_ = engine::SceneLoader(cradle::GameScenesDir()).Load(scene, faults);
        if (!scene_) ADD_FAILURE() << scene << ": " << ::testing::PrintToString(faults);
    }
    engine::GameObject* Find(const std::string& path) const { return scene_ ? scene_->Find(path) : nullptr; }
    // The window pixel at the middle of the object's rect.
    bool Centre(const std::string& path, int& x, int& y) const {
        const engine::GameObject* go = Find(path);
        const auto rect = go ? engine::render::CanvasRectOf(*go) : std::nullopt;
        if (!rect) return false;
        const engine::Vec2 p = engine::render::OutputFromCanvas(
            engine::render::FitCanvas(kWidth, kHeight), {rect->x + rect->width / 2, rect->y + rect->height / 2});
        x = static_cast<int>(std::lround(p.x));
        y = static_cast<int>(std::lround(p.y));
        return true;
    }

private:
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::Scene> scene_;
};

class DesktopWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("Xvfb") || !OnPath("xdotool"))
            GTEST_SKIP() << "Xvfb and xdotool are needed (Debian packages xvfb and xdotool; scripts/setup installs them)";
        ASSERT_TRUE(StartDisplay());
    }

    bool StartDisplay() {
        std::string error;
        if (!xvfb.Start(kWidth, kHeight, tmp / "xvfb.txt", error)) {
            ADD_FAILURE() << error << ": " << ReadFile(tmp / "xvfb.txt");
            return false;
        }
        display = xvfb.name();
        return true;
    }

    // Runs xdotool with `args` on the display; its output lines, or nothing when it failed.
    std::optional<std::vector<std::string>> Xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        ChildProcess x;
        if (!x.Start(args, {{"DISPLAY", display}}, tmp / "xdotool.txt")) return std::nullopt;
        x.WaitForLine([](const std::string&) { return false; }, kCommandSeconds);
        if (x.Wait(2) != 0) {
            ADD_FAILURE() << "xdotool " << ::testing::PrintToString(args) << " failed: " << ReadFile(tmp / "xdotool.txt");
            return std::nullopt;
        }
        return x.lines();
    }

    // A left click at the middle of the object's rect.
    void Click(const SceneRects& scene, const std::string& path) {
        int x = 0, y = 0;
        ASSERT_TRUE(scene.Centre(path, x, y)) << "no rect for " << path;
        ASSERT_TRUE(Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"}))
            << path;
    }

    void WaitForScene(const std::string& name) {
        ASSERT_TRUE(game.WaitForLine([&](const std::string& l) { return l == "scene " + name; }, kSceneSeconds))
            << "the game never reached " << name << "; it printed " << ::testing::PrintToString(game.lines())
            << " and logged " << ReadFile(tmp / "game.txt");
    }

    TempDir tmp;
    desktoptest::VirtualDisplay xvfb;
    ChildProcess game;  // after the display: ended before it
    std::string display;
    std::string window;
};

TEST_F(DesktopWindowTest, ClicksGoFromTheStartUpSceneThroughTheMenuIntoALevel) {
    const std::string data = tmp / "data";
    // No ad fills: an overlay would cover the buttons the test clicks.
    WriteFile(tmp / "run.json", R"({"clock": "2026-12-22T10:00:00", "seed": 7, "ads": {}})");
    // Under the address sanitizer the window keeps every check but the leak check:
    // the X11 libraries SDL loads and unloads again leave allocations it cannot
    // place. The window's own code is leak-checked in-process (window_test.cpp).
    const char* asan = ::getenv("ASAN_OPTIONS");
    const std::string asanOptions = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
    ASSERT_TRUE(game.Start({CRADLE_BINARY, "play", "--data", data, "--window-size", "1280x720", "--config",
                            tmp / "run.json"},
                           {{"DISPLAY", display},
                            {"SDL_VIDEODRIVER", "x11"},
                            {"SDL_AUDIODRIVER", "dummy"},
                            {"ASAN_OPTIONS", asanOptions}},
                           tmp / "game.txt"));
    const auto opened = game.WaitForLine(
        [](const std::string& l) { return l.rfind("cradle play: data in", 0) == 0 || l.find("demo headless") != std::string::npos; },
        kStartSeconds);
    ASSERT_TRUE(opened) << ReadFile(tmp / "game.txt");
    ASSERT_EQ(opened->find("demo headless"), std::string::npos) << *opened;

    const auto found = Xdotool({"search", "--sync", "--name", "^Cradle$"});
    ASSERT_TRUE(found && !found->empty()) << "no window named Cradle";
    window = found->front();

    // The start-up scene hands over to the menu by itself once its loading and
    // consent screens are through.
    WaitForScene("Start");
    WaitForScene("MainMenu");

    const SceneRects menu("MainMenu");
    Pause(1.5);  // the menu's first frames: the daily reward comes up on a first run
    Click(menu, "Canvas/DailyReward/CloseButton");
    Pause(0.7);
    Click(menu, "Canvas/ToonBabyMainMenu/ClassicModeButton");
    Pause(0.7);
    Click(menu, "Canvas/ClassicMode/Levels/0");
    Pause(0.5);
    Click(menu, "Canvas/ClassicMode/PlayButton");
    WaitForScene("GamePlay");

    // The level's instructions are read and closed; then its own picture, by F12.
    const SceneRects level("GamePlay");
    Pause(1.5);
    Click(level, "Canvas/InstructionsPanel/OkButton");
    Pause(0.7);
    // Keys go to the focused window through the X test extension, as a keyboard's
    // do; a key sent to the window directly is the fallback.
    Xdotool({"windowfocus", "--sync", window});
    ASSERT_TRUE(Xdotool({"key", "F12"}));
    auto shot = game.WaitForLineStarting("screenshot ", kCommandSeconds / 3);
    if (!shot && Xdotool({"key", "--window", window, "F12"})) shot = game.WaitForLineStarting("screenshot ", kCommandSeconds);
    ASSERT_TRUE(shot) << "F12 saved no screenshot: " << ReadFile(tmp / "game.txt");
    const std::string path = shot->substr(std::string("screenshot ").size());
    EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(data));
    EXPECT_EQ(std::filesystem::path(path).filename(), "screenshot-1.png");

    int w = 0, h = 0, n = 0;
    const std::string png = ReadFile(path);
    std::unique_ptr<unsigned char, void (*)(void*)> pixels(
        stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), static_cast<int>(png.size()), &w, &h, &n, 3),
        stbi_image_free);
    ASSERT_TRUE(pixels) << path << " is not a picture";
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    // The level's HUD is on screen, uncovered: its pause button's colour where its rect says.
    const engine::GameObject* pause = level.Find("Canvas/HUD/PauseButton");
    ASSERT_NE(pause, nullptr);
    const auto rect = engine::render::CanvasRectOf(*pause);
    ASSERT_TRUE(rect);
    const engine::Image* image = pause->GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    if (image->sprite.name.empty()) {
        const int px = static_cast<int>(rect->x + 6), py = static_cast<int>(rect->y + rect->height / 2);
        const unsigned char* p = pixels.get() + (py * w + px) * 3;
        EXPECT_NEAR(p[0], image->color.r * 255, 24) << "at " << px << "," << py;
        EXPECT_NEAR(p[1], image->color.g * 255, 24) << "at " << px << "," << py;
        EXPECT_NEAR(p[2], image->color.b * 255, 24) << "at " << px << "," << py;
    }

    // Closing the window ends the run as the phone closes the app (SDL turns the
    // terminate signal into the window's quit).
    game.Signal(SIGTERM);
    EXPECT_EQ(game.Wait(20), 0) << ReadFile(tmp / "game.txt");
    EXPECT_TRUE(game.WaitForLine([](const std::string& l) { return l == "quit in scene GamePlay"; }, 1))
        << ::testing::PrintToString(game.lines());
    EXPECT_TRUE(std::filesystem::exists(data + "/prefs.sqlite"));
}

}  // namespace
