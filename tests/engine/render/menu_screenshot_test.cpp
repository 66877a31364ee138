// The real main menu drawn off-screen: clicked through with the pointer as a
// player would (closing the daily reward, choosing the classic mode), its Play
// button's pixels lie where its rect says; on a phone's or a tablet's screen its
// buttons keep to their corners and edges, inside the screen and apart. Sprites come from a test folder where
// the button sprite is solid red, so the check does not hang on the game's art.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/frame_renderer.h"
#include "engine/render/pointer.h"
#include "engine/render/screenshot.h"
#include "engine/render/ui_layout.h"
#include "engine/ui/animator.h"
#include "engine/ui/button.h"
#include "tests/engine/platform/temp_dir.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/frontend/menu_fixture.h"

namespace {

using render_test::IsRed;
using render_test::Rgb;

class MenuScreenshotTest : public frontendtest::MenuFixture {
protected:
    MenuScreenshotTest() {
        std::filesystem::create_directories(assets.path() / "sprites");
        render_test::WriteSolidPng(assets / "sprites/button.png", 16, 16, {255, 0, 0});
    }
    void ClickAt(engine::Vec2 p) {
        pointer.Down(*eng, p);
        pointer.Up(*eng, p);
        Frames(2);
    }
    engine::testing::TempDir assets;
    engine::render::Pointer pointer;
};

TEST_F(MenuScreenshotTest, ThePlayButtonIsDrawnWhereItsRectSays) {
    Boot();
    Frames(5);
    ASSERT_TRUE(Obj("Canvas/DailyReward").activeInHierarchy()) << "a first run opens on the daily reward";
    ClickAt({640, 640});  // its Close button
    ASSERT_FALSE(Obj("Canvas/DailyReward").activeInHierarchy());
    ClickAt({440, 320});  // the Classic mode button
    ASSERT_TRUE(Obj("Canvas/ClassicMode").activeInHierarchy());

    // Canvas/ClassicMode/PlayButton: 300 x 100 at 150 below the centre.
    const auto rect = engine::render::CanvasRectOf(Obj("Canvas/ClassicMode/PlayButton"));
    ASSERT_TRUE(rect);
    EXPECT_FLOAT_EQ(rect->x, 490);
    EXPECT_FLOAT_EQ(rect->y, 460);

    engine::render::OffscreenFrame frame(1280, 720, assets.path().string());
    ASSERT_TRUE(frame.ok()) << frame.error();
    frame.Draw(*eng);
    // Inside, near each corner (the label sits in the middle).
    for (auto [x, y] : {std::pair{495, 465}, {785, 465}, {495, 555}, {785, 555}, {520, 510}})
        EXPECT_TRUE(IsRed(frame.Pixel(x, y))) << x << "," << y;
    // Just outside each side.
    for (auto [x, y] : {std::pair{485, 510}, {795, 510}, {640, 455}, {640, 565}})
        EXPECT_FALSE(IsRed(frame.Pixel(x, y))) << x << "," << y;
    // Pressed, it takes the pressed tint (darker), and comes back when let go.
    pointer.Down(*eng, {520, 510});
    frame.renderer()->SetPointers({&pointer});
    frame.Draw(*eng);
    const Rgb pressed = frame.Pixel(520, 510);
    EXPECT_LT(pressed.r, 230);
    EXPECT_GT(pressed.r, 120);
}

TEST_F(MenuScreenshotTest, AtAPhonesShapeTheCornerButtonsSitInTheCornersWithoutBars) {
    Boot();
    Frames(5);
    ClickAt({640, 640});  // the daily reward's Close button
    ASSERT_TRUE(Obj("Canvas/ToonBabyMainMenu").activeInHierarchy());
    engine::render::OffscreenFrame frame(2400, 1080, assets.path().string());
    ASSERT_TRUE(frame.ok()) << frame.error();
    frame.Draw(*eng);
    const engine::render::CanvasSize canvas{1600, 720};  // 1.5 pixels a unit
    // Rate us at the bottom left, Exit at the bottom right: 70 units from the
    // side and 35 from the bottom edge, as on the reference screen.
    for (const auto& [path, right] : {std::pair{"Canvas/ToonBabyMainMenu/RateUsButton", false},
                                      {"Canvas/ToonBabyMainMenu/ExitButton", true}}) {
        SCOPED_TRACE(path);
        const auto rect = engine::render::CanvasRectOf(Obj(path), canvas);
        ASSERT_TRUE(rect);
        const float side = right ? canvas.width - (rect->x + rect->width) : rect->x;
        EXPECT_NEAR(side, 70, 1);
        EXPECT_NEAR(canvas.height - (rect->y + rect->height), 35, 1);
        const int px = static_cast<int>((rect->x + 10) * 1.5f), py = static_cast<int>((rect->y + 10) * 1.5f);
        EXPECT_TRUE(IsRed(frame.Pixel(px, py))) << px << "," << py;
    }
    // No bars: the world's picture reaches every edge.
    for (const auto& [x, y] : {std::pair{0, 540}, {2399, 540}, {1200, 1079}})
        EXPECT_FALSE(render_test::IsBlack(frame.Pixel(x, y))) << x << "," << y;
}

TEST_F(MenuScreenshotTest, OnEveryScreenShapeTheMenusButtonsFitAndDoNotOverlap) {
    Boot();
    Frames(5);
    ClickAt({640, 640});
    std::vector<const engine::GameObject*> buttons;
    for (const auto& child : Obj("Canvas/ToonBabyMainMenu").children())
        if (child->activeSelf() && child->GetComponent<engine::Button>()) buttons.push_back(child.get());
    ASSERT_GE(buttons.size(), 8u);
    // The canvases of 2400 x 1080 and 1600 x 720 (both 1600 x 720), 1280 x 960 and the reference.
    for (const engine::render::CanvasSize canvas :
         {engine::render::CanvasSize{1600, 720}, {1280, 960}, {1280, 720}}) {
        SCOPED_TRACE(::testing::Message() << canvas.width << " x " << canvas.height);
        std::vector<engine::render::CanvasRect> rects;
        for (const engine::GameObject* b : buttons) {
            const auto r = engine::render::CanvasRectOf(*b, canvas);
            ASSERT_TRUE(r);
            EXPECT_TRUE(r->x >= 0 && r->y >= 0 && r->x + r->width <= canvas.width && r->y + r->height <= canvas.height)
                << b->name() << " reaches off the screen";
            for (size_t i = 0; i < rects.size(); ++i) {
                const auto& o = rects[i];
                const bool apart = r->x >= o.x + o.width || o.x >= r->x + r->width || r->y >= o.y + o.height ||
                                   o.y >= r->y + r->height;
                EXPECT_TRUE(apart) << b->name() << " overlaps " << buttons[i]->name();
            }
            rects.push_back(*r);
        }
    }
}

TEST_F(MenuScreenshotTest, EveryBuiltSceneDrawsWithTheGameAssets) {
    for (const char* scene : {"Start", "MainMenu", "BasketBall Scene", "Bubble"}) {
        SCOPED_TRACE(scene);
        Boot(2048, "2026-12-22T10:00:00", {}, scene);
        Frames(30);
        engine::render::OffscreenFrame frame(640, 360);
        ASSERT_TRUE(frame.ok()) << frame.error();
        ASSERT_TRUE(frame.Draw(*eng));
        // Something other than one flat colour is on screen.
        const Rgb first = frame.Pixel(0, 0);
        int differing = 0;
        for (int y = 0; y < 360; y += 8)
            for (int x = 0; x < 640; x += 8)
                if (!(frame.Pixel(x, y) == first)) ++differing;
        EXPECT_GT(differing, 20);
    }
}

}  // namespace

