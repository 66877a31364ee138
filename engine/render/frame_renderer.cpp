/*
 * Turns the scene into one picture per Draw call. A single walk over the objects hands shapes,
 * models and world particles to the world renderer and notes the UI rectangles and button tints;
 * the UI items then fill a batch, and one pass draws the world first and the batch over it. The
 * picture has the viewport's size and stays in its target, where CopyToScreen and ReadRgba fetch
 * it after Draw. GPU work needs the context made current first. Nothing here clears `error`, so
 * after a failure ok() stays false and Draw returns at once.
 */
#include "engine/render/frame_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/anim/model_renderer.h"
#include "engine/core/engine.h"
#include "engine/particles/particle_emitter.h"
#include "engine/render/camera_view.h"
#include "engine/render/glyph_atlas.h"
#include "engine/render/gpu/context.h"
#include "engine/render/gpu/device.h"
#include "engine/render/pointer.h"
#include "engine/render/texture_cache.h"
#include "engine/render/ui_batch.h"
#include "engine/render/ui_layout.h"
#include "engine/render/world_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/camera.h"
#include "engine/ui/environment.h"
#include "engine/ui/image.h"
#include "engine/ui/mesh_shape.h"
#include "engine/ui/quality_settings.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace engine::render {

std::string GameAssetsDir() { return std::string(CRADLE_SOURCE_DIR) + "/assets"; }

// A CPU rasteriser's samples cost memory traffic and a resolve about as large as
// the rest of the frame.
int MultisampleCount(int preset, bool software, int maxSamples) {
    if (software) return 1;
    // Preset 3 and above asks for 4 samples, preset 2 for 2 and the rest for 1, cut to the
    // device's limit: preset 3 with a limit of 2 gives 2. A limit of 0 becomes 1 on the next line.
    const int samples = std::min(preset >= 3 ? 4 : preset == 2 ? 2 : 1, maxSamples);
    return samples < 2 ? 1 : samples;
}

namespace {

const Color kNoCamera{0, 0, 0, 1};
const Color kSliderTrack{0.25f, 0.25f, 0.28f, 0.9f};
const Color kSliderFill{0.30f, 0.72f, 0.36f, 1};
const Color kSliderHandle{0.97f, 0.97f, 0.97f, 1};
constexpr float kInvisible = 1.0f / 512;  // alpha below this draws nothing

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// A turned rectangle holds its position from before the turn, which says nothing about where it
// ends up on the canvas, so it is dropped only when it is empty.
bool Offscreen(const CanvasRect& r, CanvasSize canvas) {
    if (r.turned) return r.width <= 0 || r.height <= 0;
    return r.width <= 0 || r.height <= 0 || r.x >= canvas.width || r.y >= canvas.height || r.x + r.width <= 0 ||
           r.y + r.height <= 0;
}

// The point where the ray from the centre of the unit square at clockwise screen
// angle `deg` (0 up, 90 right) leaves the square.
Vec2 EdgePoint(float deg) {
    // Scaling by the larger component puts the point on the nearest side: 90 degrees gives t = 0.5
    // and (1, 0.5), 45 degrees gives t of about 0.707 and the top right corner (1, 0).
    const float rad = deg * kDegToRad;
    const float dx = std::sin(rad), dy = -std::cos(rad);
    const float t = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
    return {0.5f + dx * t, 0.5f + dy * t};
}

}  // namespace

struct FrameRenderer::Impl {
    // One object to draw in the UI. The rectangle is a copy because Visit computes it in a local
    // variable that is gone by the time DrawItem runs.
    struct UiItem {
        GameObject* go;
        CanvasRect rect;
    };
    // A button's colour for the image it controls, matched by address. Collect empties the list
    // each frame, so no entry outlives the objects of its frame.
    struct Tint {
        const Image* image;
        Color color;
    };

    std::shared_ptr<gpu::Context> context;
    std::string assetsDir;
    std::string error;
    std::unique_ptr<gpu::Device> device;
    std::unique_ptr<WorldRenderer> world;
    std::unique_ptr<UiBatch> batch;
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<GlyphAtlas> glyphs;
    std::vector<const Pointer*> pointers;

    // The picture: drawn multisampled (when offered) and resolved into `picture`.
    int width = 0, height = 0, samples = 1;
    // The ms pair exists only with more than one sample, and pictureDepth only with one, when the
    // picture itself is drawn into.
    gpu::Image msColour, msDepth, picture, pictureDepth;
    gpu::Pass drawPass, picturePass;

    Viewport viewport;
    Stats stats;
    std::vector<UiItem> ui;
    std::vector<Tint> tints;
    // Keeps its value after Draw, so that PlacedTriangles knows whether the last frame had a
    // world.
    bool drawWorld = false;
    uint64_t frames = 0;

