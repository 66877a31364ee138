/*
 * Draws one frame of an engine: letterbox bars, background, the world's meshes, then the UI over
 * them. A single walk of the object trees hands meshes to the world painter and gathers UI
 * rectangles and button tints into lists; the UI is painted from those lists once the walk is
 * done. Layout stays in canvas units until the viewport's scale and offset turn it into output
 * pixels. Plain boxes may be written straight into the target surface while pictures and text go
 * through SDL, so the two paths have to be kept in order by flushing.
 */
#include "engine/render/frame_renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include <SDL.h>

#include "engine/core/engine.h"
#include "engine/render/camera_view.h"
#include "engine/render/pixel_canvas.h"
#include "engine/render/pointer.h"
#include "engine/render/text_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/render/ui_layout.h"
#include "engine/render/world_painter.h"
#include "engine/ui/button.h"
#include "engine/ui/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/mesh_shape.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace engine::render {

std::string GameAssetsDir() { return std::string(CRADLE_SOURCE_DIR) + "/assets"; }

namespace {

const SDL_Color kBars{0, 0, 0, 255};
const Color kNoCamera{0, 0, 0, 1};
const Color kSliderTrack{0.25f, 0.25f, 0.28f, 0.9f};
const Color kSliderFill{0.30f, 0.72f, 0.36f, 1};
const Color kSliderHandle{0.97f, 0.97f, 0.97f, 1};
constexpr float kInvisible = 1.0f / 512;  // alpha below this draws nothing

// Clamping comes before the cast because a float outside the range of uint8_t has no defined
// conversion. Adding 0.5 rounds to nearest: 0.5 becomes 127.5, then 128. An alpha just under
// kInvisible comes to about 0.498 of a step and rounds to 0, so skipping it loses nothing.
uint8_t Channel(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
SDL_Color ToSdl(Color c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }
Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

bool Offscreen(const CanvasRect& r) {
    // A turned rectangle's x, y, width and height describe its layout before turning, so comparing
    // them with the canvas edges could drop something that is visible. Just its size is tested.
    if (r.turned) return r.width <= 0 || r.height <= 0;
    return r.width <= 0 || r.height <= 0 || r.x >= kCanvasWidth || r.y >= kCanvasHeight || r.x + r.width <= 0 ||
           r.y + r.height <= 0;
}

// The point where the ray from the centre of the unit square at clockwise screen
// angle `deg` (0 up, 90 right) leaves the square.
SDL_FPoint EdgePoint(float deg) {
    const float rad = deg * kDegToRad;
    const float dx = std::sin(rad), dy = -std::cos(rad);
    // Scales the direction until its longer component is 0.5, which puts the point on the border.
    // At 45 degrees both components are about 0.707 long, t is about 0.707 and the result is the
    // corner (1, 0). The longer component is at least about 0.707, so the division cannot be by
    // zero.
    const float t = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
    return {0.5f + dx * t, 0.5f + dy * t};
}

}  // namespace

// Holds the caches and the working state of a frame. The renderer, pointer and target surface are
// raw pointers that are not freed here, so they must outlive their use in Draw. The vectors are
// members so that their memory is reused from frame to frame.
struct FrameRenderer::Impl {
    Impl(SDL_Renderer* r, std::string dir) : renderer(r), textures(r, dir), texts(r, dir) {}

    struct UiItem {
        GameObject* go;
        CanvasRect rect;
    };
    // Keyed by the image's address, since a button may tint an image that sits on another object.
    struct Tint {
        const Image* image;
        Color color;
    };

    SDL_Renderer* renderer;
    TextureCache textures;
    TextCache texts;
    WorldPainter world;
    const Pointer* pointer = nullptr;
    SDL_Surface* target = nullptr;
    std::optional<PixelCanvas> pixels;  // over `target` during a Draw
    Viewport viewport;
    Stats stats;
    std::vector<UiItem> ui;
    std::vector<Tint> tints;
    std::vector<SDL_Vertex> fan;
    std::vector<int> fanIndices;
    uint64_t frames = 0;

    // Components are matched by the address of their TypeInfo, and the static_casts in Visit and
    // DrawItem rest on that match. A component that reports a different TypeInfo is passed over.
    const TypeInfo* imageType = &Image::StaticType();
    const TypeInfo* rawType = &RawImage::StaticType();
    const TypeInfo* textType = &Text::StaticType();
    const TypeInfo* sliderType = &Slider::StaticType();
    const TypeInfo* buttonType = &Button::StaticType();
    const TypeInfo* meshType = &MeshShape::StaticType();

