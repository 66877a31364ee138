/*
 * Turns a snippet of JSON into a running scene and reads back the pixels it draws. The constructor
 * fills a temporary assets folder, Enter replaces the engine and loads the scene, and Draw renders
 * into an off-screen frame that Count and CountOutside then examine. Enter must run before Obj or
 * Draw, and Draw before pixels are counted, because each relies on the engine or frame the earlier
 * step left in the fixture.
 */
#include "tests/engine/render/render_fixture.h"

#include <filesystem>
#include <vector>

#include <stb_image_write.h>

#include "engine/anim/model_cache.h"
#include "engine/data/scene_loader.h"

namespace render_test {

CRADLE_REGISTER(RenderTestProbe)

void RenderTestProbe::reflect(engine::Reflection<RenderTestProbe>& r) {
    r.op("Click", &RenderTestProbe::Click).op("Changed", &RenderTestProbe::Changed);
}

namespace {

// Appends rather than assigns, so the PNG comes out whole even if the encoder hands it over in
// several pieces.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

void WriteSolidPng(const std::string& path, int w, int h, Rgb colour) {
    WritePng(path, w, h, [colour](int, int) { return colour; });
}

void WritePng(const std::string& path, int w, int h, const std::function<Rgb(int, int)>& colourAt) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgb c = colourAt(x, y);
            // Rows are packed with no padding, four bytes a pixel: in an 8-wide image, pixel (3,
            // 1) starts at (8 + 3) * 4 = 44.
            const size_t i = (static_cast<size_t>(y) * w + x) * 4;
            px[i] = c.r;
            px[i + 1] = c.g;
            px[i + 2] = c.b;
            px[i + 3] = 255;
        }
    std::string png;
    ASSERT_TRUE(stbi_write_png_to_func(Append, &png, w, h, 4, px.data(), w * 4));
    engine::testing::WriteFile(path, png);
}

RenderFixture::RenderFixture() {
    std::filesystem::create_directories(assets.path() / "sprites");
    WriteSolidPng(assets / "sprites/red.png", 8, 8, {255, 0, 0});
    WriteSolidPng(assets / "sprites/blue.png", 8, 8, {0, 0, 255});
}

void RenderFixture::Enter(const std::string& objectsJson) {
    engine::EngineConfig cfg;
    cfg.logToStderr = false;
    // The frame goes before the engine it drew, so the next Draw starts with a new renderer.
    frame.reset();
    eng.reset();  // engines nest: the previous one must go before the next is made
    eng = std::make_unique<engine::Engine>(cfg);
    if (!modelsDir.empty()) eng->Service<engine::anim::ModelCache>([this] { return new engine::anim::ModelCache(modelsDir); });
    std::vector<std::string> faults;
    const auto doc = engine::json::parse(R"({"name": "Render", "objects": )" + objectsJson + "}");
    auto scene = engine::SceneLoader::Build(doc, "render.json", faults);
    // A failed assertion leaves only Enter; the calling test carries on with an engine that has
    // entered no scene.
    ASSERT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
    ASSERT_NE(scene, nullptr);
    eng->EnterScene(std::move(scene));
    eng->Frame(kFrame);
}

engine::GameObject& RenderFixture::Obj(const std::string& path) {
    engine::GameObject* go = eng->FindObject(path);
    if (!go) ADD_FAILURE() << "no object at " << path;
    static engine::GameObject missing("missing");
    return go ? *go : missing;
}

engine::render::OffscreenFrame& RenderFixture::Draw(int width, int height) {
    // Kept while the size is unchanged, so what the renderer gathers over successive draws
    // survives, as the still-batch tests need.
    if (!frame || frame->width() != width || frame->height() != height)
        frame = std::make_unique<engine::render::OffscreenFrame>(width, height, assets.path().string());
    EXPECT_TRUE(frame->ok()) << frame->error();
    frame->Draw(*eng);
    return *frame;
}

int RenderFixture::Count(int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& pred) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (pred(frame->Pixel(x, y))) ++n;
    return n;
}

int RenderFixture::CountOutside(int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& pred) const {
    // Holds only for a box lying wholly inside the frame.
    return Count(0, 0, frame->width(), frame->height(), pred) - Count(x0, y0, x1, y1, pred);
}

}  // namespace render_test
