// Helpers for the renderer tests: a probe component that counts what reaches it
// (clicks through its registered operation, pointer down and up, taps, slider
// changes), an engine entering one scene written inline as JSON, an assets folder
// of solid-colour sprites made by the test, and off-screen frames read back pixel
// by pixel.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/screenshot.h"
#include "engine/render/ui_layout.h"
#include "tests/engine/platform/temp_dir.h"

namespace render_test {

class RenderTestProbe : public engine::Component {
    CRADLE_COMPONENT(RenderTestProbe)
public:
    int clicks = 0, downs = 0, ups = 0, taps = 0, changes = 0;

    void Click() { ++clicks; }
    void Changed() { ++changes; }
    void OnPointerDown() override { ++downs; }
    void OnPointerUp() override { ++ups; }
    void OnTap() override { ++taps; }
};

using Rgb = engine::render::OffscreenFrame::Rgb;

// Writes a solid-colour PNG of w x h to `path`.
void WriteSolidPng(const std::string& path, int w, int h, Rgb colour);
// Writes a PNG of w x h whose pixel (x, y) (from the top left) is colourAt(x, y).
void WritePng(const std::string& path, int w, int h, const std::function<Rgb(int, int)>& colourAt);

class RenderFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;

    RenderFixture();

    // Builds the scene `objects` (a JSON array of objects), enters it, runs a frame.
    void Enter(const std::string& objectsJson);
    engine::GameObject& Obj(const std::string& path);
    template <class T>
    T& Comp(const std::string& path) {
        T* c = Obj(path).GetComponent<T>();
        if (!c) ADD_FAILURE() << "no " << T::kTypeName << " at " << path;
        return *c;
    }

    // Draws the current frame off-screen at this size (kept for pixel checks).
    engine::render::OffscreenFrame& Draw(int width = 1280, int height = 720);
    Rgb Pixel(int x, int y) const { return frame->Pixel(x, y); }
    // Pixels of the last frame inside [x0, x1) x [y0, y1) for which `pred` holds.
    int Count(int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& pred) const;
    // The same over the whole frame outside that box.
    int CountOutside(int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& pred) const;

    engine::testing::TempDir assets;  // sprites/red.png, sprites/blue.png
    std::string modelsDir;            // set: the engines' models come from this folder
    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<engine::render::OffscreenFrame> frame;
};

inline bool IsBlack(Rgb c) { return c.r < 8 && c.g < 8 && c.b < 8; }
inline bool NotBlack(Rgb c) { return !IsBlack(c); }
inline bool IsRed(Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; }
inline bool IsGreen(Rgb c) { return c.g > 200 && c.r < 60 && c.b < 60; }
inline bool IsBlue(Rgb c) { return c.b > 200 && c.r < 60 && c.g < 60; }

}  // namespace render_test