    // Components are recognised by comparing Type() with these addresses, an exact match: a type
    // with its own TypeInfo is not treated as its base.
    const TypeInfo* imageType = &Image::StaticType();
    const TypeInfo* rawType = &RawImage::StaticType();
    const TypeInfo* textType = &Text::StaticType();
    const TypeInfo* sliderType = &Slider::StaticType();
    const TypeInfo* buttonType = &Button::StaticType();
    const TypeInfo* meshType = &MeshShape::StaticType();
    const TypeInfo* modelType = &ModelRenderer::StaticType();
    const TypeInfo* emitterType = &ParticleEmitter::StaticType();

    bool Start();
    void DropTargets();
    bool EnsureTargets(int w, int h);
    void Draw(Engine& engine, int outputWidth, int outputHeight);
    void Collect(Engine& engine);
    void Visit(GameObject& go, const CanvasRect* parentRect, const Placement& parent);
    Color ButtonTint(const Button& b) const;
    Color TintOf(const Image& image) const;
    Vec2 OutputPoint(const CanvasRect& r, float u, float v) const;
    void Part(const CanvasRect& r, gpu::Image texture, float u0, float v0, float u1, float v1, float tu0, float tv0,
              float tu1, float tv1, Color c);
    void Fill(const CanvasRect& r, float u0, float v0, float u1, float v1, Color c);
    void DrawItem(const UiItem& item);
    void DrawImage(const Image& image, const CanvasRect& rect);
    void DrawSliced(const CanvasRect& rect, const TextureCache::Entry& tex, Color c);
    void DrawRaw(const RawImage& raw, const CanvasRect& rect);
    void DrawText(const Text& text, const CanvasRect& rect);
    void DrawSlider(const Slider& slider, const CanvasRect& rect, bool hasTrack);
    void DrawParticles(const ParticleEmitter& emitter, const CanvasRect& rect);
    void DrawRadial(const CanvasRect& rect, gpu::Image texture, Color c, float amount, int origin);
};

// Builds the device and its users in order of need: the context must be current before the device
// is made, and the others hold on to the device. The constructors report through `error`, so it is
// checked after each one that takes it, and the first failure ends the start.
bool FrameRenderer::Impl::Start() {
    if (!context) {
        if (error.empty()) error = "no drawing context";
        return false;
    }
    if (!context->MakeCurrent()) {
        error = "the drawing context cannot be made current";
        return false;
    }
    device = std::make_unique<gpu::Device>(context->es());
    world = std::make_unique<WorldRenderer>(*device, error);
    if (!error.empty()) return false;
    batch = std::make_unique<UiBatch>(*device, error);
    if (!error.empty()) return false;
    textures = std::make_unique<TextureCache>(*device, assetsDir);
    glyphs = std::make_unique<GlyphAtlas>(*device, assetsDir);
    return true;
}

// Zeroing the handles and the size makes the next EnsureTargets build everything anew, since no
// wanted size then matches. Does nothing when Start failed before making a device.
void FrameRenderer::Impl::DropTargets() {
    if (!device) return;
    device->Destroy(drawPass);
    device->Destroy(picturePass);
    for (gpu::Image i : {msColour, msDepth, picture, pictureDepth}) device->Destroy(i);
    drawPass = picturePass = {};
    msColour = msDepth = picture = pictureDepth = {};
    width = height = 0;
}

// Called on every Draw, but rebuilds only when the size or the sample count differs. The quality
// level is read here each time, so a changed preset takes effect on the next frame.
bool FrameRenderer::Impl::EnsureTargets(int w, int h) {
    const int wanted = MultisampleCount(QualitySettings::GetQualityLevel(), device->software(), device->maxSamples());
    if (w == width && h == height && wanted == samples && picturePass) return true;
    DropTargets();
    samples = wanted;
    gpu::ImageDesc colour;
    colour.width = w;
    colour.height = h;
    colour.renderTarget = true;
    colour.linear = false;
    picture = device->MakeImage(colour);
    gpu::ImageDesc depth = colour;
    depth.format = gpu::PixelFormat::Depth24;
    if (samples > 1) {
        // `picture` was made above, before the sample count goes into the descriptions, and so
        // stays single-sampled: it is what the multisampled image is resolved into. Its pass needs
        // no depth, as nothing is depth-tested there.
        colour.samples = depth.samples = samples;
        msColour = device->MakeImage(colour);
        msDepth = device->MakeImage(depth);
        drawPass = device->MakePass({msColour, msDepth}, error);
        picturePass = device->MakePass({picture, {}}, error);
    } else {
        pictureDepth = device->MakeImage(depth);
        picturePass = device->MakePass({picture, pictureDepth}, error);
        drawPass = picturePass;
    }
    if (!drawPass || !picturePass) {
        error = "the picture of " + std::to_string(w) + " x " + std::to_string(h) + " cannot be made: " + error;
        return false;
    }
    // The size is stored only after success. After a failure it stays 0 x 0, and ReadRgba then
    // gives an empty result.
    width = w;
    height = h;
    return true;
}

