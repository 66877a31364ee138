#include "engine/render/pixel_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace engine::render {

namespace {

uint32_t Argb(SDL_Color c) {
    return 0xFF000000u | (static_cast<uint32_t>(c.r) << 16) | (static_cast<uint32_t>(c.g) << 8) | c.b;
}

// The first pixel whose centre is at or past `edge`.
int FirstCentre(float edge) {
    if (!(edge > -1e6f)) return -1000000;  // also NaN
    if (edge > 1e6f) return 1000000;
    return static_cast<int>(std::ceil(edge - 0.5f));
}

// The same for coordinates known to lie well within the int range (triangles come
// clipped to a band around the canvas).
int FastCentre(float edge) {
    const float t = edge - 0.5f;
    const int i = static_cast<int>(t);
    return i + (t > static_cast<float>(i));
}

}  // namespace

bool PixelCanvas::Supports(const SDL_Surface* surface) {
    return surface && surface->format && surface->format->format == SDL_PIXELFORMAT_ARGB8888 && surface->pixels;
}

PixelCanvas::PixelCanvas(SDL_Surface* surface)
    : pixels_(static_cast<uint8_t*>(surface->pixels)),
      pitch_(surface->pitch),
      width_(surface->w),
      height_(surface->h),
      clip_{0, 0, surface->w, surface->h} {}

void PixelCanvas::SetClip(const SDL_Rect& clip) {
    const SDL_Rect whole{0, 0, width_, height_};
    if (!SDL_IntersectRect(&whole, &clip, &clip_)) clip_ = {0, 0, 0, 0};
}

