// Models in the world's pixels: a skinned arm bent at its elbow is drawn by the
// GPU where the CPU skinning puts it (placed by the object, not by its node),
// several objects showing it are drawn in one call each where its own pose puts
// it, a face is seen from behind only where its material is two-sided (drawn
// one by one or baked into a batch, mirrored or not), and a model that cannot be
// read is drawn as a small magenta box.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/anim/model_renderer.h"
#include "engine/anim/skinning.h"
#include "engine/render/camera_view.h"
#include "engine/render/frame_renderer.h"
#include "engine/ui/environment.h"
#include "engine/ui/camera.h"
#include "tests/engine/anim/glb_builder.h"
#include "tests/engine/render/render_fixture.h"

namespace {

using render_test::Rgb;

bool Greenish(Rgb c) { return c.g > 40 && c.g > 2 * c.r + 10 && c.g > 2 * c.b + 10; }
bool Magenta(Rgb c) { return c.r > 60 && c.b > 60 && c.g * 3 < c.r && c.g * 3 < c.b; }

// An arm along +X: a small square at the shoulder (bound to "shoulder") and one
// at the tip, x = 2 (bound to "elbow", at x = 1). The elbow's rest pose is turned
// 90 degrees about Z, so the tip stands at (1, 1). The arm's own node is moved
// far off: a skinned mesh is placed by its skin alone.
std::vector<uint8_t> BentArm() {
    anim_test::GlbBuilder g;
    auto& d = g.doc;
    d["bufferViews"] = engine::json::array();
    d["accessors"] = engine::json::array();
    const float h = 0.15f;
    const int pos = g.Floats({-h, -h, 0, h, -h, 0, h, h, 0, -h, h, 0,  //
                              2 - h, -h, 0, 2 + h, -h, 0, 2 + h, h, 0, 2 - h, h, 0},
                             "VEC3", 3);
    d["accessors"][pos]["min"] = {-h, -h, 0};
    d["accessors"][pos]["max"] = {2 + h, h, 0};
    std::vector<uint16_t> joints, indices;
    std::vector<float> weights;
    for (int v = 0; v < 8; ++v) {
        joints.insert(joints.end(), {static_cast<uint16_t>(v < 4 ? 0 : 1), 0, 0, 0});
        weights.insert(weights.end(), {1, 0, 0, 0});
    }
    // Each square's front toward -Z, where the camera looks from.
    for (uint16_t base : {0, 4}) indices.insert(indices.end(), {base, uint16_t(base + 2), uint16_t(base + 1), base,
                                                                 uint16_t(base + 3), uint16_t(base + 2)});
    const int j = g.Add(joints, "VEC4", 5123, 8);
    const int w = g.Floats(weights, "VEC4", 4);
    const int ix = g.Add(indices, "SCALAR", 5123, indices.size());
    const int ibm = g.Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  //
                              1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1},
                             "MAT4", 16);
    const float s = 0.70710678f;
    d["nodes"] = engine::json::array({{{"name", "arm"}, {"mesh", 0}, {"skin", 0}, {"translation", {5, 0, 0}}},
                                      {{"name", "shoulder"}, {"children", {2}}},
                                      {{"name", "elbow"}, {"translation", {1, 0, 0}}, {"rotation", {0, 0, s, s}}}});
    d["scenes"] = engine::json::array({{{"nodes", {0, 1}}}});
    d["materials"] = engine::json::array({{{"pbrMetallicRoughness", {{"baseColorFactor", {0.1, 0.9, 0.1, 1}}}}}});
    d["meshes"] = engine::json::array(
        {{{"primitives", engine::json::array({{{"attributes", {{"POSITION", pos}, {"JOINTS_0", j}, {"WEIGHTS_0", w}}},
                                               {"indices", ix}, {"material", 0}}})}}});
    d["skins"] = engine::json::array({{{"joints", {1, 2}}, {"inverseBindMatrices", ibm}}});
    return g.Bytes();
}

