// Timed routines: C++20 coroutines owned by one behaviour and resumed once per
// frame by the World's scheduler, after the frame ticks. A routine is written
// straight down:
//     co_await NextFrame{};            // the next frame
//     co_await Seconds{1.5f};          // 1.5 s of scaled game time
//     co_await SecondsRealtime{1};     // 1 s of unscaled time
//     co_await Until{[this] { return done; }};
//     co_await While{[this] { return busy; }};
//     co_await otherHandle;            // until another routine has ended
//     co_await Tween{0.5f, curve, [&](float t) { SetPosition(Lerp(from, to, t)); }};
// Its first step runs inside StartRoutine. It ends when it returns, when it is
// stopped (by handle or all of its owner's), when its owner is destroyed or when
// its owner's object goes inactive; disabling the behaviour does not stop it.
// A stopped routine is never resumed again, even if it stopped itself mid-step.
//
// g++ 12: do not co_await inside a braced initializer, and never write a
// routine as a capturing lambda (its captures dangle); use member functions.
// Likewise a lambda written inside a co_await expression (a Tween's `apply`)
// captures by reference only ([&], [this]): g++ 12 destroys a closure that
// owns a copy of a string or a vector twice there.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Curve.h"

namespace eng {

class Behaviour;
class Log;
class Time;

struct NextFrame {};
struct Seconds {
    float seconds;
};
struct SecondsRealtime {
    float seconds;
};
struct Until {
    std::function<bool()> condition;
};
struct While {
    std::function<bool()> condition;
};

// Changes a value over `seconds` along `curve`, one step a frame; `apply` is
// given the curve's value at the fraction of the time gone by. The rule for
// every tween, so fades and slides agree to the frame:
//   - the first call, t = curve(0), is made at once, where the co_await is
//     reached (inside StartRoutine when the tween comes first);
//   - each following frame adds that frame's time (scaled game time, or real
//     time with TweenTime::Realtime) and calls `apply` once, also when no time
//     passed (a paused game holds the value);
//   - the frame on which the time reaches `seconds` calls `apply(1)` exactly,
//     whatever the curve's last key, and the routine goes on in that frame;
//   - zero, negative or NaN seconds call `apply(1)` once, at once, and the
//     routine goes on without waiting for a frame;
//   - a routine stopped mid-tween (by handle, by its owner's destruction or by
//     its owner's object going inactive) makes no further call.
// `apply` runs while the routine is suspended, so it must capture only what
// outlives the routine's frame (its locals and `this` do).
enum class TweenTime { Scaled, Realtime };
struct Tween {
    // A constructor, not an aggregate: g++ 12 destroys the members of a braced
    // aggregate temporary twice when it is the operand of co_await.
    Tween(float seconds_, Curve curve_, std::function<void(float)> apply_,
          TweenTime time_ = TweenTime::Scaled)
        : seconds(seconds_), curve(std::move(curve_)), apply(std::move(apply_)), time(time_) {}
    float seconds;
    Curve curve;
    std::function<void(float)> apply;
    TweenTime time;
};

enum class WaitKind { None, Frame, Seconds, Realtime, Until, While, Routine, Tween };

struct RoutineState {
    std::coroutine_handle<> handle;
    Behaviour* owner = nullptr;  // valid while the routine lives: owners stop theirs when they go
    WaitKind wait = WaitKind::None;
    double remaining = 0;
    std::function<bool()> condition;
    std::weak_ptr<RoutineState> other;
    Tween tween{0, Curve::Linear(), nullptr};  // the tween running; `remaining` counts its time gone by
    int64_t suspendFrame = 0;
    bool executing = false;
    bool stopped = false;
    bool done = false;
    std::exception_ptr error;
};

// What StartRoutine gives back: reads as running until the routine has ended.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool Running() const {
        auto s = state_.lock();
        return s && !s->done && !s->stopped;
    }
    explicit operator bool() const { return Running(); }
    void Reset() { state_.reset(); }
    const std::weak_ptr<RoutineState>& state() const { return state_; }

  private:
    std::weak_ptr<RoutineState> state_;
};

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct WaitAwaiter {
        RoutineState* state;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };
    // A tween that already ended where it was reached does not suspend.
    struct TweenAwaiter {
        bool ended;
        bool await_ready() const noexcept { return ended; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };

    struct promise_type {
        RoutineState* state = nullptr;  // set by the scheduler before the first step
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept {
            if (state) state->error = std::current_exception();
        }
        WaitAwaiter await_transform(NextFrame) {
            state->wait = WaitKind::Frame;
            return {state};
        }
        WaitAwaiter await_transform(Seconds s) {
            state->wait = WaitKind::Seconds;
            state->remaining = s.seconds;
            return {state};
        }
        WaitAwaiter await_transform(SecondsRealtime s) {
            state->wait = WaitKind::Realtime;
            state->remaining = s.seconds;
            return {state};
        }
        WaitAwaiter await_transform(Until u) {
            state->wait = WaitKind::Until;
            state->condition = std::move(u.condition);
            return {state};
        }
        WaitAwaiter await_transform(While w) {
            state->wait = WaitKind::While;
            state->condition = std::move(w.condition);
            return {state};
        }
        TweenAwaiter await_transform(Tween t);
        WaitAwaiter await_transform(const RoutineHandle& h) {
            state->wait = WaitKind::Routine;
            state->other = h.state();
            return {state};
        }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    // Hands the coroutine over to the scheduler.
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

  private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// The World's scheduler of all running routines.
class RoutineScheduler {
  public:
    explicit RoutineScheduler(Log& log) : log_(log) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the first step now; the handle reads as ended if it already returned.
    RoutineHandle Start(Behaviour* owner, Routine routine, int64_t frame);
    void Stop(const RoutineHandle& h);
    void StopAllOf(const Behaviour* owner);
    void StopAll();
    // Resumes every routine whose wait is over (called once per frame).
    void ResumeReady(const Time& time);
    size_t RunningCount() const;

  private:
    void Step(const std::shared_ptr<RoutineState>& s, int64_t frame);
    // One frame of a tween: true when it has reached its end.
    bool AdvanceTween(RoutineState& s, const Time& time);
    // Logs the exception a routine ended by and marks it stopped.
    void ReportError(RoutineState& s, std::exception_ptr error);
    void Finish(RoutineState& s);
    Log& log_;
    std::vector<std::shared_ptr<RoutineState>> routines_;
};

}  // namespace eng
