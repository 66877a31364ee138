// How the canvas fills outputs of any shape, how output pixels map
// back to canvas points, and where UI rectangles lie in the canvas.
#include "engine/render/viewport.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/ui_layout.h"

namespace {

using engine::Vec2;
using engine::render::CanvasRect;
using engine::render::FitCanvas;
using engine::render::Viewport;

// Expected values are listed as output width, output height, scale, then canvas size.
struct FitCase {
    int w, h;
    Viewport expected;
};

// The expected scale is the smaller of w / 1280 and h / 720, and the canvas is the output divided
// by it, so neither side falls below the reference. For 2400 x 1080 that is min(1.875, 1.5) = 1.5,
// giving 1600 x 720. Sizes below one count as one: 0 x -5 becomes 1 x 1 at scale 1/1280, hence a
// square canvas of 1280.
TEST(ViewportTest, TheCanvasTakesTheOutputsShapeAroundTheReference) {
    const std::vector<FitCase> cases = {
        {1280, 720, {1280, 720, 1.0f, {1280, 720}}},
        {640, 360, {640, 360, 0.5f, {1280, 720}}},
        {2400, 1080, {2400, 1080, 1.5f, {1600, 720}}},  // a 20:9 phone: wider, as high
        {1600, 720, {1600, 720, 1.0f, {1600, 720}}},
        {1280, 960, {1280, 960, 1.0f, {1280, 960}}},  // a 4:3 tablet: taller, as wide
        {0, -5, {1, 1, 1.0f / 1280, {1280, 1280}}},  // nonsense sizes still give a usable viewport
    };
    for (const auto& c : cases) {
        const Viewport v = FitCanvas(c.w, c.h);
        SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h);
        EXPECT_EQ(v.width, c.expected.width);
        EXPECT_EQ(v.height, c.expected.height);
        EXPECT_FLOAT_EQ(v.scale, c.expected.scale);
        EXPECT_FLOAT_EQ(v.canvas.width, c.expected.canvas.width);
        EXPECT_FLOAT_EQ(v.canvas.height, c.expected.canvas.height);
    }
}

// A pixel stands for its centre, so half a pixel is added before dividing by the scale: at scale
// 0.5, pixel 320 gives 320.5 / 0.5 = 641.
TEST(ViewportTest, OutputPixelsMapBackToCanvasPoints) {
    const Viewport wide = FitCanvas(2400, 1080);
    const Vec2 first = engine::render::CanvasFromOutput(wide, 0, 0);
    EXPECT_FLOAT_EQ(first.x, 0.5f / 1.5f);
    EXPECT_FLOAT_EQ(first.y, 0.5f / 1.5f);
    EXPECT_NEAR(engine::render::CanvasFromOutput(wide, 2399, 1079).x, 2399.5f / 1.5f, 0.01);
    const Viewport half = FitCanvas(640, 360);
    const Vec2 p = engine::render::CanvasFromOutput(half, 320, 180);
    EXPECT_NEAR(p.x, 641, 0.01);
    EXPECT_NEAR(p.y, 361, 0.01);
    // The way back adds no half pixel: 640 * 0.5 is exactly 320. Pixel 320 mapped to the canvas
    // and back therefore gives 320.5, not 320.
    const Vec2 back = engine::render::OutputFromCanvas(half, {640, 360});
    EXPECT_FLOAT_EQ(back.x, 320);
    EXPECT_FLOAT_EQ(back.y, 180);
}

// The rect's values run anchor min, anchor max, pivot, position, size, with y pointing up; the
// expected rect is its top-left corner and size, with y pointing down.
struct RectCase {
    const char* name;
    engine::UIRect rect;
    CanvasRect expected;  // inside a parent covering the canvas
};

// The anchor picks a point in the parent, the position moves it, and the pivot says which point of
// the rect lands there. For the top-right case the centre is at x = 1280 - 120 = 1160 and y = 0 +
// 40 = 40, so the corner is (1160 - 100, 40 - 30) = (1060, 10). With a negative size the rect
// extends to the other side of its pivot, and the result still has a positive width and height.
TEST(UiLayoutTest, PlacesRectsByAnchorPivotPositionAndSize) {
    const CanvasRect canvas{0, 0, 1280, 720};
    const std::vector<RectCase> cases = {
        {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 100}}, {490, 310, 300, 100}},
        {"moved up is smaller y", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 150}, {300, 100}},
         {490, 160, 300, 100}},
        {"top-right anchor", {{1, 1}, {1, 1}, {0.5f, 0.5f}, {-120, -40}, {200, 60}}, {1060, 10, 200, 60}},
        {"bottom-left anchor", {{0, 0}, {0, 0}, {0.5f, 0.5f}, {160, 160}, {220, 220}}, {50, 450, 220, 220}},
        {"left pivot", {{0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {90, 60}, {110, 100}}, {90, 250, 110, 100}},
        {"negative size flips", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-100, -50}}, {540, 360, 100, 50}},
    };
    for (const auto& c : cases) {
        const CanvasRect r = engine::render::PlaceRect(canvas, c.rect);
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(r.x, c.expected.x);
        EXPECT_FLOAT_EQ(r.y, c.expected.y);
        EXPECT_FLOAT_EQ(r.width, c.expected.width);
        EXPECT_FLOAT_EQ(r.height, c.expected.height);
    }
}

TEST(UiLayoutTest, ChildrenPlaceInTheirParentAndWorldObjectsHaveNoRect) {
    engine::Engine eng;
    auto* canvas = engine::GameObject::Create("Canvas").Get();
    canvas->rect = engine::UIRect{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1280, 720}};
    auto* panel = engine::GameObject::Create("Panel", canvas).Get();
    // Hung by its top-left corner from the canvas's top-left corner; the -10 moves it down, so it
    // covers x 10 to 410 and y 10 to 210.
    panel->rect = engine::UIRect{{0, 1}, {0, 1}, {0, 1}, {10, -10}, {400, 200}};
    auto* plain = engine::GameObject::Create("Plain", panel).Get();  // no rect: covers its parent
    auto* button = engine::GameObject::Create("Button", plain).Get();
    // Placed through an object without a rect, this shows the panel's area passing down a level:
    // 410 - 50 = 360 and 210 - 20 = 190.
    button->rect = engine::UIRect{{1, 0}, {1, 0}, {1, 0}, {0, 0}, {50, 20}};
    auto* world = engine::GameObject::Create("Tree").Get();

    const auto p = engine::render::CanvasRectOf(*plain);
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->x, 10);
    EXPECT_FLOAT_EQ(p->y, 10);
    EXPECT_FLOAT_EQ(p->width, 400);
    const auto b = engine::render::CanvasRectOf(*button);
    ASSERT_TRUE(b);
    EXPECT_FLOAT_EQ(b->x, 360);   // right edge of the panel, less its width
    EXPECT_FLOAT_EQ(b->y, 190);   // bottom edge of the panel, less its height
    EXPECT_FALSE(engine::render::CanvasRectOf(*world));
    EXPECT_FALSE(engine::render::IsUiObject(*world));
    // Having no rect of its own does not make it a world object; unlike the tree, it has ancestors
    // with rects.
    EXPECT_TRUE(engine::render::IsUiObject(*plain));
}

}  // namespace