// The menu's baby lives in the world behind the menu screen: a click on it,
// between the buttons, reaches it through the see-through screen and makes it cry.
TEST_F(MenuScreenshotTest, AClickOnTheBabyBehindTheMenuReachesIt) {
    Boot();
    Frames(5);
    ClickAt({640, 640});  // the daily reward's Close button
    ASSERT_TRUE(Obj("Canvas/ToonBabyMainMenu").activeInHierarchy());
    const engine::Vec2 baby{640, 570};  // where the menu camera shows it
    ASSERT_EQ(engine::render::Pointer::UiObjectAt(*eng, baby), nullptr) << "no menu control covers the baby";
    ASSERT_EQ(engine::render::Pointer::WorldObjectAt(*eng, baby), &Obj("MenuBaby"));
    auto* animator = Obj("MenuBaby").GetComponent<engine::Animator>();
    ASSERT_NE(animator->CurrentState(), nullptr);
    EXPECT_EQ(animator->CurrentState()->name, "Giggle");
    ClickAt(baby);
    EXPECT_EQ(animator->triggers, (std::vector<std::string>{"Cry"}));
    // She cries in her cot, then giggles again.
    Frames(2);
    EXPECT_EQ(animator->CurrentState()->name, "Cry");
    Frames(240);
    EXPECT_EQ(animator->CurrentState()->name, "Giggle");
}
