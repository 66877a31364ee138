// FloorSurface: what a stretch of floor is made of, for the sound of steps on it
// and for where the music is. The floor covers a box in its object's local space
// (`center`, `size`); where boxes overlap, the smallest one that holds a point
// wins, so a rug on a wooden floor or a road across the grass needs no cut-out.
// Outside every box the floor is grass.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"

namespace game {

class FloorSurface : public engine::Component {
    CRADLE_COMPONENT(FloorSurface)
public:
    static constexpr const char* kSurfaces[] = {"wood", "tile", "grass", "road"};
    static constexpr const char* kDefault = "grass";

    std::string surface = kDefault;  // one of kSurfaces
    engine::Vec3 size{1, 1, 1};      // local extent of the box the floor covers
    engine::Vec3 center{0, 0, 0};    // local centre of that box

    // The surface under a world point: the smallest box of an active floor that holds it.
    static std::string_view Under(engine::Vec3 world);
    // Whether the box holds the world point; its volume in world units when it does, else a negative number.
    float Holds(engine::Vec3 world) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace game
