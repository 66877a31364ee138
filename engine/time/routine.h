// Routines: timed sequences written as C++20 coroutines and started by a component.
//
//   engine::Routine Wait_advert0() {
//       co_await engine::WaitRealtime{2.1f};
//       CallMrec();
//   }
//   StartRoutine(Wait_advert0());
//
// A routine runs at once up to its first wait, then the frame loop resumes it when
// the wait is over. Waits subtract each frame's time and end in the frame where
// the full time has passed. A routine may await another routine, which then runs
// to its end before the first goes on.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <vector>

namespace engine {

class Component;

enum class WaitKind { None, NextFrame, Scaled, Realtime, Until, Child };

struct RoutinePromise;
using RoutineCoroutine = std::coroutine_handle<RoutinePromise>;

struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class Routine {
public:
    using promise_type = RoutinePromise;
    Routine() = default;
    explicit Routine(RoutineCoroutine h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    ~Routine();

    RoutineCoroutine Release() { auto h = h_; h_ = {}; return h; }

    // Awaiting a routine runs it as a child of the awaiting one.
    bool await_ready() const noexcept { return !h_; }
    bool await_suspend(RoutineCoroutine parent);
    void await_resume() const noexcept {}

private:
    RoutineCoroutine h_;
};

struct RoutinePromise {
    Component* owner = nullptr;
    uint64_t id = 0;
    WaitKind wait = WaitKind::None;
    double remaining = 0;          // seconds left of a Scaled or Realtime wait
    uint64_t waitFrame = 0;        // the frame in which the wait began
    std::function<bool()> until;   // WaitUntil predicate
    RoutinePromise* parent = nullptr;
    RoutinePromise* child = nullptr;
    bool stopped = false;
    bool finished = false;
    bool startingChild = false;  // inside await_suspend, starting `child`

    Routine get_return_object() { return Routine(RoutineCoroutine::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(RoutineCoroutine h) noexcept;
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
};

// Awaitables. Each records its wait in the routine's promise.
struct WaitSeconds {
    float seconds;  // scaled time: stands still while the time scale is 0
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineCoroutine h) const;
    void await_resume() const noexcept {}
};

struct WaitRealtime {
    float seconds;  // unscaled time: runs on during a pause
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineCoroutine h) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineCoroutine h) const;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> pred;  // checked once a frame, from the next frame on
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineCoroutine h);
    void await_resume() const noexcept {}
};

// Runs every live routine of the engine once a frame.
class RoutineScheduler {
public:
    ~RoutineScheduler();
    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Component& owner);
    // Resumes every routine whose wait has ended in this frame.
    void Tick(uint64_t frame, double scaledDelta, double realDelta);
    size_t Count() const { return live_.size(); }
    void Clear();

private:
    void StopChain(RoutinePromise* p);
    void Compact();
    std::vector<RoutinePromise*> live_;
    uint64_t nextId_ = 1;
    bool ticking_ = false;
};

}  // namespace engine
