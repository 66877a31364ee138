/*
 * Answers which floor lies under a point by asking each enabled floor in a shared list. OnEnable
 * and OnDisable keep that list, Holds tests one box and returns its volume, and Under keeps the
 * smallest.
 */
#include "game/sound/floor_surface.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace game {

CRADLE_REGISTER(FloorSurface)

namespace {

// The floors of active objects, in the order they came on.
std::vector<const FloorSurface*>& Live() {
    static std::vector<const FloorSurface*> floors;
    return floors;
}

void CheckData(const FloorSurface& f, std::vector<std::string>& faults) {
    const auto& names = FloorSurface::kSurfaces;
    if (std::find(std::begin(names), std::end(names), f.surface) == std::end(names))
        faults.push_back("surface \"" + f.surface + "\" is none of wood, tile, grass, road");
    if (!(f.size.x >= 0 && f.size.y >= 0 && f.size.z >= 0)) faults.push_back("size has a negative side");
}

}  // namespace

void FloorSurface::reflect(engine::Reflection<FloorSurface>& r) {
    r.field("surface", &FloorSurface::surface)
        .field("size", &FloorSurface::size)
        .field("center", &FloorSurface::center)
        .check(&CheckData);
}

void FloorSurface::OnEnable() { Live().push_back(this); }

// The list holds plain pointers, so a floor has to leave it before it is destroyed.
void FloorSurface::OnDisable() { std::erase(Live(), this); }

float FloorSurface::Holds(engine::Vec3 world) const {
    const engine::Vec3 d = transform().InverseTransformPoint(world) - center;
    // Edges count as inside. The miss value is negative because a flat box has a volume of 0 and
    // may still hold a point.
    if (!(std::fabs(d.x) <= size.x / 2 && std::fabs(d.y) <= size.y / 2 && std::fabs(d.z) <= size.z / 2)) return -1;
    const engine::Vec3 s = transform().lossyScale();
    // The absolute value keeps a mirrored object, with a negative scale, from looking like a miss.
    return std::fabs(size.x * s.x * size.y * s.y * size.z * s.z);
}

std::string_view FloorSurface::Under(engine::Vec3 world) {
    const FloorSurface* best = nullptr;
    float bestVolume = 0;
    for (const FloorSurface* f : Live()) {
        const float v = f->Holds(world);
        // A 2 x 1 x 3 rug (6) beats a 10 x 1 x 10 floor (100). On equal volumes the floor enabled
        // first stays.
        if (v >= 0 && (!best || v < bestVolume)) {
            best = f;
            bestVolume = v;
        }
    }
    // The view points into the floor's own string, so copy it if it must outlive that floor or a
    // change to it.
    return best ? std::string_view(best->surface) : std::string_view(kDefault);
}

}  // namespace game
