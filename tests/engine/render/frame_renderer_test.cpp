// Off-screen frames checked by where colours land, not by golden pictures: images
// at their rects, hidden objects drawing nothing, fills drawing their share, any
// output shape filled without bars, text kept inside its rect, world shapes in front of
// the camera and not behind it, button tints following the pointer, textures
// re-uploaded when their pixels change.
#include "engine/render/frame_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/assets.h"
#include "engine/render/pointer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/mesh_shape.h"
#include "engine/ui/quality_settings.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "tests/engine/platform/temp_dir.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using render_test::IsBlack;
using render_test::IsBlue;
using render_test::IsGreen;
using render_test::IsRed;
using render_test::NotBlack;
using render_test::Rgb;

// A UI object at canvas rect (x, y, w, h) (top-left, y down) under a root canvas.
std::string At(int x, int y, int w, int h) {
    // The rect hangs from the canvas's top left corner (anchors and pivot [0, 1]), where y grows
    // upwards, so y is negated: At(100, 300, 400, 60) gives position [100, -300] and size [400,
    // 60]. The text is a bare "rect" member; callers write the commas around it.
    return R"("rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "position": [)" + std::to_string(x) +
           ", " + std::to_string(-y) + "], \"size\": [" + std::to_string(w) + ", " + std::to_string(h) + "]}";
}

// `children` is the inside of a JSON array: objects parted by commas, without the brackets. At an
// output of 1280 x 720 one canvas unit is one pixel, which lets the tests use the same numbers for
// rects and for pixels.
std::string Canvas(const std::string& children) {
    return R"([{"name": "Canvas", "rect": {"size": [1280, 720]}, "children": [)" + children + "]}]";
}

// The tests enter a scene from JSON, draw a frame and then read its pixels. A change to an object
// shows in the pixels and in the stats after the next Draw.
class FrameRendererTest : public render_test::RenderFixture {};

// A sprite that cannot be found must still draw as a solid box in the image's colour, as an image
// without a sprite does.
TEST_F(FrameRendererTest, ImagesDrawAtTheirRectsInSpriteOrSolidColour) {
    Enter(Canvas(R"({"name": "Solid", )" + At(100, 100, 200, 100) +
                 R"(, "components": [{"type": "Image", "color": [0, 1, 0, 1]}]},
                    {"name": "Sprite", )" + At(600, 300, 100, 100) +
                 R"(, "components": [{"type": "Image", "sprite": "red"}]},
                    {"name": "NoFile", )" + At(900, 500, 50, 50) +
                 R"(, "components": [{"type": "Image", "sprite": "no_such_sprite", "color": [0, 0, 1, 1]}]})"));
    Draw();
    // Ranges leave out their right and bottom ends, so 100 to 300 by 100 to 200 holds 20000
    // pixels. The count is exact because edges on whole pixels leave no blended ones.
    EXPECT_EQ(Count(100, 100, 300, 200, IsGreen), 200 * 100);
    EXPECT_EQ(Count(600, 300, 700, 400, IsRed), 100 * 100);
    EXPECT_EQ(Count(900, 500, 950, 550, IsBlue), 50 * 50);
    // The whole frame holds just the three areas, 20000 + 10000 + 2500 = 32500 pixels, which shows
    // that nothing spilled outside the rects.
    EXPECT_EQ(Count(0, 0, 1280, 720, NotBlack), 200 * 100 + 100 * 100 + 50 * 50);
}

