/*
 * Turns the car's frame-to-frame movement into a smoothed speed, then derives the fades, pitch and
 * volume from it. Update must refresh speed before it asks Running, which compares that value with
 * kMoving. wasRunning_ remembers the last answer, so a fade starts only when the engine turns on
 * or off.
 */
#include "game/sound/engine_sound.h"

#include <algorithm>
#include <cmath>

#include "engine/time/time.h"

namespace game {

CRADLE_REGISTER(EngineSound)

namespace {
constexpr float kMoving = 0.3f;  // m/s above which a driverless car still sounds
}  // namespace

void EngineSound::reflect(engine::Reflection<EngineSound>& r) {
    r.field("source", &EngineSound::source)
        .field("driver", &EngineSound::driver)
        .field("topSpeed", &EngineSound::topSpeed)
        .field("idlePitch", &EngineSound::idlePitch)
        .field("topPitch", &EngineSound::topPitch)
        .field("idleVolume", &EngineSound::idleVolume)
        .field("topVolume", &EngineSound::topVolume)
        .field("response", &EngineSound::response)
        .field("maxStep", &EngineSound::maxStep)
        .field("speed", &EngineSound::speed);
}

void EngineSound::OnEnable() {
    // Starting from the current position keeps any move made while disabled from counting as
    // speed.
    last_ = transform().position();
    speed = 0;
    wasRunning_ = false;
}

void EngineSound::OnDisable() {
    if (engine::AudioSource* s = source.Live(); s && wasRunning_) s->FadeOut();
    wasRunning_ = false;
}

bool EngineSound::Running() const {
    if (engine::GameObject* d = driver.Live()) return !d->activeInHierarchy() || speed > kMoving;
    return speed > kMoving;
}

void EngineSound::Update() {
    const float dt = engine::Time::deltaTime();
    if (!(dt > 0)) return;
    const engine::Vec3 now = transform().position();
    const engine::Vec3 d = now - last_;
    last_ = now;
    // Height is left out, so bouncing or falling adds no speed.
    const float moved = std::sqrt(d.x * d.x + d.z * d.z);
    const float measured = moved > maxStep ? 0.0f : moved / dt;
    // Exponential smoothing that follows equally fast at any frame rate: after 0.25 s at the
    // default response, about 63% of a speed change has been taken up. A response of 0 follows at
    // once.
    const float follow = response > 0 ? 1 - std::exp(-dt / response) : 1.0f;
    speed += (measured - speed) * follow;

    engine::AudioSource* s = source.Live();
    if (!s) return;
    const bool running = Running();
    if (running != wasRunning_) {
        wasRunning_ = running;
        if (running)
            s->FadeIn();
        else
            s->FadeOut();
    }
    // Clamped so that driving faster than topSpeed goes no higher; at 7 of 14 m/s the defaults
    // give pitch 1.4 and volume 0.625.
    const float t = topSpeed > 0 ? std::clamp(speed / topSpeed, 0.0f, 1.0f) : 0.0f;
    s->pitch = idlePitch + (topPitch - idlePitch) * t;
    s->volume = idleVolume + (topVolume - idleVolume) * t;
}

}  // namespace game