    void Draw(Engine& engine, int outputWidth, int outputHeight);
    void Collect(Engine& engine, bool drawWorld);
    void Visit(GameObject& go, const CanvasRect* parentRect, const WorldPainter::Placement& parent, bool drawWorld);
    Color ButtonTint(const Button& b) const;
    Color TintOf(const Image& image) const;
    SDL_FRect ToOutput(const CanvasRect& r) const;
    SDL_FPoint OutputPoint(const CanvasRect& r, float u, float v) const;
    void Fill(const SDL_FRect& r, Color c);
    void DrawQuad(const CanvasRect& r, SDL_Texture* texture, float u0, float v0, float u1, float v1, Color c);
    void DrawItem(const UiItem& item);
    void DrawImage(const Image& image, const CanvasRect& rect);
    void DrawRaw(const RawImage& raw, const CanvasRect& rect);
    void DrawText(const Text& text, const CanvasRect& rect);
    void DrawSlider(const Slider& slider, const CanvasRect& rect, bool hasTrack);
    void DrawRadial(const CanvasRect& rect, const TextureCache::Entry& tex, Color c, float amount, int origin);
};

FrameRenderer::FrameRenderer(SDL_Renderer* renderer, std::string assetsDir)
    : impl_(std::make_unique<Impl>(renderer, std::move(assetsDir))) {}

FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::SetPointer(const Pointer* pointer) { impl_->pointer = pointer; }
void FrameRenderer::SetTargetSurface(SDL_Surface* surface) { impl_->target = surface; }
void FrameRenderer::Draw(Engine& engine, int outputWidth, int outputHeight) {
    impl_->Draw(engine, outputWidth, outputHeight);
}
const Viewport& FrameRenderer::viewport() const { return impl_->viewport; }
const FrameRenderer::Stats& FrameRenderer::stats() const { return impl_->stats; }
void FrameRenderer::ClearCaches() {
    impl_->textures.Clear();
    impl_->texts.Clear();
}

Color FrameRenderer::Impl::ButtonTint(const Button& b) const {
    // The order decides which state wins: disabled beats pressed, and pressed beats hovered.
    // Without a pointer, a button that can be pressed shows its normal colour.
    if (!b.CanPress()) return b.disabledColor;
    const GameObject* go = &b.gameObject();
    if (pointer && pointer->pressed() == go) return b.pressedColor;
    if (pointer && pointer->hovered() == go) return b.highlightedColor;
    return b.normalColor;
}

Color FrameRenderer::Impl::TintOf(const Image& image) const {
    // The first match wins, so when two buttons target one image, the button visited first sets
    // its tint. The tint multiplies the image's own colour: 0.5 times 0.8 gives 0.4 in a channel.
    for (const Tint& t : tints)
        if (t.image == &image) return Multiply(image.color, t.color);
    return image.color;
}

SDL_FRect FrameRenderer::Impl::ToOutput(const CanvasRect& r) const {
    // Ignores any turn. At scale 2 with the viewport at x = 10, canvas x 100 lands at output x
    // 210.
    const float s = viewport.scale;
    return {static_cast<float>(viewport.x) + r.x * s, static_cast<float>(viewport.y) + r.y * s, r.width * s,
            r.height * s};
}

// The output point at (u, v) of `r`: 0..1 across and down its layout rectangle,
// turned with it.
SDL_FPoint FrameRenderer::Impl::OutputPoint(const CanvasRect& r, float u, float v) const {
    if (!r.turned) {
        const SDL_FRect out = ToOutput(r);
        return {out.x + out.w * u, out.y + out.h * v};
    }
    const Vec2 p = r.ToCanvas({r.x + r.width * u, r.y + r.height * v});
    return {static_cast<float>(viewport.x) + p.x * viewport.scale, static_cast<float>(viewport.y) + p.y * viewport.scale};
}

// The part u0..u1, v0..v1 of `r` (and of the texture, when there is one) as two
// triangles, tinted `c`: how turned pictures and boxes are drawn.
void FrameRenderer::Impl::DrawQuad(const CanvasRect& r, SDL_Texture* texture, float u0, float v0, float u1, float v1,
                                   Color c) {
    const SDL_Color color = ToSdl(c);
    // The corners run clockwise from the upper left, and the two triangles share the diagonal from
    // 0 to 2. Each pair serves both as the place in the rectangle and as the texture coordinate,
    // so a partial quad shows the matching part of the picture without stretching it.
    const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    SDL_Vertex quad[4];
    for (int i = 0; i < 4; ++i) quad[i] = {OutputPoint(r, uv[i].x, uv[i].y), color, uv[i]};
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    // The tint travels in the vertex colours, so the modulation left by an earlier copy of this
    // cached texture is set back to neutral.
    if (texture) {
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer, texture, quad, 4, kIndices, 6);
}

void FrameRenderer::Impl::Fill(const SDL_FRect& r, Color c) {
    const SDL_Color s = ToSdl(c);
    if (pixels) {
        SDL_RenderFlush(renderer);  // keep the order of anything SDL still holds
        pixels->FillRect(r, s);
        return;
    }
    SDL_SetRenderDrawBlendMode(renderer, s.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, s.r, s.g, s.b, s.a);
    SDL_RenderFillRectF(renderer, &r);
}

void FrameRenderer::Impl::Visit(GameObject& go, const CanvasRect* parentRect, const WorldPainter::Placement& parent,
                                bool drawWorld) {
    // Returning here leaves out the whole subtree, not just this object.
    if (go.IsDestroyed() || !go.activeInHierarchy()) return;
    CanvasRect rect;
    const CanvasRect* mine = ObjectRect(go, parentRect, rect);
    const Transform& t = go.transform();
    // Composed even for objects without a mesh, because the children build their own placement on
    // it.
    const WorldPainter::Placement placement = parent.Child(t.localPosition, t.localRotation, t.localScale);
    bool drawable = false;
    for (const auto& c : go.components()) {
        if (!c->enabled()) continue;
        const TypeInfo* type = &c->Type();
        if (type == meshType) {
            if (drawWorld) world.Add(static_cast<const MeshShape&>(*c), placement);
        } else if (type == buttonType) {
            const auto& b = static_cast<const Button&>(*c);
            // Without a live target graphic, the button tints an image on its own object. The tint
            // is stored rather than applied, since the target may lie anywhere in the tree;
            // painting starts after the walk, when the tints are complete.
            const Image* target = b.targetGraphic.Live();
            if (!target) target = go.GetComponent<Image>();
            if (target) tints.push_back({target, ButtonTint(b)});
        } else if (type == imageType || type == rawType || type == textType || type == sliderType) {
            drawable = true;
        }
    }
    // One entry per object, however many drawable components it has; DrawItem goes through them
    // again. The entry goes in before the children's, so children paint over their parent. An
    // object that is off the canvas is left out, but its children are still visited, as they may
    // reach onto it.
    if (drawable && mine && !Offscreen(*mine)) ui.push_back({&go, *mine});
    for (const auto& child : go.children()) Visit(*child, mine, placement, drawWorld);
}

// Scene order, as VisitActive walks it, with each object's world placement
// composed on the way down instead of walking up from every shape.
void FrameRenderer::Impl::Collect(Engine& engine, bool drawWorld) {
    ui.clear();
    tints.clear();
    const WorldPainter::Placement root;
    if (Scene* scene = engine.activeScene())
        for (const auto& go : scene->roots()) Visit(*go, nullptr, root, drawWorld);
    // Visited last, so the persistent scene's UI lies over that of the active scene.
    for (const auto& go : engine.persistentScene().roots()) Visit(*go, nullptr, root, drawWorld);
}

void FrameRenderer::Impl::Draw(Engine& engine, int outputWidth, int outputHeight) {
    stats = {};
    textures.ResetUploads();
    texts.ResetRenders();
    texts.NextFrame();
    if (++frames % 600 == 0) textures.Prune();
    viewport = Letterbox(outputWidth, outputHeight);
    pixels.reset();
    // Direct pixel access needs a supported surface of exactly the output's size, as both paths
    // share output coordinates. Otherwise pixels stays empty and Fill goes through SDL.
    if (PixelCanvas::Supports(target) && target->w == outputWidth && target->h == outputHeight) pixels.emplace(target);

    SDL_RenderSetClipRect(renderer, nullptr);
    const SDL_Rect canvas{viewport.x, viewport.y, viewport.width, viewport.height};
    // The bars are cleared before the clip is narrowed to the canvas. When the canvas covers the
    // whole output, the background fill overwrites every pixel and no clear is needed.
    if (canvas.x > 0 || canvas.y > 0 || canvas.w < outputWidth || canvas.h < outputHeight) {
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, kBars.r, kBars.g, kBars.b, kBars.a);
        SDL_RenderClear(renderer);
    }
    SDL_RenderSetClipRect(renderer, &canvas);
    // Direct writes do not pass through SDL's clip, so the pixel canvas is given the same one.
    if (pixels) pixels->SetClip(canvas);