FrameRenderer::FrameRenderer(std::shared_ptr<gpu::Context> context, std::string assetsDir)
    : impl_(std::make_unique<Impl>()) {
    impl_->context = std::move(context);
    impl_->assetsDir = std::move(assetsDir);
    // Without a batch ok() is false, whatever stage failed. The device is kept if it was made, so
    // description() can still name it.
    if (!impl_->Start()) {
        impl_->world.reset();
        impl_->batch.reset();
    }
}

// The caches, the batch and the world were built on the device, so they go before it, with the
// context current. When the context is not available the device object is deliberately left
// allocated: the other members are still destroyed with Impl afterwards and may refer to it.
FrameRenderer::~FrameRenderer() {
    Impl& m = *impl_;
    if (!m.device || !m.context || !m.context->MakeCurrent()) {
        // Without its context nothing can be released; the context's end frees it all.
        (void)m.device.release();
        return;
    }
    m.DropTargets();
    m.glyphs.reset();
    m.textures.reset();
    m.batch.reset();
    m.world.reset();
    m.device.reset();
}

bool FrameRenderer::ok() const { return impl_->batch != nullptr && impl_->error.empty(); }
const std::string& FrameRenderer::error() const { return impl_->error; }
std::string FrameRenderer::description() const { return impl_->device ? impl_->device->description() : "none"; }
// The pointers are not owned. ButtonTint reads them during each Draw, so they must stay alive
// until another list replaces them.
void FrameRenderer::SetPointers(std::vector<const Pointer*> pointers) { impl_->pointers = std::move(pointers); }
void FrameRenderer::Draw(Engine& engine, int outputWidth, int outputHeight) {
    impl_->Draw(engine, outputWidth, outputHeight);
}
const Viewport& FrameRenderer::viewport() const { return impl_->viewport; }
const FrameRenderer::Stats& FrameRenderer::stats() const { return impl_->stats; }

void FrameRenderer::ClearCaches() {
    if (!ok() || !impl_->context->MakeCurrent()) return;
    impl_->textures->Clear();
    impl_->glyphs->Clear();
}

void FrameRenderer::Finish() {
    if (ok() && impl_->context->MakeCurrent()) impl_->device->Finish();
}

// Gives the triangles of the last Draw. `out` is emptied in any case, but `viewProjection` keeps
// the caller's values when there was no world to draw.
void FrameRenderer::PlacedTriangles(std::vector<float>& out, std::array<float, 16>& viewProjection) const {
    out.clear();
    if (!ok() || !impl_->drawWorld) return;
    impl_->world->PlacedTriangles(out);
    viewProjection = impl_->world->viewProjection().m;
}

void FrameRenderer::CopyToScreen(int width, int height) {
    Impl& m = *impl_;
    if (!ok() || !m.picturePass || !m.context->MakeCurrent()) return;
    m.device->Blit(m.picturePass, m.width, m.height, gpu::Pass{}, width, height);
}

// `out` gets its full size and zeros first, so a failed read still leaves a buffer of the
// picture's size. ReadPixels gives the bottom row first and the result starts at the top: with a
// height of 3, row 0 is copied from row 2. The size_t casts keep the products out of int range
// limits.
void FrameRenderer::ReadRgba(std::vector<uint8_t>& out) {
    Impl& m = *impl_;
    out.assign(static_cast<size_t>(m.width) * m.height * 4, 0);
    if (!ok() || !m.picturePass || !m.context->MakeCurrent()) return;
    std::vector<uint8_t> rows(out.size());
    m.device->ReadPixels(m.picturePass, m.width, m.height, rows.data());
    const size_t stride = static_cast<size_t>(m.width) * 4;
    for (int y = 0; y < m.height; ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * stride, rows.data() + static_cast<size_t>(m.height - 1 - y) * stride,
                    stride);
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;  // the picture is opaque
}

// Disabled wins over pressed, and pressed over hovered. Hovering is only remembered inside the
// loop, because a later pointer may be the one pressing this button.
Color FrameRenderer::Impl::ButtonTint(const Button& b) const {
    if (!b.CanPress()) return b.disabledColor;
    const GameObject* go = &b.gameObject();
    bool hovered = false;
    for (const Pointer* p : pointers) {
        if (p->pressed() == go) return b.pressedColor;
        hovered = hovered || p->hovered() == go;
    }
    return hovered ? b.highlightedColor : b.normalColor;
}