// A green square of side 2 about the origin in the XY plane, wound as glTF's
// fronts (counter-clockwise) seen from -Z, where the camera of EnterWith looks
// at it from, its material two-sided or not.
std::vector<uint8_t> Card(bool doubleSided) {
    anim_test::GlbBuilder g;
    auto& d = g.doc;
    d["bufferViews"] = engine::json::array();
    d["accessors"] = engine::json::array();
    const int pos = g.Floats({-1, -1, 0, -1, 1, 0, 1, 1, 0, 1, -1, 0}, "VEC3", 3);
    d["accessors"][pos]["min"] = {-1, -1, 0};
    d["accessors"][pos]["max"] = {1, 1, 0};
    const int ix = g.Add(std::vector<uint16_t>{0, 1, 2, 0, 2, 3}, "SCALAR", 5123, 6);
    d["nodes"] = engine::json::array({{{"name", "card"}, {"mesh", 0}}});
    d["scenes"] = engine::json::array({{{"nodes", {0}}}});
    d["materials"] = engine::json::array(
        {{{"pbrMetallicRoughness", {{"baseColorFactor", {0.1, 0.9, 0.1, 1}}}}, {"doubleSided", doubleSided}}});
    d["meshes"] = engine::json::array(
        {{{"primitives", engine::json::array({{{"attributes", {{"POSITION", pos}}}, {"indices", ix}, {"material", 0}}})}}});
    return g.Bytes();
}

// A green square of side 1 made of n x n quads in the XY plane, wound as Card.
std::vector<uint8_t> FineCard(int n) {
    anim_test::GlbBuilder g;
    auto& d = g.doc;
    d["bufferViews"] = engine::json::array();
    d["accessors"] = engine::json::array();
    std::vector<float> positions;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x) positions.insert(positions.end(), {float(x) / n - 0.5f, float(y) / n - 0.5f, 0});
    std::vector<uint16_t> indices;
    const auto at = [n](int x, int y) { return static_cast<uint16_t>(y * (n + 1) + x); };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            indices.insert(indices.end(), {at(x, y), at(x, y + 1), at(x + 1, y + 1), at(x, y), at(x + 1, y + 1), at(x + 1, y)});
    const int pos = g.Floats(positions, "VEC3", 3);
    d["accessors"][pos]["min"] = {-0.5, -0.5, 0};
    d["accessors"][pos]["max"] = {0.5, 0.5, 0};
    const int ix = g.Add(indices, "SCALAR", 5123, indices.size());
    d["nodes"] = engine::json::array({{{"name", "card"}, {"mesh", 0}}});
    d["scenes"] = engine::json::array({{{"nodes", {0}}}});
    d["materials"] = engine::json::array({{{"pbrMetallicRoughness", {{"baseColorFactor", {0.1, 0.9, 0.1, 1}}}}}});
    d["meshes"] = engine::json::array(
        {{{"primitives", engine::json::array({{{"attributes", {{"POSITION", pos}}}, {"indices", ix}, {"material", 0}}})}}});
    return g.Bytes();
}