    Camera* camera = Camera::main();
    // A disabled main camera counts as none: the background is black and no meshes are drawn, but
    // the UI still appears.
    if (camera && !camera->isActiveAndEnabled()) camera = nullptr;
    Color background = camera ? camera->backgroundColor : kNoCamera;
    background.a = 1;
    const SDL_FRect whole{static_cast<float>(canvas.x), static_cast<float>(canvas.y), static_cast<float>(canvas.w),
                          static_cast<float>(canvas.h)};
    Fill(whole, background);

    // Begin has to precede Collect, because the walk already adds shapes to the painter.
    if (camera) world.Begin(CameraView(*camera));
    Collect(engine, camera != nullptr);
    if (camera) {
        // Whatever SDL still has queued, such as the bars, must reach the surface before the
        // painter is given direct access to it.
        if (pixels) SDL_RenderFlush(renderer);
        world.Draw(renderer, viewport, pixels ? &*pixels : nullptr);
        stats.triangles = world.triangles();
    }
    for (const UiItem& item : ui) DrawItem(item);
    stats.uiObjects = static_cast<int>(ui.size());
    stats.textRenders = texts.renders();
    stats.textureUploads = textures.uploads();
    SDL_RenderSetClipRect(renderer, nullptr);
    pixels.reset();
}