// If several buttons name the same image, the first one in scene order decides. An image without a
// button keeps its own colour.
Color FrameRenderer::Impl::TintOf(const Image& image) const {
    for (const Tint& t : tints)
        if (t.image == &image) return Multiply(image.color, t.color);
    return image.color;
}

// The output point at (u, v) of `r`: 0..1 across and down its layout rectangle,
// turned with it.
Vec2 FrameRenderer::Impl::OutputPoint(const CanvasRect& r, float u, float v) const {
    Vec2 p{r.x + r.width * u, r.y + r.height * v};
    if (r.turned) p = r.ToCanvas(p);
    return OutputFromCanvas(viewport, p);
}

// The part u0..u1, v0..v1 of `r` showing the texture's part tu0..tu1, tv0..tv1.
void FrameRenderer::Impl::Part(const CanvasRect& r, gpu::Image texture, float u0, float v0, float u1, float v1,
                               float tu0, float tv0, float tu1, float tv1, Color c) {
    // Callers rely on empty parts vanishing here: a nine-slice border of width 0 and a slider at 0
    // both arrive with u0 equal to u1.
    if (u1 <= u0 || v1 <= v0) return;
    const Vec2 corners[4] = {OutputPoint(r, u0, v0), OutputPoint(r, u1, v0), OutputPoint(r, u1, v1),
                             OutputPoint(r, u0, v1)};
    const Vec2 uv[4] = {{tu0, tv0}, {tu1, tv0}, {tu1, tv1}, {tu0, tv1}};
    batch->Quad(texture, corners, uv, c);
}

void FrameRenderer::Impl::Fill(const CanvasRect& r, float u0, float v0, float u1, float v1, Color c) {
    Part(r, {}, u0, v0, u1, v1, 0, 0, 1, 1, c);
}

// Walks depth first and queues a parent before its children, which fixes the UI drawing order. An
// inactive or destroyed object ends the walk for its whole subtree. `rect` must live through the
// recursion below, since `mine`, which the children receive as their parent's rectangle, may point
// to it.
void FrameRenderer::Impl::Visit(GameObject& go, const CanvasRect* parentRect, const Placement& parent) {
    if (go.IsDestroyed() || !go.activeInHierarchy()) return;
    CanvasRect rect;
    const CanvasRect* mine = ObjectRect(go, parentRect, rect, viewport.canvas);
    const Transform& t = go.transform();
    const Placement placement = parent.Child(t.localPosition, t.localRotation, t.localScale);
    bool drawable = false, emits = false;
    for (const auto& c : go.components()) {
        if (!c->enabled()) continue;
        const TypeInfo* type = &c->Type();
        if (type == meshType) {
            // Shapes may be added only when Draw has called world->Begin for this frame, which
            // drawWorld stands for.
            if (drawWorld) world->Add(static_cast<const MeshShape&>(*c), placement);
        } else if (type == modelType) {
            if (drawWorld) world->Add(static_cast<ModelRenderer&>(*c), placement);
        } else if (type == emitterType) {
            // On a UI object the particles are the canvas's, drawn in UI order,
            // wherever its rect lies: they fly beyond it.
            if (go.rect) emits = true;
            else if (drawWorld) world->Add(static_cast<const ParticleEmitter&>(*c), placement);
        } else if (type == buttonType) {
            const auto& b = static_cast<const Button&>(*c);
            // The assigned graphic comes first, then the Image on the button's own object. Tints
            // are gathered during the walk, before any item is drawn, so a button can also colour
            // an image that stands earlier in the scene.
            const Image* target = b.targetGraphic.Live();
            if (!target) target = go.GetComponent<Image>();
            if (target) tints.push_back({target, ButtonTint(b)});
        } else if (type == imageType || type == rawType || type == textType || type == sliderType) {
            drawable = true;
        }
    }
    if (mine && ((drawable && !Offscreen(*mine, viewport.canvas)) || emits)) ui.push_back({&go, *mine});
    // Children are visited even when this object is off the canvas or draws nothing, as their
    // rectangles may lie elsewhere.
    for (const auto& child : go.children()) Visit(*child, mine, placement);
}

// Scene order, as VisitActive walks it, with each object's world placement
// composed on the way down instead of walking up from every shape.
void FrameRenderer::Impl::Collect(Engine& engine) {
    ui.clear();
    tints.clear();
    const Placement root;
    if (Scene* scene = engine.activeScene())
        for (const auto& go : scene->roots()) Visit(*go, nullptr, root);
    // Persistent objects come after the active scene, so their UI items are drawn later.
    for (const auto& go : engine.persistentScene().roots()) Visit(*go, nullptr, root);
}