TEST_F(FrameRendererTest, HiddenObjectsAndDisabledComponentsDrawNothing) {
    // Four images stay hidden for different reasons: Panel is inactive, Inner is active under an
    // inactive parent, Off has its component disabled and Clear has an alpha of 0.
    Enter(Canvas(R"({"name": "Panel", "active": false, "rect": {"size": [1280, 720]},
                     "components": [{"type": "Image", "color": [1, 0, 0, 1]}],
                     "children": [{"name": "Inner", )" + At(10, 10, 100, 100) +
                 R"(, "components": [{"type": "Image", "color": [0, 1, 0, 1]}]}]},
                    {"name": "Off", )" + At(500, 500, 100, 100) +
                 R"(, "components": [{"type": "Image", "color": [0, 0, 1, 1], "enabled": false}]},
                    {"name": "Clear", )" + At(700, 500, 100, 100) +
                 R"(, "components": [{"type": "Image", "color": [0, 0, 1, 0]}]})"));
    Draw();
    EXPECT_EQ(Count(0, 0, 1280, 720, NotBlack), 0);

    // Activating the parent is enough to bring Inner back, since its own flag was never cleared.
    // The pixel at (50, 50) lies inside both, Inner covering 10 to 110.
    Obj("Canvas/Panel").SetActive(true);
    Draw();
    EXPECT_TRUE(IsRed(Pixel(640, 360)));
    EXPECT_TRUE(IsGreen(Pixel(50, 50)));  // children draw over their parent
}

struct FillCase {
    const char* name;
    const char* method;
    // The meaning depends on the method. In the cases below Horizontal counts 0 as left and 1 as
    // right, Vertical 0 as bottom and 1 as top, and Radial360 0 as bottom, 2 as top and 3 as left.
    int origin;
    float amount;
    // The part of the 200 x 200 image at (400, 200) that must be filled, in canvas pixels.
    int x0, y0, x1, y1;
};

TEST_F(FrameRendererTest, FilledImagesDrawTheirShareFromTheirOrigin) {
    // Radial fills run clockwise from their origin. A quarter from the bottom sweeps towards the
    // left and fills the lower left square, x 400 to 500 and y 300 to 400; a half from the left
    // passes over the top and fills the upper half.
    const std::vector<FillCase> cases = {
        {"horizontal half from the left", "Horizontal", 0, 0.5f, 400, 200, 500, 400},
        {"horizontal half from the right", "Horizontal", 1, 0.5f, 500, 200, 600, 400},
        {"vertical quarter from the bottom", "Vertical", 0, 0.25f, 400, 350, 600, 400},
        {"vertical half from the top", "Vertical", 1, 0.5f, 400, 200, 600, 300},
        {"radial quarter from the bottom (clockwise, towards the left)", "Radial360", 0, 0.25f, 400, 300, 500, 400},
        {"radial quarter from the top (towards the right)", "Radial360", 2, 0.25f, 500, 200, 600, 300},
        {"radial half from the left", "Radial360", 3, 0.5f, 400, 200, 600, 300},
        {"radial full", "Radial360", 0, 1.0f, 400, 200, 600, 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Enter(Canvas(R"({"name": "Bar", )" + At(400, 200, 200, 200) +
                     R"(, "components": [{"type": "Image", "sprite": "red", "imageType": "Filled", "fillMethod": ")" +
                     c.method + R"(", "fillOrigin": )" + std::to_string(c.origin) +
                     R"(, "fillAmount": )" + std::to_string(c.amount) + "}]}"));
        Draw();
        // For the half from the left the area is 100 * 200 = 20000, so at least 19400 red pixels
        // must lie in the expected part and at most 400 coloured ones may remain elsewhere.
        const int area = (c.x1 - c.x0) * (c.y1 - c.y0);
        const int inside = Count(c.x0, c.y0, c.x1, c.y1, IsRed);
        const int total = Count(0, 0, 1280, 720, NotBlack);
        // Edge pixels of a triangle fan may fall either way.
        EXPECT_GE(inside, area * 97 / 100);
        // The difference holds coloured pixels outside the expected part and also those inside it
        // that are not red, so a wrong colour fails here as well.
        EXPECT_LE(total - inside, area * 2 / 100);
    }
}

// A bar 300 x 100 at the canvas centre, turned a quarter counter-clockwise, with
// a red box laid out at its right end: the bar now stands upright and the box sits
// above the centre, as a wheel's labels go round with the wheel.
const char* const kTurnedBar = R"([{"name": "Canvas", "rect": {"size": [1280, 720]}, "children": [
    {"name": "Bar", "rect": {"size": [300, 100]}, "transform": {"rotation": [0, 0, 90]},
     "components": [{"type": "Image", "sprite": "blue"}],
     "children": [{"name": "Box", "rect": {"position": [100, 0], "size": [40, 40]},
                   "components": [{"type": "Image", "color": [1, 0, 0, 1]},
                                  {"type": "RenderTestProbe"},
                                  {"type": "Button", "onClick": [{"target": "Canvas/Bar/Box", "call": "RenderTestProbe.Click"}]}]}]}]}])";

