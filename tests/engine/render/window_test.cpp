// The desktop window's event pump over SDL's offscreen video driver (a real
// window and GL context with no display): keys reach the engine under the
// driver's names, held and pressed; focus is the app's focus and lets go of held
// keys and fingers; clicks go to the button under them on a canvas of the
// window's shape; each finger holds its own control.
#include "engine/render/window.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/data/scene_loader.h"
#include "engine/render/gpu/context.h"
#include "engine/render/pointer.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using engine::render::KeyName;
using engine::render::Window;
using engine::render::WindowRequests;

TEST(WindowKeyNames, EveryGameKeyHasTheDriversName) {
    const struct {
        SDL_Keycode key;
        const char* name;
    } cases[] = {
        {SDLK_a, "A"},         {SDLK_g, "G"},       {SDLK_w, "W"},         {SDLK_z, "Z"},
        {SDLK_0, "0"},         {SDLK_9, "9"},       {SDLK_UP, "Up"},       {SDLK_DOWN, "Down"},
        {SDLK_LEFT, "Left"},   {SDLK_RIGHT, "Right"}, {SDLK_SPACE, "Space"}, {SDLK_ESCAPE, "Escape"},
        {SDLK_RETURN, "Return"}, {SDLK_KP_ENTER, "Return"},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyName(c.key), c.name) << SDL_GetKeyName(c.key);
}

TEST(WindowKeyNames, KeysTheGameDoesNotKnowHaveNoName) {
    for (SDL_Keycode key : {SDLK_F12, SDLK_F1, SDLK_LSHIFT, SDLK_TAB, SDLK_BACKSPACE, SDLK_UNKNOWN})
        EXPECT_TRUE(KeyName(key).empty()) << SDL_GetKeyName(key);
    // Every letter and digit is there, each under its own name.
    for (char c = 'a'; c <= 'z'; ++c) EXPECT_EQ(KeyName(SDL_Keycode(c)), std::string(1, char(c - 'a' + 'A')));
    for (char c = '0'; c <= '9'; ++c) EXPECT_EQ(KeyName(SDL_Keycode(c)), std::string(1, c));
}

// A canvas with one button in its middle (200 x 100) that shows "Canvas/Flag" when clicked.
constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "rect": {"size": [1280, 720]}, "children": [
    {"name": "Button", "rect": {"size": [200, 100]}, "components": [
      {"type": "Image", "color": [1, 1, 1, 1]},
      {"type": "Button", "onClick": [{"target": "Canvas/Flag", "call": "GameObject.SetActive", "arg": true}]}]},
    {"name": "Flag", "active": false, "rect": {"position": [0, 300], "size": [10, 10]}}
  ]}]})";

class WindowPumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // The process's off-screen context keeps Mesa's driver loaded: SDL's window
        // would unload it at its close, and the leak checker could then no longer
        // tell the driver's own allocations from ours.
        std::string error;
        ASSERT_TRUE(engine::render::gpu::OffscreenContext(error)) << error;
        engine::EngineConfig cfg;
        cfg.logToStderr = false;
        eng = std::make_unique<engine::Engine>(cfg);
        std::vector<std::string> faults;
        auto scene = engine::SceneLoader::Build(engine::json::parse(kScene), "window.json", faults);
        ASSERT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
        eng->EnterScene(std::move(scene));
        eng->Frame(1.0 / 60);
    }

    void OpenWindow(int width, int height) {
        std::string error;
        ASSERT_TRUE(window.Open({width, height, "Cradle test", true}, error)) << error;
        Pump();  // whatever the window's opening queued
    }

    WindowRequests Pump() { return window.Pump(*eng, pointer); }

    static void PushKey(Uint32 type, SDL_Keycode key, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
    static void PushWindowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        SDL_PushEvent(&e);
    }
    static void PushButton(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    static void PushFinger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    bool FlagShown() { return eng->FindObject("Canvas/Flag")->activeSelf(); }

    std::unique_ptr<engine::Engine> eng;
    engine::render::Pointer pointer;
    Window window;  // after the engine: closed before it
};

TEST_F(WindowPumpTest, AKeyIsHeldUntilReleasedAndGoesDownOnceDespiteRepeats) {
    OpenWindow(1280, 720);
    PushKey(SDL_KEYDOWN, SDLK_w);
    Pump();
    EXPECT_TRUE(eng->GetKey("W"));
    eng->Frame(1.0 / 60);
    EXPECT_TRUE(eng->GetKeyDown("W"));

    PushKey(SDL_KEYDOWN, SDLK_w, true);  // the desktop's key repeat
    Pump();
    eng->Frame(1.0 / 60);
    EXPECT_FALSE(eng->GetKeyDown("W")) << "a repeat is not a new press";
    EXPECT_TRUE(eng->GetKey("W"));

    PushKey(SDL_KEYUP, SDLK_w);
    Pump();
    EXPECT_FALSE(eng->GetKey("W"));
}

