// The world's pixels: a depth buffer (crossing shapes each visible where nearer,
// a small box whole on a wide ground, nothing seen through a wall), the sun's
// shadow on the ground, faces lit by how they face the sun with none black, and
// a scene's Environment (sun colour, fog) reaching the picture, fog by each pixel's distance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/camera_view.h"
#include "engine/ui/camera.h"
#include "engine/ui/environment.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using render_test::IsBlack;
using render_test::Rgb;

// A camera with the given transform (JSON members) and `shapes` (JSON objects).
std::string World(const std::string& cameraTransform, const std::string& shapes) {
    return R"([{"name": "Camera", "tag": "MainCamera", "transform": {)" + cameraTransform +
           R"(}, "components": [{"type": "Camera", "backgroundColor": [0, 0, 0, 1]}]}, )" + shapes + "]";
}

std::string Shape(const std::string& name, const std::string& position, const std::string& size, const std::string& colour,
                  const std::string& extra = "") {
    return R"({"name": ")" + name + R"(", "transform": {"position": )" + position + extra +
           R"(}, "components": [{"type": "MeshShape", "size": )" + size + R"(, "color": )" + colour + "}]}";
}

bool Reddish(Rgb c) { return c.r > 40 && c.r > 2 * c.g + 10 && c.r > 2 * c.b + 10; }
bool Greenish(Rgb c) { return c.g > 40 && c.g > 2 * c.r + 10 && c.g > 2 * c.b + 10; }
int Brightness(Rgb c) { return c.r + c.g + c.b; }

