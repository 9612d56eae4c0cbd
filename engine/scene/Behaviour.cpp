/*
 * Connects a behaviour to the scene it lives in. Services and timed routines are reached through
 * the owning object's World, so the accessors need object_ set and cannot be used in a
 * constructor. Enable and disable events are sent in pairs, tracked by enabledState_.
 */
#include "engine/scene/Behaviour.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace eng {

World& Behaviour::world() const {
    return object_->world();
}

bool Behaviour::isActiveAndEnabled() const {
    return enabled_ && object_ && object_->activeInHierarchy();
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before OnCreate, or under an inactive object, only the flag changes and no event is sent.
    if (!created_ || !object_->activeInHierarchy()) return;
    if (enabled && !enabledState_) {
        // Set before the call, so an OnEnable that switches the behaviour off again still gets its
        // OnDisable.
        enabledState_ = true;
        OnEnable();
    } else if (!enabled && enabledState_) {
        enabledState_ = false;
        OnDisable();
    }
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (!object_ || !object_->activeInHierarchy()) {
        world().log.Warning("cannot start a timed routine on inactive object " +
                            (object_ ? object_->Path() : std::string("?")));
        return {};
    }
    return world().routines().Start(this, std::move(routine), world().time.frameCount());
}

void Behaviour::StopRoutine(const RoutineHandle& h) {
    world().routines().Stop(h);
}
void Behaviour::StopAllRoutines() {
    world().routines().StopAllOf(this);
}

eng::Time& Behaviour::Time() const {
    return world().time;
}
eng::Input& Behaviour::Input() const {
    return world().input;
}
eng::Log& Behaviour::Log() const {
    return world().log;
}
eng::Random& Behaviour::Random() const {
    return world().random;
}
eng::PrefsStore& Behaviour::Prefs() const {
    return world().prefs();
}

}  // namespace eng