void FrameRenderer::Impl::DrawItem(const UiItem& item) {
    // Components paint in their order on the object. A picture listed before a slider serves as
    // its track, and DrawSlider then leaves out its own.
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
        }
    }
}

void FrameRenderer::Impl::DrawImage(const Image& image, const CanvasRect& rect) {
    const Color c = TintOf(image);
    if (c.a < kInvisible) return;
    const TextureCache::Entry& tex = image.sprite.name.empty() ? TextureCache::Entry{} : textures.Sprite(image.sprite.name);
    SDL_FRect out = ToOutput(rect);
    const float amount = image.fillAmount;
    // An amount of 1 or more is drawn as a plain image and 0 or less draws nothing, so the fill
    // code below works with amounts strictly between 0 and 1.
    const bool filled = image.imageType == ImageType::Filled && amount < 1;
    if (filled && amount <= 0) return;
    if (filled && image.fillMethod == FillMethod::Radial360) {
        DrawRadial(rect, tex, c, amount, image.fillOrigin);
        return;
    }
    // The part of the rectangle (and of the picture) a linear fill shows, in 0..1.
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (filled && image.fillMethod == FillMethod::Horizontal) {
        // With an amount of 0.25, origin 1 shows 0.75 to 1, the right quarter; any other origin
        // shows 0 to 0.25, the left quarter.
        if (image.fillOrigin == 1) u0 = 1 - amount; else u1 = amount;
    } else if (filled && image.fillMethod == FillMethod::Vertical) {
        if (image.fillOrigin == 1) v1 = amount; else v0 = 1 - amount;  // 0: from the bottom up
    }
    if (rect.turned) {
        DrawQuad(rect, tex.texture, u0, v0, u1, v1, c);
        return;
    }
    const SDL_FRect part{out.x + out.w * u0, out.y + out.h * v0, out.w * (u1 - u0), out.h * (v1 - v0)};
    // Without a texture the image is a plain box in its tint, cut by the fill like a picture.
    if (!tex.texture) {
        Fill(part, c);
        return;
    }
    const SDL_Color s = ToSdl(c);
    SDL_SetTextureColorMod(tex.texture, s.r, s.g, s.b);
    SDL_SetTextureAlphaMod(tex.texture, s.a);
    if (!filled) {
        SDL_RenderCopyF(renderer, tex.texture, nullptr, &part);
        return;
    }
    // The source is in whole texels: a quarter of a 64 texel wide picture from the left is x 0,
    // width 16. The minimum of 1 keeps a very small fill from rounding to an empty source.
    const SDL_Rect src{static_cast<int>(std::lround(tex.width * u0)), static_cast<int>(std::lround(tex.height * v0)),
                       std::max(1, static_cast<int>(std::lround(tex.width * (u1 - u0)))),
                       std::max(1, static_cast<int>(std::lround(tex.height * (v1 - v0))))};
    SDL_RenderCopyF(renderer, tex.texture, &src, &part);
}