// Renders one frame, in an order the steps depend on: targets for the current size, counters back
// to zero, world and batch begun, scene collected, batch filled, and only then the drawing. The
// stats are cleared first, so a call that returns early reports zeros and not the previous frame.
void FrameRenderer::Impl::Draw(Engine& engine, int outputWidth, int outputHeight) {
    stats = {};
    if (!batch || !error.empty() || !context->MakeCurrent()) return;
    viewport = FitCanvas(outputWidth, outputHeight);
    if (!EnsureTargets(viewport.width, viewport.height)) return;
    device->ResetCounts();
    textures->ResetUploads();
    glyphs->ResetRenders();
    glyphs->NextFrame();
    // Runs on frames 600, 1200 and so on, before any item of the frame asks for its texture.
    if (++frames % 600 == 0) textures->Prune();

    Camera* camera = Camera::main();
    // A disabled camera counts as none: the background is then opaque black and the world is
    // skipped, but the UI is still drawn.
    if (camera && !camera->isActiveAndEnabled()) camera = nullptr;
    Color background = camera ? camera->backgroundColor : kNoCamera;
    drawWorld = camera != nullptr;
    if (drawWorld) world->Begin(CameraView(*camera, viewport.canvas), Environment::Current());
    batch->Begin();
    Collect(engine);
    for (const UiItem& item : ui) DrawItem(item);

    // Shadows are finished before the picture's pass begins. Inside it the batch follows the
    // world, so the UI lies on top.
    if (drawWorld) world->DrawShadows();
    device->BeginPass(drawPass, 0, 0, viewport.width, viewport.height,
                      {true, true, {background.r, background.g, background.b, 1}});
    if (drawWorld) world->Draw();
    batch->Draw(viewport.width, viewport.height);
    device->EndPass();
    // With one sample both names hold the same pass and there is nothing to resolve.
    if (drawPass.id != picturePass.id)
        device->Blit(drawPass, viewport.width, viewport.height, picturePass, viewport.width, viewport.height);

    const gpu::FrameCounts& counts = device->counts();
    stats.uiObjects = static_cast<int>(ui.size());
    stats.shapes = drawWorld ? world->shapesDrawn() : 0;
    stats.stillShapes = drawWorld ? world->stillShapesDrawn() : 0;
    stats.stillShadows = drawWorld && world->stillShadowsDrawn() ? 1 : 0;
    stats.triangles = drawWorld ? world->triangles() : 0;
    stats.textRenders = glyphs->renders();
    stats.textureUploads = textures->uploads();
    stats.drawCalls = counts.drawCalls;
    stats.stateChanges = counts.pipelineChanges + counts.bindingChanges;
    stats.samples = samples;
}

// Draws an object's components in their list order, which matters for sliders: an enabled Image or
// RawImage before the Slider serves as its track, while one after it comes too late and the slider
// paints a track of its own.
void FrameRenderer::Impl::DrawItem(const UiItem& item) {
    bool hasTrack = false;
    for (const auto& c : item.go->components()) {
        if (!c->enabled()) continue;
        const TypeInfo* type = &c->Type();
        if (type == imageType) {
            DrawImage(static_cast<const Image&>(*c), item.rect);
            hasTrack = true;
        } else if (type == rawType) {
            DrawRaw(static_cast<const RawImage&>(*c), item.rect);
            hasTrack = true;
        } else if (type == textType) {
            DrawText(static_cast<const Text&>(*c), item.rect);
        } else if (type == sliderType) {
            DrawSlider(static_cast<const Slider&>(*c), item.rect, hasTrack);
        } else if (type == emitterType) {
            DrawParticles(static_cast<const ParticleEmitter&>(*c), item.rect);
        }
    }
}

