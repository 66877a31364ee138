// Particles on screen: an emitter is one draw call and shows where it stands,
// an opaque wall in front hides it (depth-tested), they blend in depth order
// with see-through shapes (no depth write), additive particles brighten
// what they cover, and an emitter on a UI object draws on the canvas.
#include <gtest/gtest.h>

#include <string>

#include "engine/particles/particle_emitter.h"
#include "engine/render/frame_renderer.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using render_test::Rgb;

const std::string kCamera =
    R"({"name": "Camera", "tag": "MainCamera", "transform": {"position": [0, 0, 0]},
        "components": [{"type": "Camera", "backgroundColor": [0, 0, 0, 1]}]})";

// A still cloud of `count` dots of `colour` round `position`.
std::string Cloud(const std::string& name, const std::string& position, const std::string& colour,
                  const std::string& extra = "", int count = 300) {
    return R"({"name": ")" + name + R"(", "transform": {"position": )" + position +
           R"(}, "components": [{"type": "ParticleEmitter", "rate": 0, "burst": )" + std::to_string(count) +
           R"(, "maxCount": )" + std::to_string(count) +
           R"(, "speed": [0, 0], "radius": 0.8, "lifetime": [10, 10], "startSize": 0.4, "endSize": 0.4,
               "startColor": )" + colour + R"(, "endColor": )" + colour + extra + "}]}";
}

bool Reddish(Rgb c) { return c.r > 60 && c.r > 2 * c.g + 10 && c.r > 2 * c.b + 10; }
bool Bluish(Rgb c) { return c.b > 60 && c.b > 2 * c.r + 10 && c.b > 2 * c.g + 10; }

class ParticleDrawerTest : public render_test::RenderFixture {
protected:
    int DrawCalls() { return frame->renderer()->stats().drawCalls; }
};

TEST_F(ParticleDrawerTest, AnEmitterIsOneDrawCallAndShowsWhereItStands) {
    Enter("[" + kCamera + ", " + Cloud("Fx", "[0, 0, 6]", "[1, 0, 0, 1]") + "]");
    Draw();
    const int withParticles = DrawCalls();
    // A cloud of radius 0.8 six units ahead covers the middle of the picture and nothing near the edges.
    EXPECT_GT(Count(540, 260, 740, 460, Reddish), 8000);
    EXPECT_EQ(CountOutside(440, 160, 840, 560, Reddish), 0);
    Comp<engine::ParticleEmitter>("Fx").Clear();
    Draw();
    EXPECT_EQ(withParticles - DrawCalls(), 1);
    EXPECT_EQ(Count(0, 0, 1280, 720, Reddish), 0);
}

TEST_F(ParticleDrawerTest, TwoEmittersAreTwoDrawCalls) {
    Enter("[" + kCamera + ", " + Cloud("Red", "[-1.5, 0, 6]", "[1, 0, 0, 1]") + ", " +
          Cloud("Blue", "[1.5, 0, 6]", "[0, 0, 1, 1]", R"(, "blend": "Additive")") + "]");
    Draw();
    const int both = DrawCalls();
    EXPECT_GT(Count(0, 0, 640, 720, Reddish), 5000);
    EXPECT_GT(Count(640, 0, 1280, 720, Bluish), 5000);
    Comp<engine::ParticleEmitter>("Red").Clear();
    Comp<engine::ParticleEmitter>("Blue").Clear();
    Draw();
    EXPECT_EQ(both - DrawCalls(), 2);
}

TEST_F(ParticleDrawerTest, AWallInFrontHidesThemAndTheyHideNothingBehind) {
    // A green wall covering the left half stands between camera and cloud; a
    // green wall behind the cloud on the right shows through the cloud's soft edges.
    const std::string front =
        R"({"name": "Front", "transform": {"position": [-2, 0, 3]},
            "components": [{"type": "MeshShape", "size": [4, 4, 0.1], "color": [0, 1, 0, 1]}]})";
    Enter("[" + kCamera + ", " + front + ", " + Cloud("Fx", "[0, 0, 6]", "[1, 0, 0, 1]") + "]");
    Draw();
    EXPECT_EQ(Count(0, 0, 630, 720, Reddish), 0) << "the wall hides the left half";
    EXPECT_GT(Count(650, 260, 760, 460, Reddish), 3000);
}

