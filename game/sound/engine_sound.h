// EngineSound: a car's engine, a looping clip on `source` whose pitch and volume
// rise with the car's speed, from idle at standstill to `topPitch` and
// `topVolume` at `topSpeed`. The speed is read from the car object's motion
// (smoothed over `response` seconds, so a bump does not rev the engine), and a
// jump of more than `maxStep` metres in one frame is a placement, not a drive.
// The engine runs while `driver` is inactive (she sits in the car) or the car
// moves; otherwise it fades out. It runs on scaled time: a paused game holds it.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/audio_source.h"

namespace game {

class EngineSound : public engine::Component {
    CRADLE_COMPONENT(EngineSound)
public:
    engine::Ref<engine::AudioSource> source;  // the engine's loop
    engine::Ref<engine::GameObject> driver;   // inactive while she drives; none: runs only while moving
    float topSpeed = 14;     // metres a second of the highest note
    float idlePitch = 0.8f;
    float topPitch = 2.0f;
    float idleVolume = 0.35f;
    float topVolume = 0.9f;
    float response = 0.25f;  // seconds the heard speed takes to follow the car's
    float maxStep = 5.0f;    // metres in one frame above which the car was placed
    float speed = 0;         // the smoothed speed the engine sounds, m/s (runtime)

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool Running() const;

    engine::Vec3 last_{};
    bool wasRunning_ = false;
};

}  // namespace game