void FrameRenderer::Impl::DrawRadial(const CanvasRect& rect, const TextureCache::Entry& tex, Color c, float amount,
                                     int origin) {
    // Clockwise on screen from the origin's side: 0 bottom, 1 right, 2 top, 3 left.
    static constexpr float kStart[4] = {180, 90, 0, 270};
    const float start = kStart[std::clamp(origin, 0, 3)];
    // Half a fill from the bottom runs from 180 to 360 degrees. The points are the centre, the
    // bottom middle, the lower left and upper left corners and the top middle, which make three
    // triangles around the centre.
    const float sweep = 360.0f * amount;
    fan.clear();
    fanIndices.clear();
    const SDL_Color color = ToSdl(c);
    auto add = [&](SDL_FPoint uv) {
        SDL_Vertex v;
        v.position = OutputPoint(rect, uv.x, uv.y);
        v.color = color;
        v.tex_coord = uv;
        fan.push_back(v);
    };
    add({0.5f, 0.5f});
    add(EdgePoint(start));
    // The square's corners lie at 45, 135, 225 and 315 degrees.
    for (float corner = 45; corner < 360 * 2; corner += 90) {
        // Corners strictly between start and end are added, so an end that falls on a corner is
        // not added twice. The loop runs past 360 because a sweep may: from 270 it can reach
        // almost 630.
        if (corner <= start) continue;
        if (corner >= start + sweep) break;
        add(EdgePoint(corner));
    }
    add(EdgePoint(start + sweep));
    for (int i = 1; i + 1 < static_cast<int>(fan.size()); ++i) {
        fanIndices.push_back(0);
        fanIndices.push_back(i);
        fanIndices.push_back(i + 1);
    }
    if (tex.texture) {
        SDL_SetTextureColorMod(tex.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex.texture, 255);
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer, tex.texture, fan.data(), static_cast<int>(fan.size()), fanIndices.data(),
                       static_cast<int>(fanIndices.size()));
}

void FrameRenderer::Impl::DrawRaw(const RawImage& raw, const CanvasRect& rect) {
    if (raw.color.a < kInvisible) return;
    const TextureCache::Entry& tex = textures.Raw(raw.texture);
    // Unlike an image without a sprite, a raw image without a texture draws nothing, not even a
    // box.
    if (!tex.texture) return;
    const SDL_Color s = ToSdl(raw.color);
    SDL_SetTextureColorMod(tex.texture, s.r, s.g, s.b);
    SDL_SetTextureAlphaMod(tex.texture, s.a);
    if (rect.turned) {
        DrawQuad(rect, tex.texture, 0, 0, 1, 1, raw.color);
        return;
    }
    const SDL_FRect out = ToOutput(rect);
    SDL_RenderCopyF(renderer, tex.texture, nullptr, &out);
}