// The bar spans x 490 to 790 and y 310 to 410 unturned, and x 590 to 690 and y 210 to 510 upright.
// The two pixels checked first each lie in just one of these shapes.
TEST_F(FrameRendererTest, TurnedUiObjectsTurnTheirPictureAndCarryTheirChildren) {
    Enter(kTurnedBar);
    Draw();
    EXPECT_TRUE(IsBlue(Pixel(640, 230)));   // above the unturned bar, inside the upright one
    EXPECT_TRUE(IsBlack(Pixel(520, 360)));  // inside the unturned bar only
    // The box centre, 100 to the right of the bar's, goes to 100 above it, (640, 260), so the box
    // covers 620 to 660 by 240 to 280. The window stays 5 pixels inside that to keep clear of the
    // edges, and must be red throughout.
    EXPECT_GE(Count(625, 245, 655, 275, IsRed), 30 * 30);  // the box, a quarter round from the right
    EXPECT_EQ(Count(700, 320, 800, 400, IsRed), 0);        // where it sat unturned

    // Turned halfway more (now three quarters round), the box comes to the bottom.
    Obj("Canvas/Bar").transform().localRotation = engine::Quat::Euler({0, 0, 270});
    Draw();
    // At 270 degrees the box centre is (640, 460) and its span in y 440 to 480. The next check
    // covers the place above the centre that it has left.
    EXPECT_GE(Count(625, 445, 655, 475, IsRed), 30 * 30);
    EXPECT_EQ(Count(600, 220, 680, 300, IsRed), 0);
}

// Neither image names a fill method or origin, so this also pins the defaults: horizontal, from
// the left. Half of the 300 wide box at 400 ends at x = 550.
TEST_F(FrameRendererTest, FillOfZeroDrawsNothingAndSolidColoursFillToo) {
    Enter(Canvas(R"({"name": "Empty", )" + At(0, 0, 300, 300) +
                 R"(, "components": [{"type": "Image", "imageType": "Filled", "fillAmount": 0}]},
                    {"name": "Solid", )" + At(400, 0, 300, 100) +
                 R"(, "components": [{"type": "Image", "color": [0, 1, 0, 1], "imageType": "Filled", "fillAmount": 0.5}]})"));
    Draw();
    EXPECT_EQ(Count(0, 0, 300, 300, NotBlack), 0);
    EXPECT_EQ(Count(400, 0, 550, 100, IsGreen), 150 * 100);
    EXPECT_EQ(Count(550, 0, 700, 100, NotBlack), 0);
}

// An output size in pixels. The cases below include shapes wider and narrower than the 16:9
// canvas, and one of the same shape at half size.
struct ShapeCase {
    int width, height;
};

TEST_F(FrameRendererTest, AnyOutputShapeIsFilledWithoutBarsAndCornersStayInTheirCorners) {
    // The camera's background everywhere; a full-screen panel (stretched anchors)
    // under a corner button anchored top right, 100 x 50 canvas units.
    Enter(R"([{"name": "Camera", "components": [{"type": "Camera", "backgroundColor": [0, 0, 1, 1]}]},
              {"name": "Canvas", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, "children": [
                {"name": "Shade", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 0.5], "size": [0, 0]},
                 "components": [{"type": "Image", "color": [0, 1, 0, 1]}]},
                {"name": "Corner", "rect": {"anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "size": [100, 50]},
                 "components": [{"type": "Image", "color": [1, 0, 0, 1]}]}]}])");
    for (const ShapeCase c : {ShapeCase{2400, 1080}, ShapeCase{1600, 720}, ShapeCase{1280, 960}, ShapeCase{640, 360}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Draw(c.width, c.height);
        // The smaller of the two ratios sets the UI scale. For 2400 x 1080 they are 1.875 and 1.5,
        // so the corner measures 150 x 75 pixels; for 1280 x 960 they are 1 and 1.33, and it stays
        // 100 x 50.
        const float s = std::min(c.width / 1280.0f, c.height / 720.0f);
        const int cw = static_cast<int>(100 * s), ch = static_cast<int>(50 * s);
        // The upper half may hold the blue background and the red corner, but no black. The lower
        // half needs no such check, because the next line wants it green across its full width.
        EXPECT_EQ(Count(0, 0, c.width, c.height / 2, IsBlack), 0);  // no bars anywhere
        // The row at half height, where the panel's edge falls, is left out. At 1600 x 720 this
        // counts rows 361 to 719, which are 359 rows of 1600 pixels.
        EXPECT_EQ(Count(0, c.height / 2 + 1, c.width, c.height, IsGreen), c.width * (c.height - c.height / 2 - 1));
        // One column and one row are trimmed from the corner's inner edges. The two pixels after
        // it lie 2 beyond those edges, to the left and below, and must show the background, so the
        // corner can be neither smaller nor larger than its scaled size.
        EXPECT_EQ(Count(c.width - cw + 1, 0, c.width, ch - 1, IsRed), (cw - 1) * (ch - 1));
        EXPECT_TRUE(IsBlue(Pixel(c.width - cw - 2, ch / 2)));
        EXPECT_TRUE(IsBlue(Pixel(c.width - cw / 2, ch + 2)));
    }
}

