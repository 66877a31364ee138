// Pointer: the mouse (or one finger) on the canvas. It finds the topmost UI object
// under the point that takes the pointer, tracks hover and press for the buttons'
// tints, sends OnPointerDown/OnPointerUp to the pressed object's components, drags
// sliders, turns a down and up on the same button into a click, and when no UI
// takes the point taps the nearest world object whose collider the camera ray hits.
//
// What takes the pointer: an object active in the hierarchy with an enabled Image
// whose raycastTarget is on, an enabled RawImage or Text, or a Button or Slider;
// the last one in draw order wins, so a full-screen panel blocks what lies below.
// A press on a label goes to the nearest ancestor with a Button or Slider. The
// object pressed and those of its ancestors whose rectangles hold the point (up to
// that control, when there is one) hear OnPointerDown and, later, OnPointerUp,
// wherever the pointer comes up: a held control (a pedal) may carry a label.
#pragma once

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/render/viewport.h"

namespace engine {
class Engine;
class Slider;
}

namespace engine::render {

class Pointer {
public:
    // Positions are canvas coordinates (see viewport.h: CanvasFromOutput) on a
    // canvas of this size (the screen's shape decides it).
    void SetCanvas(CanvasSize canvas) { canvas_ = canvas; }
    void Move(Engine& engine, Vec2 canvas);
    void Down(Engine& engine, Vec2 canvas);
    void Up(Engine& engine, Vec2 canvas);

    // The UI object under the pointer that takes it, while it lives; else null.
    GameObject* hovered() const { return hovered_.Live(); }
    // The UI object the pointer went down on and has not come up from; else null.
    GameObject* pressed() const { return pressed_.Live(); }
    bool isDown() const { return down_; }
    Vec2 position() const { return position_; }

    // The topmost UI object at a canvas point that takes the pointer, or null.
    static GameObject* UiObjectAt(Engine& engine, Vec2 canvas, CanvasSize canvasSize = {});
    // The nearest world object with an enabled 3D collider that the main camera's
    // ray through the point hits, or null.
    static GameObject* WorldObjectAt(Engine& engine, Vec2 canvas, CanvasSize canvasSize = {});

private:
    void DragSlider(Vec2 canvas);
    // OnPointerUp to everything that heard the last OnPointerDown.
    void ReleaseHeld();

    Ref<GameObject> hovered_;
    Ref<GameObject> pressed_;
    Ref<Slider> dragging_;
    std::vector<Ref<GameObject>> notified_;  // heard OnPointerDown; hear OnPointerUp
    Vec2 position_;
    CanvasSize canvas_;
    bool down_ = false;
};

}  // namespace engine::render