namespace {

// Sixteen bytes (four pixels) at a time in the compiler's portable vectors.
using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Words16 = uint16_t __attribute__((vector_size(32)));
using Pixels4 = uint32_t __attribute__((vector_size(16)));
using Pixels8 = uint32_t __attribute__((vector_size(32)));
using Bytes32 = uint8_t __attribute__((vector_size(32)));
using Words32 = uint16_t __attribute__((vector_size(64)));

// One row of pixels [x0, x1) of `row`, already clipped.
[[gnu::always_inline]] inline void FillSpan(uint32_t* row, int x0, int x1, uint32_t argb, uint8_t alpha) {
    if (x0 >= x1) return;
    uint32_t* p = row + x0;
    int n = x1 - x0;
    if (alpha == 255) {
        // Whole vectors, then one last vector ending at the span's end (writing a few
        // pixels twice costs nothing for an opaque fill); short spans by four and one.
        const Pixels8 fill8 = {argb, argb, argb, argb, argb, argb, argb, argb};
        if (n >= 8) {
            uint32_t* end = p + n;
            for (; n >= 8; n -= 8, p += 8) std::memcpy(p, &fill8, sizeof fill8);
            if (n > 0) std::memcpy(end - 8, &fill8, sizeof fill8);
            return;
        }
        const Pixels4 fill4 = {argb, argb, argb, argb};
        if (n >= 4) {
            std::memcpy(p, &fill4, sizeof fill4);
            std::memcpy(p + n - 4, &fill4, sizeof fill4);
            return;
        }
        for (; n > 0; --n) *p++ = argb;
        return;
    }
    // dst = src * a + dst * (1 - a) per channel, rounded (x / 255 as (x + x / 256) / 256).
    const uint16_t a = alpha, inv = static_cast<uint16_t>(255 - alpha);
    const uint16_t sb = static_cast<uint16_t>((argb & 0xFF) * a + 128),
                   sg = static_cast<uint16_t>(((argb >> 8) & 0xFF) * a + 128),
                   sr = static_cast<uint16_t>(((argb >> 16) & 0xFF) * a + 128);
    // The bytes of an ARGB8888 pixel in memory: B, G, R, A on little-endian machines.
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
    const Words16 src = {sb, sg, sr, 0, sb, sg, sr, 0, sb, sg, sr, 0, sb, sg, sr, 0};
#else
    const Words16 src = {0, sr, sg, sb, 0, sr, sg, sb, 0, sr, sg, sb, 0, sr, sg, sb};
#endif
    const Words32 src8 = __builtin_shufflevector(src, src, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1,
                                                 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const Pixels8 opaque8 = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u,
                             0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    for (; n >= 8; n -= 8, p += 8) {
        Bytes32 d;
        std::memcpy(&d, p, sizeof d);
        Words32 w = __builtin_convertvector(d, Words32) * inv + src8;
        w = (w + (w >> 8)) >> 8;
        Pixels8 out = reinterpret_cast<Pixels8>(__builtin_convertvector(w, Bytes32)) | opaque8;
        std::memcpy(p, &out, sizeof out);
    }
    const Pixels4 opaque = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    for (; n >= 4; n -= 4, p += 4) {
        Bytes16 d;
        std::memcpy(&d, p, sizeof d);
        Words16 w = __builtin_convertvector(d, Words16) * inv + src;
        w = (w + (w >> 8)) >> 8;
        Pixels4 out = reinterpret_cast<Pixels4>(__builtin_convertvector(w, Bytes16)) | opaque;
        std::memcpy(p, &out, sizeof out);
    }
    for (; n > 0; --n, ++p) {
        const uint32_t d = *p;
        uint32_t r = ((d >> 16) & 0xFF) * inv + sr;
        uint32_t g = ((d >> 8) & 0xFF) * inv + sg;
        uint32_t b = (d & 0xFF) * inv + sb;
        r = (r + (r >> 8)) >> 8;
        g = (g + (g >> 8)) >> 8;
        b = (b + (b >> 8)) >> 8;
        *p = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

}  // namespace

// The two loops that fill a frame get a wider-vector build where the processor
// has one, picked once at start-up.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define CRADLE_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define CRADLE_WIDE_VECTORS
#endif

CRADLE_WIDE_VECTORS
void PixelCanvas::FillRect(const SDL_FRect& r, SDL_Color color) {
    if (color.a == 0 || !(r.w > 0) || !(r.h > 0)) return;
    const int x0 = FirstCentre(r.x), x1 = FirstCentre(r.x + r.w);
    const int y0 = std::max(FirstCentre(r.y), clip_.y), y1 = std::min(FirstCentre(r.y + r.h), clip_.y + clip_.h);
    const uint32_t argb = Argb(color);
    const int cx0 = std::max(x0, clip_.x), cx1 = std::min(x1, clip_.x + clip_.w);
    for (int y = y0; y < y1; ++y)
        FillSpan(reinterpret_cast<uint32_t*>(pixels_ + static_cast<size_t>(y) * pitch_), cx0, cx1, argb, color.a);
}

CRADLE_WIDE_VECTORS
void PixelCanvas::FillTriangle(SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, SDL_Color color) {
    if (color.a == 0) return;
    // Top to bottom.
    if (b.y < a.y) std::swap(a, b);
    if (c.y < a.y) std::swap(a, c);
    if (c.y < b.y) std::swap(b, c);
    if (!(c.y > a.y)) return;  // flat, or not a number
    if (!(a.y > -1e6f) || !(c.y < 1e6f)) return;  // far outside any picture, or not a number
    const int y0 = std::max(FastCentre(a.y), clip_.y), y1 = std::min(FastCentre(c.y), clip_.y + clip_.h);
    if (y0 >= y1) return;
    const uint32_t argb = Argb(color);
    const float longSlope = (c.x - a.x) / (c.y - a.y);
    const float upperSlope = b.y > a.y ? (b.x - a.x) / (b.y - a.y) : 0;
    const float lowerSlope = c.y > b.y ? (c.x - b.x) / (c.y - b.y) : 0;
    // Whether the middle corner lies left of the long edge: then the short edges bound the left.
    const bool middleLeft = b.x < a.x + (b.y - a.y) * longSlope;
    const int yb = std::clamp(FastCentre(b.y), y0, y1);
    const int cx0 = clip_.x, cx1 = clip_.x + clip_.w;
    // The upper part (the short edge from a to b), then the lower one (b to c). One
    // loop, not a helper, so that it is built with this function's vector width.
    for (int half = 0; half < 2; ++half) {
        const int from = half == 0 ? y0 : yb, to = half == 0 ? yb : y1;
        const float ox = half == 0 ? a.x : b.x, oy = half == 0 ? a.y : b.y;
        const float slope = half == 0 ? upperSlope : lowerSlope;
        for (int y = from; y < to; ++y) {
            const float yc = static_cast<float>(y) + 0.5f;
            const float xl = a.x + (yc - a.y) * longSlope, xs = ox + (yc - oy) * slope;
            const float left = middleLeft ? xs : xl, right = middleLeft ? xl : xs;
            FillSpan(reinterpret_cast<uint32_t*>(pixels_ + static_cast<size_t>(y) * pitch_),
                     std::max(FastCentre(left), cx0), std::min(FastCentre(right), cx1), argb, color.a);
        }
    }
}

}  // namespace engine::render