class ModelDrawerTest : public render_test::RenderFixture {
protected:
    ModelDrawerTest() {
        modelsDir = (assets.path() / "models").string();
        std::filesystem::create_directories(modelsDir);
    }
    void WriteModel(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(std::filesystem::path(modelsDir) / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A camera at the origin looking along +Z and one object showing `model`.
    void EnterWith(const std::string& model, const std::string& transform) {
        Enter(R"([{"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera", "backgroundColor": [0, 0, 0, 1]}]},
                  {"name": "Model", "transform": {)" + transform + R"(}, "components": [{"type": "ModelRenderer", "model": ")" +
              model + R"("}]}])");
    }
    Rgb At(engine::Vec3 world) {
        const engine::render::CameraView view(*engine::Camera::main());
        const engine::Vec2 p = view.ToCanvas(view.ToView(world));
        return Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    }
};

TEST_F(ModelDrawerTest, ASkinnedArmIsDrawnWhereTheCpuSkinningPutsIt) {
    WriteModel("arm.glb", BentArm());
    // Placed, turned and scaled by its object.
    EnterWith("arm.glb", R"("position": [-0.5, -0.5, 6], "rotation": [0, 20, 0], "scale": [1.5, 1.5, 1.5])");
    auto& renderer = Comp<engine::ModelRenderer>("Model");
    ASSERT_NE(renderer.GetModel(), nullptr) << renderer.error;
    std::vector<engine::anim::Mat4> skin;
    renderer.SkinMatrices(0, skin);
    std::vector<engine::Vec3> positions, normals;
    engine::anim::SkinPrimitive(renderer.GetModel()->meshes[0].primitives[0], skin, positions, normals);
    const engine::Vec3 tip = (positions[4] + positions[5] + positions[6] + positions[7]) * 0.25f;
    ASSERT_NEAR(tip.x, 1, 1e-4f);
    ASSERT_NEAR(tip.y, 1, 1e-4f);

    Draw();
    const engine::Transform& t = Obj("Model").transform();
    const auto world = [&](engine::Vec3 local) { return t.position() + t.rotation().Rotate(local * 1.5f); };
    EXPECT_TRUE(Greenish(At(world(tip)))) << "the tip where the CPU skinning puts it";
    EXPECT_TRUE(Greenish(At(world({0, 0, 0})))) << "the shoulder";
    EXPECT_FALSE(Greenish(At(world({2, 0, 0})))) << "not where the unbent tip would be";
    EXPECT_FALSE(Greenish(At(world({5, 0, 0})))) << "not moved by its node";
    // Only the two squares are drawn: nothing green between them.
    EXPECT_FALSE(Greenish(At(world({0.5f, 0.5f, 0}))));
}

TEST_F(ModelDrawerTest, ArmsOfOneModelAreDrawnInOneCallEachWhereItsOwnPosePutsIt) {
    WriteModel("arm.glb", BentArm());
    const auto arm = [](const std::string& name, const std::string& transform) {
        return R"({"name": ")" + name + R"(", "transform": {)" + transform +
               R"(}, "components": [{"type": "ModelRenderer", "model": "arm.glb"}]})";
    };
    const std::string camera =
        R"({"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera", "backgroundColor": [0, 0, 0, 1]}]})";
    Enter("[" + camera + ", " + arm("Arm0", R"("position": [-3, -1, 8])") + "]");
    Draw();
    const int oneArm = frame->renderer()->stats().drawCalls;

    Enter("[" + camera + ", " + arm("Arm0", R"("position": [-3, -1, 8])") + ", " +
          arm("Arm1", R"("position": [0, -1.5, 8], "rotation": [0, 0, 90])") + ", " +
          arm("Arm2", R"("position": [2, 0.5, 8], "scale": [0.5, 0.5, 0.5])") + "]");
    Draw();
    EXPECT_EQ(frame->renderer()->stats().drawCalls, oneArm) << "three arms in the calls of one";
    EXPECT_EQ(frame->renderer()->stats().shapes, 3);
    // The rest pose puts the tip at (1, 1) and the shoulder at the origin, in each arm's own frame.
    for (const char* name : {"Arm0", "Arm1", "Arm2"}) {
        const engine::Transform& t = Obj(name).transform();
        const auto world = [&](engine::Vec3 local) { return t.position() + t.rotation().Rotate(local * t.localScale.value().x); };
        EXPECT_TRUE(Greenish(At(world({1, 1, 0})))) << name << ": its tip";
        EXPECT_TRUE(Greenish(At(world({0, 0, 0})))) << name << ": its shoulder";
        EXPECT_FALSE(Greenish(At(world({2, 0, 0})))) << name << ": not where the unbent tip would be";
    }
}

TEST_F(ModelDrawerTest, AFaceIsSeenFromBehindOnlyWhereItsMaterialIsTwoSided) {
    WriteModel("card.glb", Card(false));
    WriteModel("two_sided_card.glb", Card(true));
    struct Case {
        const char* model;
        const char* transform;
        bool seen;
    } cases[] = {
        {"card.glb", R"("position": [0, 0, 6])", true},
        {"card.glb", R"("position": [0, 0, 6], "rotation": [0, 180, 0])", false},
        {"two_sided_card.glb", R"("position": [0, 0, 6], "rotation": [0, 180, 0])", true},
        // A mirrored placement turns the winding, not what faces the eye.
        {"card.glb", R"("position": [0, 0, 6], "scale": [-1, 1, 1])", true},
    };
    for (const Case& c : cases) {
        EnterWith(c.model, c.transform);
        // The first frame draws the model's pieces one by one; once still, they are baked into a batch.
        for (const int frames : {1, 20}) {
            for (int f = 0; f < frames; ++f) Draw();
            EXPECT_EQ(Greenish(At({0, 0, 6})), c.seen) << c.model << " placed " << c.transform << ", after " << frames
                                                       << " frames";
        }
    }
}

TEST_F(ModelDrawerTest, AFinelyMadeModelCastsItsWholeShadowFromItsCoarseShadowTriangles) {
    // A square of 2.5 cm quads floating face up 3 units above a ground, seen from above.
    WriteModel("fine.glb", FineCard(40));
    Enter(R"([{"name": "Camera", "tag": "MainCamera", "transform": {"position": [0, 14, 8], "rotation": [90, 0, 0]},
               "components": [{"type": "Camera", "backgroundColor": [0, 0, 0, 1]}]},
              {"name": "Ground", "transform": {"position": [0, -0.1, 8]},
               "components": [{"type": "MeshShape", "size": [200, 0.2, 200], "color": [0.8, 0.8, 0.8, 1]}]},
              {"name": "Model", "transform": {"position": [0, 3, 8], "rotation": [90, 0, 0], "scale": [2, 2, 2]},
               "components": [{"type": "ModelRenderer", "model": "fine.glb"}]}])");
    const engine::Vec3 toSun = engine::Environment().sunDirection;
    const engine::Vec3 shadow = engine::Vec3{0, 3, 8} - toSun * (3 / toSun.y);
    const auto brightness = [](Rgb c) { return c.r + c.g + c.b; };
    // Drawn one by one, then baked.
    for (const int frames : {1, 20}) {
        for (int f = 0; f < frames; ++f) Draw();
        EXPECT_TRUE(Greenish(At({0.5f, 3, 8.5f}))) << "the square faces up, after " << frames << " frames";
        for (const engine::Vec3 corner : {engine::Vec3{-0.7f, 0, -0.7f}, engine::Vec3{0.7f, 0, 0.7f}, engine::Vec3{0, 0, 0}}) {
            const Rgb dark = At(shadow + corner), lit = At(shadow + engine::Vec3{3, 0, 3});
            EXPECT_LT(brightness(dark) * 4, brightness(lit) * 3) << "shadowed at " << corner.x << ", " << corner.z
                                                                 << " after " << frames << " frames";
        }
    }
}

