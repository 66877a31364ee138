/*
 * Runs one emitter's particles in a packed vector. Update hands the frame's delta to Step, which
 * first ages and moves what is alive, then turns `rate` into a fractional debt and pays it off in
 * whole particles through EmitOne. Burst and Emit reach EmitOne without looking at `playing_`, so
 * they work on a stopped emitter too. EmitOne itself does not check for room: its callers hold the
 * pool to `maxCount`, clamped anew at each use.
 */
#include "engine/particles/particle_emitter.h"

#include <algorithm>
#include <cmath>

#include "engine/time/time.h"

namespace engine {

CRADLE_REGISTER(ParticleEmitter)

namespace {

// std::to_string writes six decimals, so the zeros go first and then a bare point: 2.5 comes as
// "2.500000" and leaves as "2.5", while 3 passes through "3." to "3".
std::string Number(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void CheckData(const ParticleEmitter& e, std::vector<std::string>& faults) {
    // The comparison is negated so that NaN fails it; `rate < 0` would let NaN through.
    if (!(e.rate >= 0) || !std::isfinite(e.rate)) faults.push_back("rate: must be 0 or more, not " + Number(e.rate));
    if (e.burst < 0) faults.push_back("burst: must be 0 or more, not " + std::to_string(e.burst));
    if (e.maxCount < 1 || e.maxCount > ParticleEmitter::kMaxPool)
        faults.push_back("maxCount: must be 1 to " + std::to_string(ParticleEmitter::kMaxPool) + ", not " +
                         std::to_string(e.maxCount));
    // Only the upper bound needs the finite test, since the lower one is already held between 0
    // and it.
    if (!(e.lifetime.x > 0) || !(e.lifetime.y >= e.lifetime.x) || !std::isfinite(e.lifetime.y))
        faults.push_back("lifetime: must be [min, max] seconds with 0 < min <= max, not [" + Number(e.lifetime.x) +
                         ", " + Number(e.lifetime.y) + "]");
    if (!(e.speed.x >= 0) || !(e.speed.y >= e.speed.x) || !std::isfinite(e.speed.y))
        faults.push_back("speed: must be [min, max] with 0 <= min <= max, not [" + Number(e.speed.x) + ", " +
                         Number(e.speed.y) + "]");
    if (!(e.spread >= 0 && e.spread <= 180)) faults.push_back("spread: must be 0 to 180 degrees, not " + Number(e.spread));
    if (!(e.radius >= 0) || !std::isfinite(e.radius)) faults.push_back("radius: must be 0 or more, not " + Number(e.radius));
    if (!Finite(e.gravity)) faults.push_back("gravity: must be a finite vector");
    if (!(e.startSize >= 0) || !std::isfinite(e.startSize))
        faults.push_back("startSize: must be 0 or more, not " + Number(e.startSize));
    if (!(e.endSize >= 0) || !std::isfinite(e.endSize))
        faults.push_back("endSize: must be 0 or more, not " + Number(e.endSize));
    // A looping emitter does not use `duration`, so its value is not checked there.
    if (!e.looping && !(e.duration > 0))
        faults.push_back("duration: a one-shot emitter must emit for more than 0 seconds, not " + Number(e.duration));
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

void ParticleEmitter::reflect(Reflection<ParticleEmitter>& r) {
    r.field("rate", &ParticleEmitter::rate)
        .field("burst", &ParticleEmitter::burst)
        .field("maxCount", &ParticleEmitter::maxCount)
        .field("lifetime", &ParticleEmitter::lifetime)
        .field("speed", &ParticleEmitter::speed)
        .field("shape", &ParticleEmitter::shape)
        .field("spread", &ParticleEmitter::spread)
        .field("radius", &ParticleEmitter::radius)
        .field("gravity", &ParticleEmitter::gravity)
        .field("startSize", &ParticleEmitter::startSize)
        .field("endSize", &ParticleEmitter::endSize)
        .field("startColor", &ParticleEmitter::startColor)
        .field("endColor", &ParticleEmitter::endColor)
        .field("space", &ParticleEmitter::space)
        .field("blend", &ParticleEmitter::blend)
        .field("looping", &ParticleEmitter::looping)
        .field("duration", &ParticleEmitter::duration)
        .field("playOnEnable", &ParticleEmitter::playOnEnable)
        .field("seed", &ParticleEmitter::seed)
        .field("liveCount", +[](const ParticleEmitter& e) { return e.liveCount(); })
        .field("playing", +[](const ParticleEmitter& e) { return e.playing(); })
        .op("Play", &ParticleEmitter::Play)
        .op("Stop", &ParticleEmitter::Stop)
        .op("Burst", &ParticleEmitter::Burst)
        .op("Emit", &ParticleEmitter::Emit)
        .op("Clear", &ParticleEmitter::Clear)
        .op("SetEnabled", &Component::SetEnabled)
        .check(&CheckData);
}

// Going through uint32_t keeps a negative seed from being sign-extended: -1 becomes 4294967295.
// This is the one place that seeds, so a later change of `seed` does not restart the sequence.
void ParticleEmitter::Awake() { random_.Seed(static_cast<uint64_t>(static_cast<uint32_t>(seed))); }

void ParticleEmitter::OnEnable() {
    Reserve();
    if (playOnEnable) Play();
}

// Particles of a hidden emitter are gone: a fresh activation starts clean.
void ParticleEmitter::OnDisable() {
    Clear();
    // Without this an emitter with `playOnEnable` off would resume emitting when enabled again.
    playing_ = false;
}

void ParticleEmitter::Update() { Step(Time::deltaTime()); }

// The clamp comes before the cast, as a negative count would turn into a huge size. Reserving
// never shrinks the pool, so a lowered `maxCount` takes effect through the checks in Emit and
// Step.
void ParticleEmitter::Reserve() { particles_.reserve(static_cast<size_t>(std::clamp(maxCount, 1, kMaxPool))); }

void ParticleEmitter::Play() {
    Reserve();
    playing_ = true;
    // The clock and the debt restart before the burst, while particles already alive stay and take
    // up room in the pool.
    playedFor_ = 0;
    pending_ = 0;
    Burst();
}

void ParticleEmitter::Stop() { playing_ = false; }

void ParticleEmitter::Burst() { Emit(burst); }

void ParticleEmitter::Emit(int count) {
    for (int i = 0; i < count; ++i) {
        // Tested before each particle: with 97 alive and a `maxCount` of 100, Emit(10) adds three.
        if (liveCount() >= std::clamp(maxCount, 1, kMaxPool)) break;
        EmitOne();
    }
}

void ParticleEmitter::Clear() {
    particles_.clear();
    pending_ = 0;
}

bool ParticleEmitter::onCanvas() const { return gameObject().rect.has_value(); }

void ParticleEmitter::EmitOne() {
    if (particles_.size() >= particles_.capacity()) Reserve();
    Particle p;
    // A direction: uniform over the cone's cap (or the whole sphere) about +y.
    const float cosMax = shape == EmitterShape::Sphere ? -1.0f : std::cos(std::clamp(spread, 0.0f, 180.0f) * kDegToRad);
    // Equal steps in the cosine cover equal areas of a sphere, so directions do not crowd around
    // the axis. With a spread of 60, cosMax is 0.5 and a draw of 0.5 gives 0.75, about 41 degrees
    // off the axis.
    const float cosT = 1 - random_.Value() * (1 - cosMax);
    const float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
    const float phi = random_.Value() * 2 * kPi;
    const Vec3 dir{sinT * std::cos(phi), cosT, sinT * std::sin(phi)};
    Vec3 offset;
    if (radius > 0) {
        const float c = 1 - 2 * random_.Value(), s = std::sqrt(std::max(0.0f, 1 - c * c)), a = random_.Value() * 2 * kPi;
        // The cube root spreads starts evenly through the ball's volume: a draw of 0.125 lands at
        // half the radius, which encloses an eighth of the volume.
        offset = Vec3{s * std::cos(a), c, s * std::sin(a)} * (radius * std::cbrt(random_.Value()));
    }
    p.velocity = dir * random_.Range(speed.x, std::max(speed.x, speed.y));
    p.lifetime = std::max(random_.Range(lifetime.x, std::max(lifetime.x, lifetime.y)), 1e-3f);
    p.position = offset;
    if (space == ParticleSpace::World && onCanvas()) {
        const Vec2 at = gameObject().rect->position;
        p.position += Vec3{at.x, at.y, 0};
    } else if (space == ParticleSpace::World) {
        const Transform& t = transform();
        const Quat q = t.rotation();
        p.position = t.position() + q.Rotate(offset);
        // Position and velocity take the object's rotation but not its scale. Local particles skip
        // both branches and keep the plain offset.
        p.velocity = q.Rotate(p.velocity);
    }
    particles_.push_back(p);
}

void ParticleEmitter::Step(float dt) {
    if (!(dt > 0)) return;
    // Age and move; the dead leave by a swap with the last, so the pool stays packed.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle now sits at `i` and has not been aged yet, so the index stays put.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    if (!playing_) return;
    float emitting = dt;
    // A one-shot emitter pays only for the time it has left: with `duration` 1, 0.95 played and a
    // frame of 0.1, it emits for 0.05 seconds.
    if (!looping) emitting = std::clamp(duration - playedFor_, 0.0f, dt);
    playedFor_ += dt;
    pending_ += rate * emitting;
    const size_t cap = static_cast<size_t>(std::clamp(maxCount, 1, kMaxPool));
    while (pending_ >= 1) {
        // At rate 10, a frame of 0.25 owes 2.5 particles: the first is born 0.15 seconds ago, the
        // second 0.05, and 0.5 is carried to the next frame. The debt falls even when the pool is
        // full, so no flood follows once room appears.
        pending_ -= 1;
        if (particles_.size() >= cap) continue;  // a full pool drops what it cannot hold
        // Born `pending_ / rate` seconds ago within this frame: a steady stream at any frame rate.
        const float born = rate > 0 ? pending_ / rate : 0;
        EmitOne();
        Particle& p = particles_.back();
        p.age = born;
        // In a long frame a particle can be born and die before the frame ends.
        if (p.age >= p.lifetime) {
            particles_.pop_back();
            continue;
        }
        p.velocity += gravity * born;
        p.position += p.velocity * born;
    }
    if (!looping && playedFor_ >= duration) playing_ = false;
}

float ParticleEmitter::SizeAt(float t) const { return Lerp(startSize, endSize, std::clamp(t, 0.0f, 1.0f)); }

Color ParticleEmitter::ColorAt(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    return {Lerp(startColor.r, endColor.r, t), Lerp(startColor.g, endColor.g, t), Lerp(startColor.b, endColor.b, t),
            Lerp(startColor.a, endColor.a, t)};
}

void ParticleEmitter::Describe(json& v) const {
    v["live"] = liveCount();
    v["playing"] = playing_;
}

}  // namespace engine