// Canvas particles, each a soft dot: canvas units (y up) about the rect's centre,
// or for world ones about where its rect position puts the parent's anchor.
void FrameRenderer::Impl::DrawParticles(const ParticleEmitter& emitter, const CanvasRect& rect) {
    const gpu::Image dot = world->particles() ? world->particles()->dot() : gpu::Image{};
    Vec2 centre = rect.turned ? rect.ToCanvas({rect.x + rect.width / 2, rect.y + rect.height / 2})
                              : Vec2{rect.x + rect.width / 2, rect.y + rect.height / 2};
    if (emitter.space == ParticleSpace::World && emitter.gameObject().rect) {
        // The rect position has y up and the canvas y down, so undoing it subtracts x and adds y:
        // a centre of (400, 300) with position (30, 20) goes back to (370, 320).
        const Vec2 at = emitter.gameObject().rect->position;
        centre = {centre.x - at.x, centre.y + at.y};
    }
    for (const auto& p : emitter.particles()) {
        const float t = p.age / p.lifetime;
        const Color c = emitter.ColorAt(t);
        const float half = emitter.SizeAt(t) / 2;
        if (c.a < kInvisible || half <= 0) continue;
        const Vec2 at{centre.x + p.position.x, centre.y - p.position.y};
        // Only the centre follows a turned rectangle; the dots themselves stay upright, and so do
        // the particles' offsets from it.
        const Vec2 a = OutputFromCanvas(viewport, {at.x - half, at.y - half});
        const Vec2 b = OutputFromCanvas(viewport, {at.x + half, at.y + half});
        batch->Rect(dot, a.x, a.y, b.x, b.y, 0, 0, 1, 1, c);
    }
}

// Picks one of three ways to draw: a radial fan, a nine-slice, or a single quad that also serves
// linear fills. An image without a sprite name goes the same ways with an empty texture.
void FrameRenderer::Impl::DrawImage(const Image& image, const CanvasRect& rect) {
    const Color c = TintOf(image);
    if (c.a < kInvisible) return;
    static const TextureCache::Entry kNone{};
    const TextureCache::Entry& tex = image.sprite.name.empty() ? kNone : textures->Sprite(image.sprite.name);
    const float amount = image.fillAmount;
    const bool filled = image.imageType == ImageType::Filled && amount < 1;
    if (filled && amount <= 0) return;
    if (filled && image.fillMethod == FillMethod::Radial360) {
        DrawRadial(rect, tex.texture, c, amount, image.fillOrigin);
        return;
    }
    // A Filled image is never sliced, not even at a fill of 1, where `filled` is false. Otherwise
    // its borders would change shape at the moment the bar becomes full.
    if (!filled && tex.texture && tex.border.any() && image.imageType != ImageType::Filled) {
        DrawSliced(rect, tex, c);
        return;
    }
    // The part of the rectangle (and of the picture) a linear fill shows, in 0..1.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (filled && image.fillMethod == FillMethod::Horizontal) {
        // A fill of 0.25 shows u from 0.75 to 1 with origin 1, and from 0 to 0.25 with any other.
        // The same range is used for the texture below, so the picture is uncovered and not
        // squeezed.
        if (image.fillOrigin == 1) u0 = 1 - amount; else u1 = amount;
    } else if (filled && image.fillMethod == FillMethod::Vertical) {
        if (image.fillOrigin == 1) v1 = amount; else v0 = 1 - amount;  // 0: from the bottom up
    }
    Part(rect, tex.texture, u0, v0, u1, v1, u0, v0, u1, v1, c);
}

// Nine-slice: the sprite's borders keep their size (one canvas unit per picture
// pixel, shrunk together when the rectangle is smaller than both borders), the
// edges stretch along their length and the middle both ways.
void FrameRenderer::Impl::DrawSliced(const CanvasRect& rect, const TextureCache::Entry& tex, Color c) {
    const SpriteBorder& b = tex.border;
    float left = b.left, right = b.right, top = b.top, bottom = b.bottom;
    // Borders of 20 and 40 in a width of 30 give k = 0.5 and shrink to 10 and 20. The middle
    // column is then empty.
    if (left + right > rect.width && left + right > 0) {
        const float k = rect.width / (left + right);
        left *= k;
        right *= k;
    }
    if (top + bottom > rect.height && top + bottom > 0) {
        const float k = rect.height / (top + bottom);
        top *= k;
        bottom *= k;
    }
    const float w = std::max(rect.width, 1e-6f), h = std::max(rect.height, 1e-6f);
    const float tw = static_cast<float>(std::max(tex.width, 1)), th = static_cast<float>(std::max(tex.height, 1));
    const float xs[4] = {0, left / w, 1 - right / w, 1};
    const float ys[4] = {0, top / h, 1 - bottom / h, 1};
    // Texture fractions use the borders at full size, so a shrunk border still shows all of its
    // part of the picture.
    const float us[4] = {0, b.left / tw, 1 - b.right / tw, 1};
    const float vs[4] = {0, b.top / th, 1 - b.bottom / th, 1};
    // The stretched middle pieces sample from half a texel inside their part of the
    // picture, so filtering never blends the borders' pixels into them.
    const float mu0 = us[1] + 0.5f / tw, mu1 = std::max(mu0, us[2] - 0.5f / tw);
    // With 64 rows and borders of 16 the middle samples from 16.5 / 64 to 47.5 / 64. When less
    // than one texel lies between the borders, the max stops the range from running backwards.
    const float mv0 = vs[1] + 0.5f / th, mv1 = std::max(mv0, vs[2] - 0.5f / th);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const float u0 = col == 1 ? mu0 : us[col], u1 = col == 1 ? mu1 : us[col + 1];
            const float v0 = row == 1 ? mv0 : vs[row], v1 = row == 1 ? mv1 : vs[row + 1];
            Part(rect, tex.texture, xs[col], ys[row], xs[col + 1], ys[row + 1], u0, v0, u1, v1, c);
        }
}