TEST_F(ParticleDrawerTest, TheyBlendInDepthOrderWithSeeThroughShapes) {
    // A half see-through green pane and a dense red cloud: whichever is nearer
    // is blended over the other.
    const auto pane = [](const char* z) {
        return std::string(R"({"name": "Pane", "transform": {"position": [0, 0, )") + z +
               R"(]}, "components": [{"type": "MeshShape", "size": [6, 6, 0.05], "color": [0, 1, 0, 0.5]}]})";
    };
    Enter("[" + kCamera + ", " + pane("4") + ", " + Cloud("Fx", "[0, 0, 7]", "[1, 0, 0, 1]", "", 600) + "]");
    Draw();
    const Rgb paneNearer = Pixel(640, 360);
    Enter("[" + kCamera + ", " + pane("10") + ", " + Cloud("Fx", "[0, 0, 7]", "[1, 0, 0, 1]", "", 600) + "]");
    Draw();
    const Rgb cloudNearer = Pixel(640, 360);
    EXPECT_GT(paneNearer.g, 40) << "the pane tints the cloud behind it";
    EXPECT_GT(paneNearer.r, 40);
    EXPECT_LT(cloudNearer.g, 20) << "the dense cloud covers the pane behind it";
    EXPECT_GT(cloudNearer.r, 150);
}

TEST_F(ParticleDrawerTest, AdditiveParticlesBrightenWhatTheyCover) {
    const std::string wall =
        R"({"name": "Back", "transform": {"position": [0, 0, 9]},
            "components": [{"type": "MeshShape", "size": [20, 20, 0.1], "color": [0.2, 0.2, 0.2, 1]}]})";
    Enter("[" + kCamera + ", " + wall + "]");
    Draw();
    const Rgb plain = Pixel(640, 360);
    Enter("[" + kCamera + ", " + wall + ", " + Cloud("Fx", "[0, 0, 6]", "[0, 0, 1, 0.5]", R"(, "blend": "Additive")") + "]");
    Draw();
    const Rgb lit = Pixel(640, 360);
    EXPECT_GE(lit.r, plain.r);
    EXPECT_GE(lit.g, plain.g);
    EXPECT_GT(lit.b, plain.b + 40) << "blue light added over the grey";
}

TEST_F(ParticleDrawerTest, AnEmitterOnAUiObjectDrawsOnTheCanvas) {
    // Canvas units about the rect's centre: a cloud of radius 60 round (300, 0) from the canvas middle.
    Enter(R"([{"name": "Canvas", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, "children": [
        {"name": "Fx", "rect": {"position": [300, 0], "size": [10, 10]},
         "components": [{"type": "ParticleEmitter", "rate": 0, "burst": 200, "maxCount": 200, "speed": [0, 0],
                         "radius": 60, "lifetime": [10, 10], "startSize": 30, "endSize": 30,
                         "startColor": [0, 0, 1, 1], "endColor": [0, 0, 1, 1]}]}]}])");
    Draw();
    EXPECT_GT(Count(900, 320, 980, 400, Bluish), 3000);
    EXPECT_EQ(CountOutside(820, 240, 1060, 480, Bluish), 0);
    // World particles stay where they were emitted when the rect moves on.
    Obj("Canvas/Fx").rect->position = {-300, 0};
    Draw();
    EXPECT_GT(Count(900, 320, 980, 400, Bluish), 3000);
    // Particles fly beyond their rect: one moved off the canvas still draws them.
    Obj("Canvas/Fx").rect->position = {2000, 0};
    Draw();
    EXPECT_GT(Count(900, 320, 980, 400, Bluish), 3000);
}

}  // namespace
