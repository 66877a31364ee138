// FollowCamera: keeps its own camera object behind the player and looking at
// her. The target is the car while it is driven, else the mother while she is
// active, else the car if it is about. The camera eases towards the target plus
// `offset` (`carOffset` for the car, taken in the car's own frame when
// `carOffsetTurns`, so it rides behind the car; the offset of the first of
// `zones` that holds the mother while she walks there), closing the gap at `smoothing`
// per second of game time, and looks at the target raised by `lookHeight`. It
// moves only the object it is on: a guide view that another camera shows is left
// alone, and the main view is where the player is when it comes back.
//
// It keeps out of walls: with `avoidWalls`, when a solid collider stands between
// the point it looks at and where it would be, it comes in along that line to
// `wallMargin` in front of the solid, on the player's side, and eases back out
// once the way is clear.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "game/controls/camera_zone.h"
#include "game/controls/car_driver.h"

namespace game {

class FollowCamera : public engine::Component {
    CRADLE_COMPONENT(FollowCamera)
public:
    engine::Ref<engine::GameObject> player;  // the mother
    engine::Ref<CarDriver> car;
    engine::Vec3 offset{0, 9, -12};
    engine::Vec3 carOffset{0, 7, -13};
    bool carOffsetTurns = true;
    float lookHeight = 1;
    float smoothing = 3;  // 1/s; 0 snaps to the target each frame
    bool snapOnStart = true;
    bool avoidWalls = true;
    float wallMargin = 0.3f;  // metres kept between the camera and a wall in its way
    std::vector<engine::Ref<CameraZone>> zones;  // places framed closer (rooms)

    // What the camera follows now, or null.
    engine::GameObject* Target() const;
    // Where the camera heads for to see `target`.
    engine::Vec3 Goal(const engine::GameObject& target) const;

    void Start() override;
    void LateUpdate() override;
    // Jumps to the target at once (the level moved the player far).
    void Snap();

private:
    void Look(const engine::GameObject& target);
    // `place`, or the nearest point to it on the player's side of any solid in
    // the way from where the camera looks at `target`.
    engine::Vec3 InView(const engine::GameObject& target, engine::Vec3 place) const;
};

}  // namespace game