void FrameRenderer::Impl::DrawRadial(const CanvasRect& rect, gpu::Image texture, Color c, float amount, int origin) {
    // Clockwise on screen from the origin's side: 0 bottom, 1 right, 2 top, 3 left.
    static constexpr float kStart[4] = {180, 90, 0, 270};
    // An origin outside 0..3 takes the nearest valid side. Origin 0 with a fill of 0.25 starts at
    // 180 degrees and sweeps 90: the fan runs from the middle of the bottom through the bottom
    // left corner to the middle of the left side, two triangles in all.
    const float start = kStart[std::clamp(origin, 0, 3)];
    const float sweep = 360.0f * amount;
    std::vector<Vec2> fan;
    fan.push_back(EdgePoint(start));
    // The square's corners lie at 45, 135, 225 and 315 degrees.
    for (float corner = 45; corner < 360 * 2; corner += 90) {
        // The loop covers two turns because a sweep can pass 360: from 270 with a sweep of 350 it
        // picks up the corners at 315, 405, 495 and 585.
        if (corner <= start) continue;
        if (corner >= start + sweep) break;
        fan.push_back(EdgePoint(corner));
    }
    fan.push_back(EdgePoint(start + sweep));
    auto vertex = [&](Vec2 uv) {
        const Vec2 p = OutputPoint(rect, uv.x, uv.y);
        // The fan point serves as both place and texture coordinate, so the picture keeps its
        // position while the sweep uncovers it.
        UiBatch::Vertex v{p.x, p.y, uv.x, uv.y, {}};
        UiBatch::Pack(c, v.rgba);
        return v;
    };
    const UiBatch::Vertex centre = vertex({0.5f, 0.5f});
    for (size_t i = 0; i + 1 < fan.size(); ++i) batch->Triangle(texture, centre, vertex(fan[i]), vertex(fan[i + 1]));
}

// Unlike DrawImage, this draws nothing when there is no texture, and it takes no button tint.
void FrameRenderer::Impl::DrawRaw(const RawImage& raw, const CanvasRect& rect) {
    if (raw.color.a < kInvisible) return;
    const TextureCache::Entry& tex = textures->Raw(raw.texture);
    if (!tex.texture) return;
    Part(rect, tex.texture, 0, 0, 1, 1, 0, 0, 1, 1, raw.color);
}

