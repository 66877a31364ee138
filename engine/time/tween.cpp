#include "engine/time/tween.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace engine {

namespace {
constexpr double kTimeEpsilon = 1e-6;  // a tween with less than this left has ended
}  // namespace

TweenHandle Tweens::Value(Component& owner, float from, float to, float duration, std::function<void(float)> onUpdate,
                          std::function<void()> onComplete) {
    Tween t{nextId_++, std::static_pointer_cast<Component>(owner.shared_from_this()), from, to, duration, 0,
            Engine::Current().time().frameCount, std::move(onUpdate), std::move(onComplete), false};
    tweens_.push_back(std::move(t));
    return {tweens_.back().id};
}

void Tweens::Cancel(TweenHandle h) {
    for (auto& t : tweens_)
        if (t.id == h.id) t.done = true;
}

bool Tweens::IsRunning(TweenHandle h) const {
    return std::any_of(tweens_.begin(), tweens_.end(), [&](const Tween& t) { return t.id == h.id && !t.done; });
}

void Tweens::Tick(uint64_t frame, double scaledDelta) {
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        // Callbacks may start tweens: index afresh each time.
        if (tweens_[i].done || tweens_[i].startFrame >= frame) continue;
        auto owner = tweens_[i].owner.lock();
        if (!owner || owner->IsDestroyed()) { tweens_[i].done = true; continue; }
        tweens_[i].elapsed += scaledDelta;
        const double d = tweens_[i].duration;
        // Done once less than the timers' epsilon is left, as waits and scheduled
        // calls are: a 0.1 s tween at 60 frames a second ends in its 6th frame.
        const bool last = tweens_[i].elapsed + kTimeEpsilon >= d;
        const double k = last ? 1.0 : tweens_[i].elapsed / d;
        const float value = tweens_[i].from + static_cast<float>((tweens_[i].to - tweens_[i].from) * k);
        if (last) tweens_[i].done = true;
        auto onUpdate = tweens_[i].onUpdate;
        auto onComplete = last ? tweens_[i].onComplete : nullptr;
        if (onUpdate) onUpdate(last ? tweens_[i].to : value);
        if (onComplete) onComplete();
    }
    std::erase_if(tweens_, [](const Tween& t) { return t.done; });
}

TweenHandle TweenValue(Component& owner, float from, float to, float duration, std::function<void(float)> onUpdate,
                       std::function<void()> onComplete) {
    return Engine::Current().tweens().Value(owner, from, to, duration, std::move(onUpdate), std::move(onComplete));
}

}  // namespace engine
