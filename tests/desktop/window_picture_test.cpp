// The same frame drawn in a real window (an SDL GL context on a virtual X
// display: OpenGL ES 3.0, and desktop OpenGL 3.3 core running the same shaders)
// and off-screen (EGL, surfaceless) comes out the same, within a small
// tolerance: one renderer, so the screenshots show what the window shows.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/data/scene_loader.h"
#include "engine/render/frame_renderer.h"
#include "engine/render/gpu/context.h"
#include "engine/render/pointer.h"
#include "engine/render/screenshot.h"
#include "engine/render/window.h"
#include "tests/desktop/child_process.h"
#include "tests/desktop/virtual_display.h"
#include "tests/engine/platform/temp_dir.h"

namespace {

using desktoptest::OnPath;
using engine::testing::ReadFile;
using engine::testing::TempDir;

// A lit, shadowed world under a see-through panel, a sprite button and a label.
constexpr const char* kScene = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "transform": {"position": [0, 3, -2], "rotation": [20, 0, 0]},
   "components": [{"type": "Camera", "backgroundColor": [0.5, 0.7, 0.9, 1]}]},
  {"name": "Ground", "transform": {"position": [0, -0.1, 10]},
   "components": [{"type": "MeshShape", "size": [200, 0.2, 200], "color": [0.4, 0.7, 0.3, 1]}]},
  {"name": "Crate", "transform": {"position": [-1, 1.5, 8], "rotation": [0, 30, 0]},
   "components": [{"type": "MeshShape", "color": [0.9, 0.4, 0.2, 1]}]},
  {"name": "Ball", "transform": {"position": [1.5, 0.6, 7]},
   "components": [{"type": "MeshShape", "shape": "Sphere", "smooth": true, "color": [0.3, 0.4, 0.9, 1]}]},
  {"name": "Canvas", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, "children": [
    {"name": "Shade", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0.2], "size": [0, 0]},
     "components": [{"type": "Image", "color": [0, 0, 0, 0.4]}]},
    {"name": "Button", "rect": {"position": [0, -250], "size": [420, 90]},
     "components": [{"type": "Image", "sprite": "button"}, {"type": "Text", "text": "PLAY", "fontSize": 44}]}
  ]}]})";

class WindowPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is needed (Debian package xvfb; scripts/setup installs it)";
        std::string error;
        ASSERT_TRUE(display.Start(kWidth, kHeight, tmp / "xvfb.txt", error)) << error << ReadFile(tmp / "xvfb.txt");
        ::setenv("DISPLAY", display.name().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        // No message bus for SDL's desktop services: what it would keep of one is
        // no concern of this test (nor of the leak checker).
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        // The off-screen context first: it keeps Mesa's driver loaded while SDL
        // opens and closes its own, so the leak checker can tell the driver's
        // allocations from ours.
        ASSERT_TRUE(engine::render::gpu::OffscreenContext(error)) << error;
        engine::EngineConfig cfg;
        cfg.logToStderr = false;
        eng = std::make_unique<engine::Engine>(cfg);
        std::vector<std::string> faults;
        auto scene = engine::SceneLoader::Build(engine::json::parse(kScene), "picture.json", faults);
        ASSERT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
        eng->EnterScene(std::move(scene));
        eng->Frame(1.0 / 60);
    }

    static constexpr int kWidth = 960, kHeight = 600;  // not the reference shape
    TempDir tmp;
    desktoptest::VirtualDisplay display;
    std::unique_ptr<engine::Engine> eng;
};

// The window's picture as `options` open it, and the off-screen one, compared.
void ExpectTheSamePicture(engine::Engine& eng, const engine::render::WindowOptions& options, const char* profile) {
    engine::render::Window window;
    std::string error;
    ASSERT_TRUE(window.Open(options, error)) << error;
    EXPECT_EQ(window.profileName(), profile);
    int w = 0, h = 0;
    window.OutputSize(w, h);
    ASSERT_EQ(w, options.width);
    ASSERT_EQ(h, options.height);
    std::vector<uint8_t> shown;
    {
        engine::render::FrameRenderer renderer(window.context(), engine::render::GameAssetsDir());
        ASSERT_TRUE(renderer.ok()) << renderer.error();
        renderer.Draw(eng, w, h);
        renderer.CopyToScreen(w, h);
        window.Present();
        renderer.ReadRgba(shown);
    }
    window.Close();

    engine::render::OffscreenFrame frame(w, h);
    ASSERT_TRUE(frame.ok()) << frame.error();
    ASSERT_TRUE(frame.Draw(eng));
    const uint8_t* offscreen = frame.rgba();
    ASSERT_EQ(shown.size(), static_cast<size_t>(w) * h * 4);
    int differing = 0, coloured = 0;
    for (size_t i = 0; i < shown.size(); i += 4) {
        int d = 0;
        for (size_t c = 0; c < 3; ++c) d = std::max(d, std::abs(int(shown[i + c]) - int(offscreen[i + c])));
        if (d > 6) ++differing;
        if (shown[i] != shown[i + 1] || shown[i + 1] != shown[i + 2]) ++coloured;
    }
    EXPECT_GT(coloured, w * h / 2) << "the window drew the scene";
    // Only edge pixels may round the other way.
    EXPECT_LT(differing, w * h / 500);
}

TEST_F(WindowPictureTest, TheWindowAndTheOffScreenFrameMatch) {
    ExpectTheSamePicture(*eng, {kWidth, kHeight, "Cradle picture", false, true}, "OpenGL ES 3.0");
}

TEST_F(WindowPictureTest, DesktopGlRunsTheSameShadersToTheSamePicture) {
    engine::render::WindowOptions options{kWidth, kHeight, "Cradle picture", false, true};
    options.desktopGl = true;
    ExpectTheSamePicture(*eng, options, "OpenGL 3.3 core");
}

}  // namespace
