// Fills written straight into an ARGB surface: exactly the pixels whose centres
// lie inside, for every span length (the vector loops and their tails), blends
// rounded as SDL's software renderer rounds them, and nothing past the clip.
#include "engine/render/pixel_canvas.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstring>

namespace {

using engine::render::PixelCanvas;

class PixelCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        ASSERT_NE(surface, nullptr);
        ASSERT_TRUE(PixelCanvas::Supports(surface));
        Clear();
    }
    void TearDown() override { SDL_FreeSurface(surface); }
    void Clear() { SDL_FillRect(surface, nullptr, 0xFF000000u); }
    uint32_t At(int x, int y) const {
        uint32_t p;
        std::memcpy(&p, static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch + x * 4, 4);
        return p;
    }
    int Lit(int y) const {
        int n = 0;
        for (int x = 0; x < kW; ++x) n += At(x, y) != 0xFF000000u;
        return n;
    }

    static constexpr int kW = 64, kH = 16;
    SDL_Surface* surface = nullptr;
};

TEST_F(PixelCanvasTest, SpansOfEveryLengthCoverExactlyTheirPixels) {
    PixelCanvas canvas(surface);
    for (int len = 1; len <= 40; ++len) {
        for (Uint8 alpha : {Uint8{255}, Uint8{128}}) {
            SCOPED_TRACE(::testing::Message() << "length " << len << ", alpha " << int(alpha));
            Clear();
            canvas.FillRect({3, 2, static_cast<float>(len), 1}, {255, 255, 255, alpha});
            EXPECT_EQ(Lit(2), len);
            EXPECT_EQ(At(2, 2), 0xFF000000u);
            EXPECT_NE(At(3, 2), 0xFF000000u);
            EXPECT_NE(At(3 + len - 1, 2), 0xFF000000u);
            EXPECT_EQ(At(3 + len, 2), 0xFF000000u);
            EXPECT_EQ(Lit(1) + Lit(3), 0);
        }
    }
}

TEST_F(PixelCanvasTest, EdgesFollowThePixelCentres) {
    PixelCanvas canvas(surface);
    canvas.FillRect({10.4f, 0, 10.2f, 1}, {255, 0, 0, 255});  // centres 10.5 .. 20.5 lie inside
    EXPECT_EQ(Lit(0), 11);
    EXPECT_EQ(At(10, 0), 0xFFFF0000u);
    EXPECT_EQ(At(20, 0), 0xFFFF0000u);
    // Two triangles sharing a diagonal cover a square once, with no gap.
    Clear();
    canvas.FillTriangle({4, 4}, {12, 4}, {12, 12}, {0, 255, 0, 128});
    canvas.FillTriangle({4, 4}, {12, 12}, {4, 12}, {0, 255, 0, 128});
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x) EXPECT_EQ(At(x, y), 0xFF008000u) << x << "," << y;
    EXPECT_EQ(Lit(3) + Lit(12), 0);
}

TEST_F(PixelCanvasTest, BlendsRoundLikeSdl) {
    PixelCanvas canvas(surface);
    SDL_FillRect(surface, nullptr, 0xFF204060u);
    canvas.FillRect({0, 0, kW, 1}, {200, 100, 0, 51});
    // dst + (src - dst) * a / 255 per channel: 0x20 -> 66, 0x40 -> 71, 0x60 -> 77.
    const uint32_t p = At(17, 0);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 32 + (200 - 32) * 51 / 255.0, 1);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 64 + (100 - 64) * 51 / 255.0, 1);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 96 - 96 * 51 / 255.0, 1);
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_EQ(At(5, 0), p);  // the vector body and the scalar tail agree
    EXPECT_EQ(At(kW - 1, 0), p);
}

TEST_F(PixelCanvasTest, NothingIsWrittenOutsideTheClip) {
    PixelCanvas canvas(surface);
    canvas.SetClip({8, 4, 16, 4});
    canvas.FillRect({-1000, -1000, 5000, 5000}, {255, 255, 255, 255});
    canvas.FillTriangle({-1e5f, -1e5f}, {1e5f, 0}, {0, 1e5f}, {255, 255, 255, 255});
    canvas.FillTriangle({NAN, 0}, {3, 3}, {5, 9}, {255, 255, 255, 255});
    int lit = 0;
    for (int y = 0; y < kH; ++y) lit += Lit(y);
    EXPECT_EQ(lit, 16 * 4);
    EXPECT_NE(At(8, 4), 0xFF000000u);
    EXPECT_EQ(At(7, 4), 0xFF000000u);
    EXPECT_EQ(At(24, 7), 0xFF000000u);
}

}  // namespace