TEST_F(ModelDrawerTest, AFarBakedModelIsDrawnFromFewerTrianglesOverTheSamePixels) {
    // A 4 m square of 10 cm quads facing the camera, near and far.
    WriteModel("fine.glb", FineCard(40));
    for (const float distance : {6.0f, 100.0f}) {
        EnterWith("fine.glb", R"("position": [0, 0, )" + std::to_string(distance) + R"(], "scale": [4, 4, 4])");
        Draw();  // drawn one by one, whole
        const int whole = frame->renderer()->stats().triangles;
        const int pixels = Count(0, 0, 1280, 720, Greenish);
        for (int f = 0; f < 20; ++f) Draw();  // baked
        const int baked = frame->renderer()->stats().triangles;
        if (distance < 10) {
            EXPECT_EQ(baked, whole) << "near, every triangle";
        } else {
            EXPECT_LT(baked * 4, whole) << "far, a coarse copy";
        }
        EXPECT_NEAR(Count(0, 0, 1280, 720, Greenish), pixels, pixels / 10 + 4) << "at " << distance;
        EXPECT_GT(pixels, 100);
    }
}

TEST_F(ModelDrawerTest, AModelThatCannotBeReadIsASmallMagentaBox) {
    WriteModel("broken.glb", {'g', 'l', 'T', 'F', 2, 0, 0, 0, 99, 0, 0, 0});
    EnterWith("broken.glb", R"("position": [0, -0.1, 3])");
    EXPECT_TRUE(Comp<engine::ModelRenderer>("Model").failed);
    Draw();
    EXPECT_TRUE(Magenta(At({0, 0.02f, 3}))) << "the box stands on the object's origin";
    const int box = Count(0, 0, 1280, 720, Magenta);
    EXPECT_GT(box, 400);
    EXPECT_LT(box, 1280 * 720 / 8) << "a small box";
    // A missing file is drawn the same way.
    EnterWith("missing.glb", R"("position": [0, -0.1, 3])");
    Draw();
    EXPECT_GT(Count(0, 0, 1280, 720, Magenta), 400);
}

}  // namespace