void FrameRenderer::Impl::DrawText(const Text& text, const CanvasRect& rect) {
    if (text.text.empty() || text.color.a < kInvisible || text.fontSize <= 0) return;
    const SDL_FRect out = ToOutput(rect);
    // Text is rendered at its final pixel size instead of being stretched: size 20 at scale 1.5 is
    // rendered at 30.
    const int pixelSize = std::max(1, static_cast<int>(std::lround(text.fontSize * viewport.scale)));
    const int wrapWidth = text.wrap ? std::max(1, static_cast<int>(out.w)) : 0;
    // Relies on the alignment values running row by row, three to a row: 5 gives column 2 and row
    // 1, the middle right.
    const int column = static_cast<int>(text.alignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(text.alignment) / 3;     // 0 upper, 1 middle, 2 lower
    // The colour is not part of the lookup. It is applied when the texture is drawn, so a colour
    // change needs no new rendering.
    const TextCache::Entry& e = texts.Get(text.text, pixelSize, wrapWidth, column);
    if (!e.texture) return;
    const float w = static_cast<float>(e.width), h = static_cast<float>(e.height);
    SDL_FRect dst{out.x, out.y, w, h};
    if (column == 1) dst.x = out.x + (out.w - w) * 0.5f;
    if (column == 2) dst.x = out.x + out.w - w;
    if (row == 1) dst.y = out.y + (out.h - h) * 0.5f;
    if (row == 2) dst.y = out.y + out.h - h;
    if (rect.turned) {
        // Placed in the unturned layout, then turned with it; not cut at the rectangle.
        const float s = viewport.scale;
        // The copy keeps the turn of rect. Offsets and sizes are divided by the scale because
        // OutputPoint multiplies by it again: 30 output pixels at scale 2 are 15 canvas units.
        CanvasRect placed = rect;
        placed.x = rect.x + (dst.x - out.x) / s;
        placed.y = rect.y + (dst.y - out.y) / s;
        placed.width = w / s;
        placed.height = h / s;
        DrawQuad(placed, e.texture, 0, 0, 1, 1, text.color);
        return;
    }
    // Whole pixel positions keep the unscaled copy from being resampled between pixels.
    dst.x = std::round(dst.x);
    dst.y = std::round(dst.y);
    const SDL_Color s = ToSdl(text.color);
    SDL_SetTextureColorMod(e.texture, s.r, s.g, s.b);
    SDL_SetTextureAlphaMod(e.texture, s.a);
    const bool overflows = dst.x < out.x || dst.y < out.y || dst.x + w > out.x + out.w || dst.y + h > out.y + out.h;
    if (!overflows) {
        SDL_RenderCopyF(renderer, e.texture, nullptr, &dst);
        return;
    }
    // Text larger than its rectangle is cut at the rectangle (and the canvas).
    const SDL_Rect canvas{viewport.x, viewport.y, viewport.width, viewport.height};
    // Rounded inwards so that no pixel outside the rectangle is touched: from 10.4 with width 20,
    // the box starts at 11 and is 19 wide. A box that ends up empty fails the intersection and
    // nothing is drawn.
    const SDL_Rect box{static_cast<int>(std::ceil(out.x)), static_cast<int>(std::ceil(out.y)),
                       static_cast<int>(std::floor(out.x + out.w)) - static_cast<int>(std::ceil(out.x)),
                       static_cast<int>(std::floor(out.y + out.h)) - static_cast<int>(std::ceil(out.y))};
    SDL_Rect clip;
    if (!SDL_IntersectRect(&canvas, &box, &clip)) return;
    SDL_RenderSetClipRect(renderer, &clip);
    SDL_RenderCopyF(renderer, e.texture, nullptr, &dst);
    // Items drawn later in the frame count on the canvas clip, so it is put back.
    SDL_RenderSetClipRect(renderer, &canvas);
}

void FrameRenderer::Impl::DrawSlider(const Slider& slider, const CanvasRect& rect, bool hasTrack) {
    const SDL_FRect out = ToOutput(rect);
    const float t = slider.normalizedValue();
    const float dim = slider.interactable ? 1.0f : 0.6f;
    auto shade = [dim](Color c) { return Color{c.r * dim, c.g * dim, c.b * dim, c.a}; };
    // For a 200 by 20 rectangle at t = 0.25, the bar is 10 high and filled for 50, and the handle
    // is 12 by 24, centred at 50. At either end, half the handle reaches past the rectangle.
    const float barH = out.h * 0.5f;
    if (!hasTrack) Fill({out.x, out.y + (out.h - barH) * 0.5f, out.w, barH}, shade(kSliderTrack));
    Fill({out.x, out.y + (out.h - barH) * 0.5f, out.w * t, barH}, shade(kSliderFill));
    const float handleH = out.h * 1.2f, handleW = std::max(4.0f, out.h * 0.6f);
    const float cx = out.x + out.w * t;
    // One pixel larger on each side and painted first, so it remains as an outline around the
    // handle.
    Fill({cx - handleW * 0.5f - 1, out.y + (out.h - handleH) * 0.5f - 1, handleW + 2, handleH + 2},
         {0.2f, 0.2f, 0.2f, 1});
    Fill({cx - handleW * 0.5f, out.y + (out.h - handleH) * 0.5f, handleW, handleH}, shade(kSliderHandle));
}

}  // namespace engine::render
