// ParticleEmitter: a small effect of many short-lived points (sparkles, bubbles,
// steam, confetti), all of it scene data. Particles leave the emitter at `rate`
// a second and in bursts, fly out along a cone about the object's up axis (or
// in every direction), fall with `gravity`, and grow and fade from their start
// size and colour to their end ones over a lifetime drawn between two bounds.
// The simulation runs on scaled time, so pausing the game (time scale 0) holds
// every particle still. Each emitter draws from its own seeded random source,
// so a run replays exactly, and keeps its particles in a fixed pool of
// `maxCount`, so a warm frame allocates nothing.
//
// World-space particles stay where they were emitted as the object moves;
// local-space ones move with it. On a UI object (one with a rect) the emitter
// works in canvas units (y up) and is drawn with the UI: local particles about
// the rect's centre, world ones in the parent's rect, where the rect stood.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/platform/random.h"

namespace engine {

enum class EmitterShape { Cone, Sphere };  // a cone of `spread` degrees about local up, or every direction
enum class ParticleSpace { World, Local };
enum class ParticleBlend { Alpha, Additive };

class ParticleEmitter : public Component {
    CRADLE_COMPONENT(ParticleEmitter)
public:
    // The largest pool an emitter may ask for.
    static constexpr int kMaxPool = 10000;

    float rate = 10;               // particles a second while playing
    int burst = 0;                 // particles emitted at once by Play and by Burst
    int maxCount = 100;            // live particles at most; emission waits while the pool is full
    Vec2 lifetime{1, 1};           // seconds: min, max
    Vec2 speed{1, 1};              // start speed, units a second: min, max
    EmitterShape shape = EmitterShape::Cone;
    float spread = 25;             // cone half-angle, degrees (0: straight up)
    float radius = 0;              // particles start anywhere within this distance of the object
    Vec3 gravity{0, 0, 0};         // acceleration, units a second squared
    float startSize = 0.2f, endSize = 0.2f;  // billboard diameter over life
    Color startColor{1, 1, 1, 1}, endColor{1, 1, 1, 0};
    ParticleSpace space = ParticleSpace::World;
    ParticleBlend blend = ParticleBlend::Alpha;
    bool looping = true;           // else the emitter plays `duration` seconds, then stops emitting
    float duration = 1;            // seconds of emission of a one-shot emitter
    bool playOnEnable = true;
    int seed = 1;                  // the emitter's random source starts from this

    // One live particle. Positions are world ones in world space, else relative to
    // the object; on the canvas, relative to the parent's rect (world) or to the
    // object's rect (local), from its position.
    struct Particle {
        Vec3 position;
        Vec3 velocity;
        float age = 0;
        float lifetime = 1;
    };

    // Starts emitting (anew for a one-shot emitter) and emits the burst.
    void Play();
    // Stops emitting; particles alive live out their lives.
    void Stop();
    // Emits `burst` particles now.
    void Burst();
    // Emits `count` particles now (as many as the pool has room for).
    void Emit(int count);
    // Removes every live particle.
    void Clear();

    bool playing() const { return playing_; }
    int liveCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Size and colour of a particle at `t` of its life (0 born, 1 gone).
    float SizeAt(float t) const;
    Color ColorAt(float t) const;

    // Advances the simulation by `dt` seconds (Update does so with the frame's scaled time).
    void Step(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Describe(json& v) const override;

private:
    void Reserve();
    void EmitOne();
    bool onCanvas() const;

    SmallRandom random_;  // one per emitter, and scenes hold many emitters
    std::vector<Particle> particles_;
    float pending_ = 0;     // emission owed to the rate, in particles
    float playedFor_ = 0;   // seconds since Play
    bool playing_ = false;
};

}  // namespace engine

CRADLE_ENUM(engine::EmitterShape, "Cone", "Sphere")
CRADLE_ENUM(engine::ParticleSpace, "World", "Local")
CRADLE_ENUM(engine::ParticleBlend, "Alpha", "Additive")
