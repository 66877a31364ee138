#include "engine/time/routine.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/platform/log.h"

namespace engine {

namespace {
constexpr double kWaitEpsilon = 1e-6;  // a wait whose remainder is below this has ended

uint64_t CurrentFrame() { return Engine::Current().time().frameCount; }

void BeginWait(RoutineCoroutine h, WaitKind kind, double seconds = 0) {
    auto& p = h.promise();
    p.wait = kind;
    p.remaining = seconds;
    p.waitFrame = CurrentFrame();
}
}  // namespace

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

bool Routine::await_suspend(RoutineCoroutine parent) {
    auto& pp = parent.promise();
    auto child = Release();
    auto& cp = child.promise();
    cp.parent = &pp;
    pp.child = &cp;
    pp.wait = WaitKind::Child;
    pp.startingChild = true;
    Engine::Current().routines().Start(*pp.owner, Routine(child));
    pp.startingChild = false;
    // A child that finished at once lets the parent go on without suspending.
    return pp.child != nullptr;
}

std::coroutine_handle<> RoutinePromise::FinalAwaiter::await_suspend(RoutineCoroutine h) noexcept {
    auto& p = h.promise();
    p.finished = true;
    // A routine stopped from inside its own body was already counted off by the stop.
    if (p.owner && !p.stopped) --p.owner->routineCount_;
    auto* parent = p.parent;
    p.parent = nullptr;
    if (!parent || parent->stopped || parent->child != &p) return std::noop_coroutine();
    parent->child = nullptr;
    parent->wait = WaitKind::None;
    // A parent still inside its own await_suspend goes on from there.
    if (parent->startingChild) return std::noop_coroutine();
    return RoutineCoroutine::from_promise(*parent);
}

void RoutinePromise::unhandled_exception() {
    LogError("A routine threw an exception; it ends here");
}

void WaitSeconds::await_suspend(RoutineCoroutine h) const { BeginWait(h, WaitKind::Scaled, seconds); }
void WaitRealtime::await_suspend(RoutineCoroutine h) const { BeginWait(h, WaitKind::Realtime, seconds); }
void NextFrame::await_suspend(RoutineCoroutine h) const { BeginWait(h, WaitKind::NextFrame); }
void WaitUntil::await_suspend(RoutineCoroutine h) {
    BeginWait(h, WaitKind::Until);
    h.promise().until = std::move(pred);
}

RoutineScheduler::~RoutineScheduler() { Clear(); }

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    auto h = routine.Release();
    if (!h) return {};
    auto& p = h.promise();
    p.owner = &owner;
    p.id = nextId_++;
    ++owner.routineCount_;
    live_.push_back(&p);
    h.resume();
    return {p.id};
}

void RoutineScheduler::StopChain(RoutinePromise* p) {
    while (p && !p->stopped && !p->finished) {
        p->stopped = true;
        if (p->owner) --p->owner->routineCount_;
        p = p->child;
    }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!handle) return;
    for (auto* p : live_)
        if (p->id == handle.id) { StopChain(p); return; }
}

void RoutineScheduler::StopAll(const Component& owner) {
    if (owner.routineCount_ == 0) return;
    for (auto* p : live_)
        if (p->owner == &owner && !p->stopped && !p->finished) StopChain(p);
}

void RoutineScheduler::Tick(uint64_t frame, double scaledDelta, double realDelta) {
    ticking_ = true;
    // Gone routines are noticed on the way, so that the list is compacted only in the
    // frames that have some, without a second pass over every routine.
    bool anyGone = false;
    const size_t n = live_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutinePromise* p = live_[i];
        if (p->stopped || p->finished) {
            anyGone = true;
            continue;
        }
        if (p->child) continue;
        bool ready = false;
        switch (p->wait) {
            case WaitKind::None: ready = true; break;
            case WaitKind::Child: break;
            case WaitKind::NextFrame: ready = p->waitFrame < frame; break;
            case WaitKind::Scaled:
                if (p->waitFrame < frame) p->remaining -= scaledDelta;
                ready = p->remaining <= kWaitEpsilon;
                break;
            case WaitKind::Realtime:
                if (p->waitFrame < frame) p->remaining -= realDelta;
                ready = p->remaining <= kWaitEpsilon;
                break;
            case WaitKind::Until: ready = p->waitFrame < frame && p->until && p->until(); break;
        }
        if (!ready) continue;
        p->wait = WaitKind::None;
        if (p->until) p->until = nullptr;
        RoutineCoroutine::from_promise(*p).resume();
        anyGone = anyGone || p->stopped || p->finished;
    }
    ticking_ = false;
    if (anyGone) Compact();
}

void RoutineScheduler::Compact() {
    auto done = [](RoutinePromise* p) { return p->stopped || p->finished; };
    std::vector<RoutinePromise*> gone;
    auto keep = std::stable_partition(live_.begin(), live_.end(), [&](RoutinePromise* p) { return !done(p); });
    gone.assign(keep, live_.end());
    live_.erase(keep, live_.end());
    // A stopped chain goes as a whole: unlink every gone routine before any frame is
    // destroyed, so none is reached through a parent or child that is already gone.
    for (auto* p : gone) {
        if (p->parent && p->parent->child == p) p->parent->child = nullptr;
        if (p->child && p->child->parent == p) p->child->parent = nullptr;
    }
    for (auto* p : gone) RoutineCoroutine::from_promise(*p).destroy();
}

void RoutineScheduler::Clear() {
    auto all = std::move(live_);
    live_.clear();
    for (auto* p : all) {
        if (!p->stopped && !p->finished && p->owner) --p->owner->routineCount_;
        RoutineCoroutine::from_promise(*p).destroy();
    }
}

}  // namespace engine
