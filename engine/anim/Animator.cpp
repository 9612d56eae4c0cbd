/*
 * Plays an AnimController on a scene object. AnimSystem calls Advance once per frame, which moves
 * the clock, fires the clip events passed, shows the current frame and then takes at most one
 * transition. State changes go through Enter, which restarts the clock and bumps a counter. Event
 * operations may change the state or destroy the Animator, so Call reports that back and Advance
 * stops at once. Parameters and state are set up lazily by Ready, so other behaviours can use them
 * before OnCreate.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/SpriteRenderer.h"

namespace eng {

namespace {

// A clip far shorter than a frame still fires each event at most this many times per frame.
constexpr int kMaxPassesPerFrame = 16;

}  // namespace

// --- Parameters ---

void Animator::Ready() const {
    // Parameters may be set by a behaviour created before this one: start on first use.
    if (!initialised_) const_cast<Animator*>(this)->Reset();
}

void Animator::SetBool(const std::string& name, bool value) {
    Ready();
    for (auto& [n, v] : params_)
        if (n == name) {
            v = value;
            return;
        }
    // The same list holds unknown parameter names and, prefixed with "op:", missing event
    // operations, so the two kinds cannot silence each other.
    if (std::find(warned_.begin(), warned_.end(), name) != warned_.end()) return;
    warned_.push_back(name);
    Log().Warning("animation: " + object().Path() + ": the controller has no parameter " + name);
}

bool Animator::GetBool(const std::string& name) const {
    Ready();
    for (const auto& [n, v] : params_)
        if (n == name) return v;
    return false;
}

bool Animator::HasParameter(const std::string& name) const {
    Ready();
    return std::any_of(params_.begin(), params_.end(), [&](const auto& p) { return p.first == name; });
}

// --- States ---

const std::string& Animator::CurrentStateName() const {
    // The function returns a reference, so the empty name needs storage that outlives the call.
    static const std::string kNone;
    Ready();
    if (!controller.def || state_ < 0) return kNone;
    return controller.def->states[size_t(state_)].name;
}

void Animator::Play(const std::string& state) {
    Ready();
    int i = controller.def ? controller.def->StateIndex(state) : -1;
    if (i < 0) {
        Log().Warning("animation: " + object().Path() + ": no state named " + state);
        return;
    }
    // Naming the state that is already current restarts its clip.
    Enter(i);
}

void Animator::SetController(std::shared_ptr<const AnimController> def) {
    controller.file = def ? def->file : std::string();
    controller.def = std::move(def);
    // Before the object is created this only marks the setup as stale, and the next use runs Reset
    // through Ready. Afterwards the new controller starts at once.
    initialised_ = false;
    if (created()) Reset();
}

void Animator::Reset() {
    // Set before Enter, because showing the first frame may run showPicture, and a callback that
    // touches a parameter would otherwise come back here through Ready.
    initialised_ = true;
    params_.clear();
    state_ = -1;
    time_ = 0;
    if (!controller.def) return;
    params_ = controller.def->parameters;
    Enter(controller.def->initial);
}

void Animator::Enter(int state) {
    state_ = state;
    time_ = 0;
    ++entered_;
    // Forgets the shown index, so frame 0 of the new clip is displayed even if the old clip was
    // also on its frame 0.
    shownFrame_ = -1;
    ShowFrame();
}

void Animator::ShowFrame() {
    if (!controller.def || state_ < 0) return;
    const AnimClip& clip = controller.def->states[size_t(state_)].clip;
    // time_ keeps growing across loops and is wrapped only for display: 1.3 s into a 0.5 s loop
    // shows the frame at 0.3 s.
    float t = clip.loop ? std::fmod(time_, clip.length) : time_;
    int i = clip.FrameAt(t);
    // A clip without frames gives -1 and leaves the previous picture up.
    if (i < 0 || i == shownFrame_) return;
    shownFrame_ = i;
    const Picture& p = clip.frames[size_t(i)];
    if (showPicture)
        showPicture(p);
    else if (auto* sr = object().Get<SpriteRenderer>())
        sr->picture = p;
}

bool Animator::TransitionReady(const AnimTransition& t) const {
    for (const auto& [name, value] : t.when)
        if (GetBool(name) != value) return false;
    // The clock is not wrapped, so fractions above 1 count passes of a loop: 1.5 on a 0.5 s clip
    // waits for 0.75 s. The small tolerance absorbs float rounding.
    if (t.exitTime) {
        float length = controller.def->states[size_t(state_)].clip.length;
        if (time_ + 1e-6f < *t.exitTime * length) return false;
    }
    return true;
}

// --- Advancing ---

bool Animator::Call(const AnimEvent& ev) {
    // An operation may destroy this Animator, so the weak handle is checked after each call before
    // any member is touched again.
    Ref<Animator> self(this);
    uint64_t entered = entered_;
    // Taken as a snapshot because an operation may add or remove behaviours while the loop runs.
    // Those gone by their turn are skipped.
    std::vector<Ref<Behaviour>> targets;
    for (const auto& b : object().behaviours()) targets.push_back(Ref<Behaviour>(b.get()));
    bool any = false;
    for (auto& ref : targets) {
        Behaviour* b = ref.Get();
        const OpFn* fn = b ? world().registry.FindOp(*b, ev.call) : nullptr;
        if (!fn) continue;
        any = true;
        (*fn)(*b, ev.arg);
        if (!self.Get()) return false;
    }
    if (!any && std::find(warned_.begin(), warned_.end(), "op:" + ev.call) == warned_.end()) {
        warned_.push_back("op:" + ev.call);
        Log().Error("animation: " + object().Path() + ": a clip event calls " + ev.call +
                    ", which no behaviour on the object has");
    }
    return entered_ == entered;
}

// Fires events in the window from `from` up to but not including `to`, so one on a frame boundary
// fires once. For an event at 0.15 s, the step 0.10 to 0.15 skips it and the step from 0.15 fires
// it. includeEnd closes the window at the clip's end, where no later step would pick it up.
bool Animator::FireEvents(const AnimClip& clip, float from, float to, bool includeEnd) {
    for (const auto& ev : clip.events) {
        if (ev.time < from) continue;
        if (ev.time > to || (ev.time == to && !includeEnd)) break;
        if (!Call(ev)) return false;
    }
    return true;
}

void Animator::Advance(float dt) {
    Ready();
    if (!controller.def || state_ < 0) return;
    float step = dt * speed;
    // Written as a negated comparison so that NaN is rejected too.
    if (!(step > 0) || !std::isfinite(step)) return;  // paused (time scale 0) or reversed: nothing moves
    const AnimController& def = *controller.def;
    const AnimClip& clip = def.states[size_t(state_)].clip;
    const float length = clip.length;
    float from = time_;
    time_ += step;
    if (clip.loop) {
        // One pass per loop of the clip; an event at the clip's end fires at the end of its pass.
        long k0 = long(std::floor(from / length));
        // Splits the step into passes. With a 0.5 s clip going from 0.4 to 0.7, pass 0 covers 0.4
        // to 0.5 including the end, and pass 1 covers 0 to 0.2.
        long k1 = long(std::floor(time_ / length));
        // After a very long step the oldest passes are dropped and the latest ones kept.
        k0 = std::max(k0, k1 - kMaxPassesPerFrame);
        for (long k = k0; k <= k1; ++k) {
            float base = float(k) * length;
            bool reachesEnd = time_ >= base + length;
            float a = std::max(0.0f, std::max(from, base) - base);
            float b = reachesEnd ? length : time_ - base;
            if (!FireEvents(clip, a, b, reachesEnd)) return;
        }
    } else if (from < length) {
        if (!FireEvents(clip, from, std::min(time_, length), time_ >= length)) return;
    }
    ShowFrame();
    for (const auto& t : def.transitions) {
        // An any-state transition to the current state is skipped; otherwise a condition that
        // stays true would restart the clip every frame.
        bool applies = t.from == state_ || (t.from < 0 && t.to != state_);
        if (applies && TransitionReady(t)) {
            Enter(t.to);
            // Enter has changed state_, so going on would match later transitions against the new
            // state in the same frame.
            break;
        }
    }
}

void Animator::OnCreate() {
    Ready();
    if (!controller.def) return;
    // Scene data is checked at load; this catches controllers given by code.
    for (const auto& st : controller.def->states)
        for (const auto& ev : st.clip.events) {
            bool found = false;
            for (const auto& b : object().behaviours()) found = found || world().registry.FindOp(*b, ev.call);
            if (!found)
                Log().Error("animation: " + object().Path() + ": " + controller.def->file + ": state " +
                            st.name + ": a clip event calls " + ev.call +
                            ", which no behaviour on the object has");
        }
    if (!world().Get<AnimSystem>())
        Log().Warning("animation: " + object().Path() +
                      ": no animation system; the Animator will not advance");
}

void Animator::DescribeFields(Fields<Animator>& f) {
    f.Field("controller", &Animator::controller);
    f.Field("speed", &Animator::speed);
}

// --- AnimSystem ---

void AnimSystem::Animate(float dt) {
    // Collected before anything advances, since events can create or destroy objects. An Animator
    // that is gone or disabled by its turn is passed over.
    std::vector<Ref<Animator>> animators;
    for (Behaviour* b : world_.BehavioursInOrder())
        if (auto* a = dynamic_cast<Animator*>(b)) animators.push_back(Ref<Animator>(a));
    for (auto& ref : animators) {
        Animator* a = ref.Get();
        if (a && a->created() && a->isActiveAndEnabled()) a->Advance(dt);
    }
}

void RegisterAnimBehaviours(BehaviourRegistry& registry) {
    registry.Register<Animator>("Animator");
}

}  // namespace eng