TEST_F(FrameRendererTest, UiScalesWithTheOutput) {
    Enter(Canvas(R"({"name": "Box", )" + At(100, 100, 200, 100) +
                 R"(, "components": [{"type": "Image", "color": [0, 1, 0, 1]}]})"));
    // Half the canvas size gives a scale of 0.5: the box at (100, 100) of 200 x 100 lands at (50,
    // 50) with 100 x 50 pixels.
    Draw(640, 360);
    EXPECT_EQ(Count(50, 50, 150, 100, IsGreen), 100 * 50);
    EXPECT_EQ(Count(0, 0, 640, 360, NotBlack), 100 * 50);
}

TEST_F(FrameRendererTest, StretchedNineSliceSpritesKeepTheirCorners) {
    // 30 x 30: red 10 x 10 corners, green edges, a blue middle; a border of 10 all round.
    render_test::WritePng(assets / "sprites/framed.png", 30, 30, [](int x, int y) {
        // Columns and rows 0 to 9 and 20 to 29 count as edges. A pixel on both kinds of edge is a
        // corner, and one on neither is the middle.
        const bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
        if (edgeX && edgeY) return Rgb{255, 0, 0};
        return edgeX || edgeY ? Rgb{0, 255, 0} : Rgb{0, 0, 255};
    });
    // Both files are written before the scene that names the sprite is entered. The four border
    // values are equal, so this test does not show in which order the sides are listed.
    engine::testing::WriteFile(assets / "sprites/sprites.json", R"({"framed": {"border": [10, 10, 10, 10]}})");
    Enter(Canvas(R"({"name": "Long", )" + At(100, 100, 400, 60) +
                 R"(, "components": [{"type": "Image", "sprite": "framed", "imageType": "Sliced"}]},
                    {"name": "Plain", )" + At(100, 300, 400, 60) +
                 R"(, "components": [{"type": "Image", "sprite": "red"}]})"));
    Draw();
    // Each corner keeps its 10 x 10 pixels, the edges stretch along, the middle both ways.
    for (const auto& [x, y] : {std::pair{100, 100}, {490, 100}, {100, 150}, {490, 150}}) {
        SCOPED_TRACE(::testing::Message() << "corner at " << x << "," << y);
        EXPECT_EQ(Count(x, y, x + 10, y + 10, IsRed), 100);
    }
    // Four corners of 100 pixels make 400. A corner stretched along the 400 x 60 image would add
    // red beyond the four squares.
    EXPECT_EQ(Count(100, 100, 500, 160, IsRed), 400);
    // The ranges for edges and middle keep a pixel away from the seams between slices: x 111 to
    // 489 gives 378 columns, and y 100 to 109 gives 9 rows.
    EXPECT_EQ(Count(111, 100, 489, 109, IsGreen), 378 * 9);   // the top edge, stretched
    EXPECT_EQ(Count(100, 111, 109, 149, IsGreen), 9 * 38);    // the left edge
    EXPECT_EQ(Count(111, 111, 489, 149, IsBlue), 378 * 38);   // the middle
    // Red is not looked for here, because the Plain image further down is red itself. It is the
    // blue and green of the framed sprite that must not show outside its rect.
    EXPECT_EQ(CountOutside(100, 100, 500, 160, [](Rgb c) { return IsBlue(c) || IsGreen(c); }), 0);
}

struct TextCase {
    const char* name;
    const char* text;
    int fontSize;
    const char* alignment;
};

