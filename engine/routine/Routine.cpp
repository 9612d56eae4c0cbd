/*
 * Drives coroutines that wait on time, conditions or each other. An await_transform records in the
 * shared RoutineState what the routine waits for, ResumeReady tests that wait once a frame, and
 * Step resumes the routine when it is due. A stop only marks a routine while its code or its
 * tween's `apply` is on the stack; Step or AdvanceTween then calls Finish, which destroys the
 * frame, once that call has returned.
 */
#include "engine/routine/Routine.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace eng {

// A seconds-wait resumes once the time elapsed since it began reaches its
// length; the tolerance keeps 90 frames of 1/60 s from missing 1.5 s by a hair.
static constexpr double kSecondsTolerance = 1e-6;

// Runs inside the coroutine, so the routine itself can catch an exception from this first `apply`,
// unlike one thrown on a later frame in AdvanceTween.
Routine::TweenAwaiter Routine::promise_type::await_transform(Tween t) {
    // NaN counts as no time at all, so `!(seconds > 0)` rather than `seconds <= 0`.
    if (!(t.seconds > 0)) {
        if (t.apply) t.apply(1.0f);
        state->wait = WaitKind::Frame;  // only reached when `apply` stopped the routine
        // When `apply` stopped the routine, false makes it suspend here, so Step can destroy it
        // instead of its code running on.
        return {!state->stopped};
    }
    if (t.apply) t.apply(t.curve.Evaluate(0.0f));
    state->wait = WaitKind::Tween;
    state->remaining = 0;
    state->tween = std::move(t);
    return {false};
}

RoutineScheduler::~RoutineScheduler() {
    // A coroutine_handle does not free its frame, so dropping the list alone would leak the
    // suspended ones.
    StopAll();
}

RoutineHandle RoutineScheduler::Start(Behaviour* owner, Routine routine, int64_t frame) {
    auto h = routine.Release();
    if (!h) return {};
    auto s = std::make_shared<RoutineState>();
    s->handle = h;
    s->owner = owner;
    h.promise().state = s.get();
    // Listed before the first step, so a StopAllOf called from within that step finds the routine.
    routines_.push_back(s);
    Step(s, frame);
    return RoutineHandle(s);
}

void RoutineScheduler::Step(const std::shared_ptr<RoutineState>& s, int64_t frame) {
    s->wait = WaitKind::None;
    s->executing = true;
    s->handle.resume();
    s->executing = false;
    s->suspendFrame = frame;
    if (s->error) {
        ReportError(*s, s->error);
        s->error = nullptr;
    }
    if (s->handle.done() || s->stopped) Finish(*s);
}

void RoutineScheduler::ReportError(RoutineState& s, std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        log_.Error(std::string("timed routine ended by an exception: ") + e.what());
    } catch (...) {
        log_.Error("timed routine ended by an unknown exception");
    }
    s.stopped = true;
}

bool RoutineScheduler::AdvanceTween(RoutineState& s, const Time& time) {
    Tween& tw = s.tween;
    s.remaining += tw.time == TweenTime::Realtime ? time.unscaledDeltaTime() : time.deltaTime();
    // For 0.5 s at 0.25 s a frame, the first frame gives the curve at 0.5 and the second ends with
    // exactly 1.
    const bool ended = s.remaining >= double(tw.seconds) - kSecondsTolerance;
    const float t = ended ? 1.0f : tw.curve.Evaluate(float(s.remaining / double(tw.seconds)));
    // Marked as executing, so that `apply` stopping this routine (or its owner)
    // does not destroy the function while it runs.
    s.executing = true;
    try {
        if (tw.apply) tw.apply(t);
    } catch (...) {
        ReportError(s, std::current_exception());
    }
    s.executing = false;
    if (s.stopped) {
        Finish(s);
        return false;
    }
    if (ended) tw.apply = nullptr;
    return ended;
}

void RoutineScheduler::Finish(RoutineState& s) {
    if (s.handle) {
        auto h = s.handle;
        // Cleared before destroy(), because a destructor of the routine's locals may stop it again
        // and must not destroy the frame twice.
        s.handle = {};
        h.destroy();
    }
    s.done = true;
    s.condition = nullptr;
    s.tween.apply = nullptr;
}

void RoutineScheduler::Stop(const RoutineHandle& h) {
    auto s = h.state().lock();
    if (!s || s->done) return;
    s->stopped = true;
    // A routine that stops itself mid-step is destroyed once it suspends.
    if (!s->executing) Finish(*s);
}

void RoutineScheduler::StopAllOf(const Behaviour* owner) {
    for (auto& s : routines_) {
        if (s->owner != owner || s->done) continue;
        s->stopped = true;
        if (!s->executing) Finish(*s);
    }
}

void RoutineScheduler::StopAll() {
    for (auto& s : routines_) {
        if (s->done) continue;
        s->stopped = true;
        if (!s->executing) Finish(*s);
    }
    routines_.clear();
}

void RoutineScheduler::ResumeReady(const Time& time) {
    const int64_t frame = time.frameCount();
    // Routines started during this pass had their first step already.
    const size_t count = routines_.size();
    // The second bound matters when a resumed routine calls StopAll, which empties the list
    // mid-pass.
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        // A copy, since starting a routine can move the list's storage and StopAll can drop its
        // entry.
        std::shared_ptr<RoutineState> s = routines_[i];
        // A routine stepped in frame 10 is first looked at in frame 11, so the frame it began
        // waiting in adds nothing to its wait.
        if (s->done || s->stopped || s->suspendFrame >= frame) continue;
        bool ready = false;
        switch (s->wait) {
            case WaitKind::None:
            case WaitKind::Frame:
                ready = true;
                break;
            case WaitKind::Seconds:
                s->remaining -= time.deltaTime();
                ready = s->remaining <= kSecondsTolerance;
                break;
            case WaitKind::Realtime:
                s->remaining -= time.unscaledDeltaTime();
                ready = s->remaining <= kSecondsTolerance;
                break;
            case WaitKind::Until:
                ready = s->condition();
                break;
            case WaitKind::While:
                ready = !s->condition();
                break;
            case WaitKind::Tween:
                ready = AdvanceTween(*s, time);
                break;
            case WaitKind::Routine: {
                auto o = s->other.lock();
                // An empty or expired handle counts as ended, and a routine that ended earlier in
                // this pass can release its waiter in the same frame.
                ready = !o || o->done || o->stopped;
                break;
            }
        }
        // The condition may have stopped this routine (or its owner).
        if (ready && !s->done && !s->stopped) Step(s, frame);
    }
    std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) { return s->done; });
}

size_t RoutineScheduler::RunningCount() const {
    return size_t(std::count_if(routines_.begin(), routines_.end(),
                                [](const auto& s) { return !s->done && !s->stopped; }));
}

}  // namespace eng