TEST_F(WindowPumpTest, F12AsksForAScreenshotAndEscapeIsBothAKeyAndARequest) {
    OpenWindow(1280, 720);
    PushKey(SDL_KEYDOWN, SDLK_F12);
    WindowRequests r = Pump();
    EXPECT_TRUE(r.screenshot);
    EXPECT_FALSE(r.escape);

    PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    r = Pump();
    EXPECT_FALSE(r.screenshot);
    EXPECT_TRUE(r.escape);
    eng->Frame(1.0 / 60);
    EXPECT_TRUE(eng->GetKeyDown("Escape"));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(Pump().quit);
}

TEST_F(WindowPumpTest, LosingFocusPausesTheAppAndLetsGoOfHeldKeys) {
    OpenWindow(1280, 720);
    PushKey(SDL_KEYDOWN, SDLK_LEFT);
    PushKey(SDL_KEYDOWN, SDLK_SPACE);
    Pump();
    ASSERT_TRUE(eng->GetKey("Left"));
    ASSERT_TRUE(eng->GetKey("Space"));

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Pump();
    EXPECT_FALSE(eng->focused());
    EXPECT_FALSE(eng->GetKey("Left"));
    EXPECT_FALSE(eng->GetKey("Space"));

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    Pump();
    EXPECT_TRUE(eng->focused());
    EXPECT_FALSE(eng->GetKey("Left")) << "keys stay up until pressed again";
}

TEST_F(WindowPumpTest, AClickOnTheButtonRunsItsActions) {
    OpenWindow(1280, 720);
    PushButton(SDL_MOUSEBUTTONDOWN, 100, 100);  // beside the button
    PushButton(SDL_MOUSEBUTTONUP, 100, 100);
    Pump();
    EXPECT_FALSE(FlagShown());

    PushButton(SDL_MOUSEBUTTONDOWN, 640, 360);
    PushButton(SDL_MOUSEBUTTONUP, 640, 360);
    Pump();
    EXPECT_TRUE(FlagShown());
}

TEST_F(WindowPumpTest, WindowPointsMapOntoACanvasOfTheWindowsShape) {
    // A window half as wide as the reference and as high: the canvas keeps the
    // reference's width and grows taller (1280 x 1440, drawn at half scale).
    OpenWindow(640, 720);
    const engine::Vec2 centre = window.CanvasFromWindow(320, 360);
    EXPECT_NEAR(centre.x, 640, 2);
    EXPECT_NEAR(centre.y, 720, 2);
    const engine::Vec2 corner = window.CanvasFromWindow(0, 0);
    EXPECT_NEAR(corner.x, 0, 2);
    EXPECT_NEAR(corner.y, 0, 2);
    // The button's middle is at window (320, 360): a click there reaches it.
    PushButton(SDL_MOUSEBUTTONDOWN, 320, 360);
    PushButton(SDL_MOUSEBUTTONUP, 320, 360);
    Pump();
    EXPECT_TRUE(FlagShown());
}

// Two held controls side by side (pedals), each with a probe counting what reaches it.
constexpr const char* kPedals = R"({"objects": [
  {"name": "Canvas", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, "children": [
    {"name": "Left", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "size": [200, 200]},
     "components": [{"type": "Image"}, {"type": "RenderTestProbe"}]},
    {"name": "Right", "rect": {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "size": [200, 200]},
     "components": [{"type": "Image"}, {"type": "RenderTestProbe"}]}
  ]}]})";

TEST_F(WindowPumpTest, SeveralFingersHoldSeveralControlsAtOnce) {
    std::vector<std::string> faults;
    auto scene = engine::SceneLoader::Build(engine::json::parse(kPedals), "pedals.json", faults);
    ASSERT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    eng->EnterScene(std::move(scene));
    eng->Frame(1.0 / 60);
    OpenWindow(2400, 1080);  // a phone's shape: the right pedal sits at the right edge
    auto& left = *eng->FindObject("Canvas/Left")->GetComponent<render_test::RenderTestProbe>();
    auto& right = *eng->FindObject("Canvas/Right")->GetComponent<render_test::RenderTestProbe>();
    // Finger 1 on the left pedal, then finger 2 on the right while 1 still holds.
    PushFinger(SDL_FINGERDOWN, 1, 0.05f, 0.9f);
    Pump();
    PushFinger(SDL_FINGERDOWN, 2, 0.95f, 0.9f);
    PushFinger(SDL_FINGERMOTION, 1, 0.06f, 0.9f);
    Pump();
    EXPECT_EQ(left.downs, 1);
    EXPECT_EQ(right.downs, 1);
    EXPECT_EQ(left.ups + right.ups, 0);
    EXPECT_EQ(window.fingers().size(), 2u);
    // Lifting one lets go of its control only.
    PushFinger(SDL_FINGERUP, 2, 0.95f, 0.9f);
    Pump();
    EXPECT_EQ(right.ups, 1);
    EXPECT_EQ(left.ups, 0);
    // Losing focus lets go of the finger still down.
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    Pump();
    EXPECT_EQ(left.ups, 1);
    EXPECT_TRUE(window.fingers().empty());
}

}  // namespace
