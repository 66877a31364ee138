// Value tweens: a number moves linearly from `from` to `to` over `duration`
// seconds of scaled time, and a callback sees every step. A tween ends with its
// owner's destruction.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Component;

struct TweenHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class Tweens {
public:
    TweenHandle Value(Component& owner, float from, float to, float duration, std::function<void(float)> onUpdate,
                      std::function<void()> onComplete = {});
    void Cancel(TweenHandle h);
    bool IsRunning(TweenHandle h) const;
    void Tick(uint64_t frame, double scaledDelta);
    size_t Count() const { return tweens_.size(); }
    void Clear() { tweens_.clear(); }

private:
    struct Tween {
        uint64_t id;
        std::weak_ptr<Component> owner;
        float from, to, duration;
        double elapsed = 0;
        uint64_t startFrame;
        std::function<void(float)> onUpdate;
        std::function<void()> onComplete;
        bool done = false;
    };
    std::vector<Tween> tweens_;
    uint64_t nextId_ = 1;
};

// Starts a value tween on the current engine.
TweenHandle TweenValue(Component& owner, float from, float to, float duration, std::function<void(float)> onUpdate,
                       std::function<void()> onComplete = {});

}  // namespace engine