// The wrapped text and the huge word do not fit the 300 x 100 label, so they must be cut at its
// rect. The lower bound of 50 pixels keeps a label that draws nothing from passing.
TEST_F(FrameRendererTest, TextDrawsInsideItsRectAndNowhereElse) {
    const std::vector<TextCase> cases = {
        {"short centred", "Play", 40, "MiddleCenter"},
        {"upper left", "Hello", 30, "UpperLeft"},
        {"lower right", "Score 120", 30, "LowerRight"},
        {"wrapped past the bottom", "a long instruction that wraps onto many lines and runs out of room", 40,
         "UpperLeft"},
        {"one huge word", "Supercalifragilistic", 90, "MiddleCenter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's text goes into the JSON as it is, so a quote or a backslash in a new case
        // would have to be escaped there.
        Enter(Canvas(R"({"name": "Label", )" + At(300, 200, 300, 100) +
                     R"(, "components": [{"type": "Text", "text": ")" + c.text + R"(", "fontSize": )" +
                     std::to_string(c.fontSize) + R"(, "alignment": ")" + c.alignment + R"("}]})"));
        Draw();
        EXPECT_GT(Count(300, 200, 600, 300, NotBlack), 50);
        EXPECT_EQ(CountOutside(300, 200, 600, 300, NotBlack), 0);
    }
}

TEST_F(FrameRendererTest, TextTakesItsColourAndAlignment) {
    Enter(Canvas(R"({"name": "Left", )" + At(0, 0, 600, 100) +
                 R"(, "components": [{"type": "Text", "text": "Go", "fontSize": 60, "alignment": "MiddleLeft", "color": [1, 0, 0, 1]}]},
                    {"name": "Right", )" + At(0, 200, 600, 100) +
                 R"(, "components": [{"type": "Text", "text": "Go", "fontSize": 60, "alignment": "MiddleRight", "color": [0, 1, 0, 1]}]})"));
    Draw();
    // The word is short against the 600 wide rect, so the alignment shows in which 150 pixels at
    // the end hold it. The other 450 must stay black.
    EXPECT_GT(Count(0, 0, 150, 100, IsRed), 50);
    EXPECT_EQ(Count(150, 0, 600, 100, NotBlack), 0);
    EXPECT_GT(Count(450, 200, 600, 300, IsGreen), 50);
    EXPECT_EQ(Count(0, 200, 450, 300, NotBlack), 0);
}

TEST_F(FrameRendererTest, AStillFrameRendersNoTextAgain) {
    Enter(Canvas(R"({"name": "Label", )" + At(0, 0, 400, 100) +
                 R"(, "components": [{"type": "Text", "text": "Coins 100"}]})"));
    Draw();
    // The stat counts glyphs rendered during the last frame, not texts. The 0 occurs twice but is
    // rendered once, and the space needs no render: C, o, i, n, s, 1, 0.
    EXPECT_EQ(frame->renderer()->stats().textRenders, 7);  // "Coins 100": its seven glyphs
    Draw();
    EXPECT_EQ(frame->renderer()->stats().textRenders, 0);
    Comp<engine::Text>("Canvas/Label").color = {1, 0, 0, 1};  // a tint, not a new text
    Draw();
    EXPECT_EQ(frame->renderer()->stats().textRenders, 0);
    EXPECT_GT(Count(0, 0, 400, 100, IsRed), 20);
    Comp<engine::Text>("Canvas/Label").SetText("Coins 200");
    Draw();
    EXPECT_EQ(frame->renderer()->stats().textRenders, 1);  // only the 2 is new
    // Rendering the glyph for the 2 is not counted as a texture upload; that stat stays at zero in
    // a frame whose textures did not change.
    EXPECT_EQ(frame->renderer()->stats().textureUploads, 0);
}

TEST_F(FrameRendererTest, RawImagesDrawTheirTextureAndFollowItsChanges) {
    Enter(Canvas(R"({"name": "Banner", )" + At(200, 200, 100, 50) + R"(, "components": [{"type": "RawImage"}]})"));
    auto& raw = Comp<engine::RawImage>("Canvas/Banner");
    Draw();
    EXPECT_EQ(Count(0, 0, 1280, 720, NotBlack), 0);  // no texture yet

    // The 4 x 2 texture is stretched over the whole 100 x 50 rect, so the count follows the rect's
    // size and not the texture's.
    raw.SetTexture(engine::MakeBlankTexture(4, 2));
    raw.SetColor({0, 1, 0, 1});  // white pixels tinted green
    Draw();
    EXPECT_EQ(Count(200, 200, 300, 250, IsGreen), 100 * 50);
    EXPECT_EQ(frame->renderer()->stats().textureUploads, 1);
    Draw();
    EXPECT_EQ(frame->renderer()->stats().textureUploads, 0);

    // The tint goes back to white first. It multiplies the texture, so the green one would turn
    // the red pixels written below to black.
    raw.SetColor({1, 1, 1, 1});
    // Each pixel takes four bytes, red, green, blue and alpha. Clearing the second and third turns
    // opaque white into opaque red. The bytes are written straight into the texture and no call
    // announces it: the next Draw has to notice the change itself.
    for (size_t i = 0; i < raw.texture->rgba.size(); i += 4) {
        raw.texture->rgba[i + 1] = 0;
        raw.texture->rgba[i + 2] = 0;
    }
    Draw();
    EXPECT_EQ(frame->renderer()->stats().textureUploads, 1);
    EXPECT_EQ(Count(200, 200, 300, 250, IsRed), 100 * 50);

    raw.SetColor({1, 1, 1, 0});
    Draw();
    EXPECT_EQ(Count(0, 0, 1280, 720, NotBlack), 0);
}

// The image is white, so the pixel read back is the state's tint itself. The point (200, 150) is
// the middle of the button, which spans 100 to 300 by 100 to 200.
TEST_F(FrameRendererTest, ButtonsTintTheirGraphicByState) {
    Enter(Canvas(R"({"name": "Button", )" + At(100, 100, 200, 100) +
                 R"(, "components": [{"type": "Image", "color": [1, 1, 1, 1]},
                      {"type": "Button", "normalColor": [1, 0, 0, 1], "highlightedColor": [0, 1, 0, 1],
                       "pressedColor": [0, 0, 1, 1], "disabledColor": [0.2, 0.2, 0.2, 1]}]})"));
    engine::render::Pointer pointer;
    Draw();
    // The pointer is handed over by address, and one call is enough: the later moves and presses
    // show in the frames that follow. The object must therefore live as long as frames are drawn
    // with it.
    frame->renderer()->SetPointers({&pointer});
    Draw();
    EXPECT_TRUE(IsRed(Pixel(200, 150)));
    pointer.Move(*eng, {200, 150});
    Draw();
    EXPECT_TRUE(IsGreen(Pixel(200, 150)));
    pointer.Down(*eng, {200, 150});
    Draw();
    EXPECT_TRUE(IsBlue(Pixel(200, 150)));
    pointer.Up(*eng, {200, 150});
    // Releasing leaves the pointer on the button, so it is moved away before the normal colour is
    // expected again.
    pointer.Move(*eng, {900, 600});
    Draw();
    EXPECT_TRUE(IsRed(Pixel(200, 150)));
    Comp<engine::Button>("Canvas/Button").SetInteractable(false);
    Draw();
    const Rgb grey = Pixel(200, 150);
    // The disabled tint of 0.2 is 51 of 255. The tolerance of 2 leaves room for rounding, while
    // red and green must still be equal.
    EXPECT_NEAR(grey.r, 51, 2);
    EXPECT_EQ(grey.r, grey.g);
}