void FrameRenderer::Impl::DrawText(const Text& text, const CanvasRect& rect) {
    if (text.text.empty() || text.color.a < kInvisible || text.fontSize <= 0) return;
    const float s = viewport.scale;
    const float outW = rect.width * s, outH = rect.height * s;
    // Glyphs are laid out at their final size in output pixels, so they need no scaling later: a
    // font size of 24 at scale 1.5 asks for 36. Tiny text is held at 1 pixel.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(text.fontSize * s)));
    const int wrapWidth = text.wrap ? std::max(1, static_cast<int>(outW)) : 0;
    // Alignments count row by row, three to a row: value 5 has column 2 and row 1, right and
    // middle.
    const int column = static_cast<int>(text.alignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(text.alignment) / 3;     // 0 upper, 1 middle, 2 lower
    const GlyphAtlas::Block& block = glyphs->Layout(text.text, pixelSize, wrapWidth, column);
    if (block.quads.empty()) return;
    const float w = static_cast<float>(block.width), h = static_cast<float>(block.height);
    // The block's top left in output pixels of the unturned layout.
    float x = rect.x * s, y = rect.y * s;
    // For text wider than the rectangle the difference is negative, so centred text sticks out
    // equally on both sides and right-aligned text to the left.
    if (column == 1) x += (outW - w) * 0.5f;
    if (column == 2) x += outW - w;
    if (row == 1) y += (outH - h) * 0.5f;
    if (row == 2) y += outH - h;
    const gpu::Image page = glyphs->page();
    if (rect.turned) {
        // Placed in the unturned layout, then turned with it; not cut at the rectangle.
        for (const GlyphAtlas::Quad& q : block.quads) {
            // ToCanvas turns points in canvas units, so the pixel positions are divided by the
            // scale first; OutputFromCanvas applies it again.
            const float gx0 = (x + q.x0) / s, gy0 = (y + q.y0) / s, gx1 = (x + q.x1) / s, gy1 = (y + q.y1) / s;
            const Vec2 corners[4] = {OutputFromCanvas(viewport, rect.ToCanvas({gx0, gy0})),
                                     OutputFromCanvas(viewport, rect.ToCanvas({gx1, gy0})),
                                     OutputFromCanvas(viewport, rect.ToCanvas({gx1, gy1})),
                                     OutputFromCanvas(viewport, rect.ToCanvas({gx0, gy1}))};
            const Vec2 uv[4] = {{q.u0, q.v0}, {q.u1, q.v0}, {q.u1, q.v1}, {q.u0, q.v1}};
            batch->Quad(page, corners, uv, text.color);
        }
        return;
    }
    // Centring can give half pixels, as (101 - 50) * 0.5 = 25.5; rounding the block's origin keeps
    // the glyphs from being shifted by a fraction of a pixel.
    x = std::round(x);
    y = std::round(y);
    // Text larger than its rectangle is cut at the rectangle (and the canvas).
    const float cx0 = std::max(0.0f, std::ceil(rect.x * s)), cy0 = std::max(0.0f, std::ceil(rect.y * s));
    // The cut is rounded inwards, up at the left and top and down at the right and bottom: edges
    // at 10.4 and 50.6 allow pixels 11 to 50.
    const float cx1 = std::min(static_cast<float>(viewport.width), std::floor((rect.x + rect.width) * s));
    const float cy1 = std::min(static_cast<float>(viewport.height), std::floor((rect.y + rect.height) * s));
    for (const GlyphAtlas::Quad& q : block.quads) {
        float x0 = x + q.x0, y0 = y + q.y0, x1 = x + q.x1, y1 = y + q.y1;
        float u0 = q.u0, v0 = q.v0, u1 = q.u1, v1 = q.v1;
        if (x1 <= cx0 || y1 <= cy0 || x0 >= cx1 || y0 >= cy1) continue;
        // Cut the quad and its texture part alike.
        const float du = (u1 - u0) / (x1 - x0), dv = (v1 - v0) / (y1 - y0);
        if (x0 < cx0) { u0 += (cx0 - x0) * du; x0 = cx0; }
        // With x0 = 95, x1 = 105 and cx1 = 100 half the quad goes, and u1 moves back by 5 * du,
        // half the texture span. The steps du and dv come from the uncut quad, so both ends can be
        // cut in turn without distorting the glyph.
        if (x1 > cx1) { u1 -= (x1 - cx1) * du; x1 = cx1; }
        if (y0 < cy0) { v0 += (cy0 - y0) * dv; y0 = cy0; }
        if (y1 > cy1) { v1 -= (y1 - cy1) * dv; y1 = cy1; }
        batch->Rect(page, x0, y0, x1, y1, u0, v0, u1, v1, text.color);
    }
}

// Track and fill take the middle half of the rectangle's height, and the handle is centred on the
// value, so at 0 and 1 half of it reaches past the end. A slider that is not interactable has its
// colours darkened to 0.6, with alpha unchanged.
void FrameRenderer::Impl::DrawSlider(const Slider& slider, const CanvasRect& rect, bool hasTrack) {
    const float t = slider.normalizedValue();
    const float dim = slider.interactable ? 1.0f : 0.6f;
    auto shade = [dim](Color c) { return Color{c.r * dim, c.g * dim, c.b * dim, c.a}; };
    if (!hasTrack) Fill(rect, 0, 0.25f, 1, 0.75f, shade(kSliderTrack));
    Fill(rect, 0, 0.25f, t, 0.75f, shade(kSliderFill));
    // The handle: as tall as 1.2 times the bar, at least 4 canvas units wide, with a dark rim.
    const float hw = std::max(4.0f, rect.height * 0.6f) / std::max(rect.width, 1e-6f);
    // Fill takes fractions of the rectangle, so one canvas unit has a different size in each
    // direction. In a bar of 200 x 20 the rim is 0.005 across and 0.05 down, and the handle's
    // width is 12 / 200 = 0.06.
    const float rim = 1.0f / std::max(rect.width, 1e-6f), rimV = 1.0f / std::max(rect.height, 1e-6f);
    // The larger dark quad goes first; the handle then covers all of it but the rim.
    Fill(rect, t - hw * 0.5f - rim, -0.1f - rimV, t + hw * 0.5f + rim, 1.1f + rimV, {0.2f, 0.2f, 0.2f, 1});
    Fill(rect, t - hw * 0.5f, -0.1f, t + hw * 0.5f, 1.1f, shade(kSliderHandle));
}

}  // namespace engine::render