class WorldRendererTest : public render_test::RenderFixture {
protected:
    // The output pixel (1280 x 720) where a world point lands through the main camera.
    engine::Vec2 PixelOf(engine::Vec3 world) {
        const engine::render::CameraView view(*engine::Camera::main());
        return view.ToCanvas(view.ToView(world));
    }
    Rgb At(engine::Vec3 world) {
        const engine::Vec2 p = PixelOf(world);
        return Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
};

TEST_F(WorldRendererTest, CrossingBoxesAreEachSeenWhereTheyAreNearer) {
    // Two long bars crossing in an X seen from above: red runs from near-left to
    // far-right, green from far-left to near-right.
    Enter(World(R"("position": [0, 0, 0])",
                Shape("Red", "[0, 0, 8]", "[6, 0.6, 0.6]", "[1, 0, 0, 1]", R"(, "rotation": [0, 35, 0])") + ", " +
                    Shape("Green", "[0, 0, 8]", "[6, 0.6, 0.6]", "[0, 1, 0, 1]", R"(, "rotation": [0, -35, 0])")));
    Draw();
    // Which end of each bar is near follows from its turn. Looking along the bars'
    // plane, each covers the other on the side where it is nearer: the near end of
    // each shows its own colour, on opposite sides of the crossing.
    const engine::Vec3 centre{0, 0, 8};
    auto nearEnd = [&](float yaw) {
        const engine::Vec3 end = engine::Quat::Euler({0, yaw, 0}).Rotate({2.5f, 0, 0});
        return end.z < 0 ? centre + end : centre - end;
    };
    const engine::Vec3 redNear = nearEnd(35), greenNear = nearEnd(-35);
    EXPECT_LT(PixelOf(redNear).x * PixelOf(greenNear).x - 640 * (PixelOf(redNear).x + PixelOf(greenNear).x) + 640 * 640, 0)
        << "the near ends lie on opposite sides";
    EXPECT_TRUE(Reddish(At(redNear)));
    EXPECT_TRUE(Greenish(At(greenNear)));
    const int redPixels = Count(0, 0, 1280, 720, Reddish), greenPixels = Count(0, 0, 1280, 720, Greenish);
    EXPECT_GT(redPixels, 3000);
    EXPECT_NEAR(redPixels, greenPixels, (redPixels + greenPixels) / 10);
}

TEST_F(WorldRendererTest, ASmallBoxOnAWideGroundIsDrawnWhole) {
    // Looking down at a 200 x 200 ground with a red box standing on it.
    const std::string camera = R"("position": [0, 4, 0], "rotation": [25, 0, 0])";
    Enter(World(camera, Shape("Ground", "[0, -0.1, 0]", "[200, 0.2, 200]", "[0.6, 0.6, 0.6, 1]") + ", " +
                            Shape("Box", "[0, 0.5, 8]", "[1, 1, 1]", "[1, 0, 0, 1]")));
    Draw();
    const int whole = Count(0, 0, 1280, 720, Reddish);
    // The same box alone over nothing: every one of its pixels is still there with the ground.
    Enter(World(camera, Shape("Box", "[0, 0.5, 8]", "[1, 1, 1]", "[1, 0, 0, 1]")));
    Draw();
    const int alone = Count(0, 0, 1280, 720, Reddish);
    EXPECT_GT(alone, 2000);
    EXPECT_NEAR(whole, alone, alone / 50);
}

TEST_F(WorldRendererTest, ABoxBehindAWallShowsNowhere) {
    Enter(World(R"("position": [0, 0, 0])",
                Shape("Box", "[0.5, 0.3, 12]", "[1, 1, 1]", "[1, 0, 0, 1]") + ", " +
                    Shape("Wall", "[0, 0, 6]", "[8, 8, 0.3]", "[0.2, 0.2, 0.9, 1]")));
    Draw();
    EXPECT_EQ(Count(0, 0, 1280, 720, Reddish), 0);
    // Without the wall it would be seen.
    Enter(World(R"("position": [0, 0, 0])", Shape("Box", "[0.5, 0.3, 12]", "[1, 1, 1]", "[1, 0, 0, 1]")));
    Draw();
    EXPECT_GT(Count(0, 0, 1280, 720, Reddish), 200);
}

TEST_F(WorldRendererTest, AFloatingBoxShadowsTheGroundAwayFromTheSun) {
    // Looking straight down on a ground with a box floating 3 units above it.
    Enter(World(R"("position": [0, 14, 8], "rotation": [90, 0, 0])",
                Shape("Ground", "[0, -0.1, 8]", "[200, 0.2, 200]", "[0.8, 0.8, 0.8, 1]") + ", " +
                    Shape("Box", "[0, 3, 8]", "[1, 1, 1]", "[0.9, 0.2, 0.2, 1]")));
    Draw();
    // The box's shadow falls where the ray from its centre away from the sun meets the ground.
    const engine::Environment defaults;
    const engine::Vec3 toSun = defaults.sunDirection;
    const engine::Vec3 shadow = engine::Vec3{0, 3, 8} - toSun * (3 / toSun.y);
    const Rgb dark = At(shadow), lit = At({shadow.x + 5, 0, shadow.z + 3}), litFar = At({-4, 0, 4});
    const Rgb sunSide = At(engine::Vec3{0, 0, 8} + toSun * (3 / toSun.y));  // towards the sun: no shadow
    EXPECT_LT(Brightness(dark) * 4, Brightness(lit) * 3) << "shadow " << int(dark.r) << ", lit " << int(lit.r);
    EXPECT_EQ(lit, litFar);  // the ground far from the box is evenly lit
    EXPECT_EQ(sunSide, lit);
    EXPECT_FALSE(IsBlack(dark));  // the sky's light still reaches the shadow
}

TEST_F(WorldRendererTest, FacesTowardsTheSunAreBrighterAndNoneIsBlack) {
    // A box turned 45 degrees seen from the sun's side, then from the far side.
    const std::string box = Shape("Box", "[0, 0, 6]", "[2, 2, 2]", "[0.8, 0.8, 0.8, 1]", R"(, "rotation": [0, 45, 0])");
    Enter(World(R"("position": [0, 0, 0])", box));
    Draw();
    const Rgb left = Pixel(600, 360), right = Pixel(680, 360);
    // The sun shines from +x and from the camera's side: the right face is turned to it.
    EXPECT_GT(Brightness(right), Brightness(left) + 30);
    Enter(World(R"("position": [0, 0, 12], "rotation": [0, 180, 0])", box));
    Draw();
    const Rgb awayLeft = Pixel(600, 360), awayRight = Pixel(680, 360);
    for (const Rgb c : {left, awayLeft, awayRight}) {
        EXPECT_FALSE(IsBlack(c));
        EXPECT_GT(Brightness(c), 3 * 60);  // ambient light at the least
    }
    EXPECT_LT(Brightness(awayLeft), Brightness(right));
    EXPECT_LT(Brightness(awayRight), Brightness(right));
}

TEST_F(WorldRendererTest, TheScenesEnvironmentColoursTheSunAndFogsTheDistance) {
    const std::string shapes = Shape("Near", "[-1, 0, 4]", "[1, 1, 1]", "[1, 1, 1, 1]") + ", " +
                               Shape("Far", "[12, 0, 60]", "[6, 6, 6]", "[1, 1, 1, 1]");
    Enter(World(R"("position": [0, 0, 0])", shapes));
    Draw();
    const Rgb plainNear = At({-1, 0, 3.5f}), plainFar = At({12, 0, 57});
    EXPECT_EQ(plainNear.r, plainNear.b);  // white light by default
    EXPECT_EQ(plainFar.r, plainFar.b);
    Enter(World(R"("position": [0, 0, 0])",
                shapes + R"(, {"name": "Environment", "components": [{"type": "Environment",
                    "sunColor": [1, 0.5, 0.5, 1], "fog": true, "fogStart": 10, "fogEnd": 50, "fogColor": [0, 0, 1, 1]}]})"));
    Draw();
    const Rgb near = At({-1, 0, 3.5f}), far = At({12, 0, 57});
    EXPECT_GT(near.r, near.b + 10);  // the reddish sun
    EXPECT_LT(far.r, 10);            // past the fog's end: only the fog's blue
    EXPECT_GT(far.b, 240);
}

TEST_F(WorldRendererTest, FogFollowsEachPixelsDistanceAcrossAWideFace) {
    // A ground 400 m wide is two triangles a face whose corners are all deep in the
    // fog: the ground at the camera's feet is clear, the ground past the fog's end
    // is the fog's colour.
    Enter(World(R"("position": [0, 3, 0])",
                Shape("Ground", "[0, -0.1, 0]", "[400, 0.2, 400]", "[0, 1, 0, 1]") +
                    R"(, {"name": "Environment", "components": [{"type": "Environment",
                    "fog": true, "fogStart": 20, "fogEnd": 60, "fogColor": [0, 0, 1, 1]}]})"));
    Draw();
    const Rgb near = At({0, 0, 6}), far = At({0, 0, 90});
    EXPECT_TRUE(Greenish(near));
    EXPECT_LT(near.b, 10);
    EXPECT_LT(far.g, 10);
    EXPECT_GT(far.b, 240);
}

}  // namespace