TEST_F(FrameRendererTest, SlidersShowTheirValue) {
    Enter(Canvas(R"({"name": "Volume", )" + At(100, 100, 400, 40) +
                 R"(, "components": [{"type": "Slider", "value": 0.25}]})"));
    Draw();
    // The slider spans x 100 to 500, so a value of 0.25 fills it to about x = 200. The samples at
    // 150 and 400 lie on either side of that, and y = 120 is the middle of its height.
    const int fillX = 100 + 50, trackX = 100 + 300;  // inside the fill, past the handle
    const Rgb fill = Pixel(fillX, 120), track = Pixel(trackX, 120);
    // A lead of more than 60 of green over red marks the fill, which leaves the exact colours of
    // slider and track open. At a value of 1 the point at 400 must pass the same test.
    EXPECT_GT(fill.g, fill.r + 60);
    EXPECT_FALSE(track.g > track.r + 60);
    Comp<engine::Slider>("Canvas/Volume").SetValue(1);
    Draw();
    const Rgb after = Pixel(trackX, 120);
    EXPECT_GT(after.g, after.r + 60);
}

// A camera at the origin looking along +z; one box of the given centre.
std::string World(const std::string& camera, const std::string& shapes) {
    // `camera` continues the Camera component, so it is either empty or begins with a comma.
    // `shapes` holds one or more whole objects parted by commas. The background is black, so a
    // black pixel means that nothing was drawn there.
    return R"([{"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera", "backgroundColor": [0, 0, 0, 1])" +
           camera + "}]}, " + shapes + "]";
}

// `extra` is added inside the MeshShape after its colour and must begin with a comma, as in `,
// "size": [2, 2, 2]`. Without it the shape is a box of one unit.
std::string Box(const char* name, const std::string& position, const std::string& extra = "") {
    return R"({"name": ")" + std::string(name) + R"(", "transform": {"position": )" + position +
           R"(}, "components": [{"type": "MeshShape", "color": [1, 0, 0, 1])" + extra + "}]}";
}

