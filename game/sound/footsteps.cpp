/*
 * Adds up horizontal distance between frames and sounds a step when a stride is full. Update
 * measures and accumulates, Step looks up the floor and plays, and ClipsFor maps the floor's name
 * to its clips. Standing or being placed resets the distance, so each walk begins alike.
 */
#include "game/sound/footsteps.h"

#include <cmath>

#include "engine/time/time.h"
#include "game/sound/floor_surface.h"

namespace game {

CRADLE_REGISTER(Footsteps)

namespace {

// The first step of a walk comes after half a stride: a foot lifts at once.
constexpr float kFirstStep = 0.5f;

float Horizontal(engine::Vec3 d) { return std::sqrt(d.x * d.x + d.z * d.z); }

}  // namespace

void Footsteps::reflect(engine::Reflection<Footsteps>& r) {
    r.field("source", &Footsteps::source)
        .field("wood", &Footsteps::wood)
        .field("tile", &Footsteps::tile)
        .field("grass", &Footsteps::grass)
        .field("road", &Footsteps::road)
        .field("stride", &Footsteps::stride)
        .field("minSpeed", &Footsteps::minSpeed)
        .field("maxStep", &Footsteps::maxStep)
        .field("steps", &Footsteps::steps)
        .field("lastSurface", &Footsteps::lastSurface);
}

void Footsteps::OnEnable() {
    last_ = transform().position();
    // With the default stride of 0.75 this starts at 0.375, leaving another 0.375 m to the first
    // step.
    walked_ = stride * (1 - kFirstStep);
}

void Footsteps::Update() {
    const float dt = engine::Time::deltaTime();
    if (!(dt > 0)) return;
    const engine::Vec3 now = transform().position();
    const float moved = Horizontal(now - last_);
    last_ = now;
    if (moved > maxStep || moved / dt < minSpeed) {
        walked_ = stride * (1 - kFirstStep);  // standing, or placed: the next walk starts afresh
        return;
    }
    walked_ += moved;
    // The stride test also keeps fmod from dividing by zero, which would turn walked_ into NaN.
    if (stride > 0 && walked_ >= stride) {
        // Keeps the remainder so that steps stay evenly spaced: 0.80 leaves 0.05. A frame covering
        // several strides still sounds one step.
        walked_ = std::fmod(walked_, stride);
        Step();
    }
}

const std::vector<engine::SoundClip>& Footsteps::ClipsFor(const std::string& surface) const {
    if (surface == "wood") return wood;
    if (surface == "tile") return tile;
    if (surface == "road") return road;
    // Any other name falls back to grass.
    return grass;
}

void Footsteps::Step() {
    lastSurface = std::string(FloorSurface::Under(transform().position()));
    // The count and lastSurface are updated even when no source or clip can sound.
    ++steps;
    engine::AudioSource* s = source.Live();
    if (!s) return;
    const auto& clips = ClipsFor(lastSurface);
    if (clips.empty()) return;
    if (s->clips != clips) s->clips = clips;  // only on a change of floor: a step allocates nothing
    s->Play();
}

}  // namespace game