TEST_F(FrameRendererTest, AWorldBoxInFrontOfTheCameraCoversTheCentre) {
    Enter(World("", Box("Box", "[0, 0, 5]")));
    Draw();
    const Rgb centre = Pixel(640, 360);
    EXPECT_GT(centre.r, 100);
    EXPECT_LT(centre.g, 10);
    // A unit box 5 units away at 60 degrees covers about 1/5.77 of the height (125 pixels).
    EXPECT_TRUE(IsBlack(Pixel(640, 360 - 90)));
    // The front face is nearer than the centre, at 4.5 units, where the view is 5.2 units high. It
    // reaches about 69 pixels from the centre, so a point 90 away is still outside.
    EXPECT_TRUE(IsBlack(Pixel(640 - 90, 360)));
    EXPECT_GT(frame->renderer()->stats().triangles, 0);
}

TEST(MultisampleCount, FollowsThePresetWithinWhatTheContextOffersAndNoneOnTheCpu) {
    struct Case {
        int preset;
        bool software;
        int maxSamples, expected;
    };
    // Each row gives preset, software, samples offered and the result. Presets 3 and 5 ask for 4
    // samples, 2 asks for 2, and 0 and 1 for a single one. The offer caps this, an offer of 0
    // still gives 1, and software rendering gives 1 whatever is offered.
    const Case cases[] = {
        {5, false, 8, 4}, {3, false, 8, 4}, {2, false, 8, 2}, {1, false, 8, 1}, {0, false, 8, 1},
        {5, false, 2, 2}, {5, false, 1, 1}, {2, false, 1, 1}, {5, false, 0, 1},
        {5, true, 8, 1},  {2, true, 8, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::render::MultisampleCount(c.preset, c.software, c.maxSamples), c.expected)
            << "preset " << c.preset << (c.software ? " on the CPU" : "") << ", " << c.maxSamples << " offered";
}

TEST_F(FrameRendererTest, AQualityChangeBetweenFramesKeepsThePictureRight) {
    Enter(World("", Box("Box", "[0, 0, 5]")));
    // The quality level is global, so it is saved here and put back at the end for the tests that
    // follow. The checks in the loop are EXPECTs, which let a failing run still reach that last
    // line.
    const int before = engine::QualitySettings::GetQualityLevel();
    // By the rules of MultisampleCount these presets ask for 4, 1 and 4 samples where the context
    // offers them, so the sample count goes down and up again while the scene stays the same.
    for (const int preset : {5, 1, 3}) {
        engine::QualitySettings::SetQualityLevel(preset);
        Draw();
        EXPECT_GT(Pixel(640, 360).r, 100) << "preset " << preset;
        EXPECT_TRUE(IsBlack(Pixel(640 - 90, 360))) << "preset " << preset;
    }
    engine::QualitySettings::SetQualityLevel(before);
}

TEST_F(FrameRendererTest, ShapesBehindTheCameraDrawNothing) {
    for (const char* shape : {"Box", "Cylinder", "Sphere", "Quad"}) {
        SCOPED_TRACE(shape);
        Enter(World("", Box("Behind", "[0, 0, -5]", std::string(R"(, "shape": ")") + shape + "\"")));
        Draw();
        EXPECT_EQ(Count(0, 0, 1280, 720, NotBlack), 0);
        // An empty picture alone would not show this: shapes behind the camera must be dropped
        // before they are counted as triangles.
        EXPECT_EQ(frame->renderer()->stats().triangles, 0);
    }
}

TEST_F(FrameRendererTest, EveryShapeKindDrawsInFront) {
    for (const char* shape : {"Box", "Cylinder", "Sphere", "Quad"}) {
        SCOPED_TRACE(shape);
        Enter(World("", Box("Front", "[0, 0, 4]", std::string(R"(, "shape": ")") + shape + "\"")));
        Draw();
        EXPECT_GT(Pixel(640, 360).r, 60);
    }
}

// The wall spans z from -20 to 20 and so passes the camera. Points behind the camera have a
// negative depth, and dividing by it would throw them to the other side of the picture; the empty
// left half shows that they were cut off first.
TEST_F(FrameRendererTest, AShapeThroughTheNearPlaneIsCutThere) {
    // A long wall to the right of the camera, from behind it to far ahead.
    Enter(World("", Box("Wall", "[2, 0, 0]", R"(, "size": [1, 4, 40])")));
    Draw();
    EXPECT_GT(Count(1000, 300, 1280, 420, NotBlack), 0);
    EXPECT_EQ(Count(0, 0, 640, 720, NotBlack), 0);
}

TEST_F(FrameRendererTest, NearerShapesDrawOverFartherOnes) {
    Enter(World("", Box("Far", "[0, 0, 10]", R"(, "size": [4, 4, 1])") + ", " +
                        R"({"name": "Near", "transform": {"position": [0, 0, 4]}, "components": [{"type": "MeshShape", "color": [0, 1, 0, 1]}]})"));
    Draw();
    const Rgb centre = Pixel(640, 360);
    EXPECT_GT(centre.g, 100);
    EXPECT_LT(centre.r, 10);
    // The far box's front face is 9.5 units away and reaches about 131 pixels from the centre; the
    // near one's, at 3.5 units, reaches about 89. A point 120 to the left therefore lies on the
    // far box alone.
    EXPECT_GT(Pixel(640 - 120, 360).r, 100);  // the far box shows around the near one
}

struct TurnCase {
    const char* name;
    const char* rotation;  // Euler angles of the object
    const char* parent;    // Euler angles of its parent
    bool wide, tall;       // covers a point 150 pixels right of the centre; 150 above it
};

TEST_F(FrameRendererTest, ShapesTurnWithTheirObjectAndItsParents) {
    // A bar 4 long along its own x, 5 ahead of the camera.
    const std::vector<TurnCase> cases = {
        {"unturned", "[0, 0, 0]", "[0, 0, 0]", true, false},
        {"about z: upright", "[0, 0, 90]", "[0, 0, 0]", false, true},
        {"about y: end on", "[0, 90, 0]", "[0, 0, 0]", false, false},
        {"parent about z", "[0, 0, 0]", "[0, 0, 90]", false, true},
        {"both about z: lying again", "[0, 0, 90]", "[0, 0, 90]", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The holder carries the position and the bar sits at its origin, so neither rotation
        // moves the bar's centre, and the middle pixel is covered in each case.
        Enter(World("", std::string(R"({"name": "Holder", "transform": {"position": [0, 0, 5], "rotation": )") +
                            c.parent + R"(}, "children": [{"name": "Bar", "transform": {"rotation": )" + c.rotation +
                            R"(}, "components": [{"type": "MeshShape", "color": [1, 0, 0, 1], "size": [4, 0.3, 0.3]}]}]})"));
        Draw();
        EXPECT_GT(Pixel(640, 360).r, 60);
        // Unturned, the bar reaches about 250 pixels sideways and some 20 up, so a point 150 away
        // tells along from across. Turned end on, it covers neither point. Two quarter turns about
        // z add up to 180 degrees and lay it along x again.
        EXPECT_EQ(Pixel(640 + 150, 360).r > 60, c.wide);
        EXPECT_EQ(Pixel(640, 360 - 150).r > 60, c.tall);
    }
}

TEST_F(FrameRendererTest, OrthographicCamerasDrawToScale) {
    // Half height 5: a 2-unit box covers 2/10 of the 720 pixels.
    Enter(World(R"(, "orthographic": true, "orthographicSize": 5)", Box("Box", "[0, 0, 5]", R"(, "size": [2, 2, 2])")));
    Draw();
    EXPECT_GT(Pixel(640, 360).r, 60);
    // Ten units fill 720 pixels, 72 to a unit, so the box ends 72 above the centre whatever its
    // distance. The points at 65 and 80 lie just inside and just outside that edge.
    EXPECT_GT(Pixel(640, 360 - 65).r, 60);
    EXPECT_TRUE(IsBlack(Pixel(640, 360 - 80)));
}

TEST_F(FrameRendererTest, TheWorldIsDrawnBelowTheUi) {
    Enter(World("", Box("Box", "[0, 0, 3]") + ", " +
                        R"({"name": "Canvas", "rect": {"size": [1280, 720]}, "children": [{"name": "Hud", )" +
                        At(600, 320, 80, 80) + R"(, "components": [{"type": "Image", "color": [0, 0, 1, 1]}]}]})"));
    Draw();
    EXPECT_TRUE(IsBlue(Pixel(640, 360)));
    // The panel spans y 320 to 400, and the box, its front face 2.5 units away, reaches about 125
    // pixels from the centre. The point at y = 300 is above the panel but still on the box, which
    // shows that the world was drawn at all.
    EXPECT_GT(Pixel(640, 300).r, 60);
}

}  // namespace
