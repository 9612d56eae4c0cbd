// A behaviour: the game's code on a scene object. The World calls its events in
// scene order (depth first, children after parents, behaviours in the order they
// were added). A behaviour reaches the platform's services through its scene
// (Time(), Input(), Log(), Prefs(), Random()), never through hidden globals, so
// a test can build a whole game in a fixture.
#pragma once

#include <string>

#include "engine/core/Handle.h"
#include "engine/routine/Routine.h"

namespace eng {

class SceneObject;
class World;
class Time;
class Input;
class Log;
class Random;
class PrefsStore;

class Behaviour : public Object {
  public:
    ~Behaviour() override = default;

    SceneObject& object() const { return *object_; }
    World& world() const;
    // The registered type name ("PanelAnim"), or empty for unregistered types.
    const std::string& typeName() const { return typeName_; }

    bool enabled() const { return enabled_; }
    // Switching a behaviour off stops its frame and physics ticks, not its routines.
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // --- Events (empty by default) ---
    // Once, when the object is first active in the hierarchy (at scene load,
    // inside the call that first shows it, or inside the copy call).
    virtual void OnCreate() {}
    // Each time the behaviour becomes enabled and active (after OnCreate the first time).
    virtual void OnEnable() {}
    // Each time it stops being enabled and active.
    virtual void OnDisable() {}
    // Once, at the start of the first frame in which it is enabled and active.
    virtual void OnStart() {}
    // Every frame while enabled and active.
    virtual void OnTick() {}
    // Every physics step (0.02 s of scaled time) while enabled and active.
    virtual void OnPhysicsTick() {}
    // Contacts, after the physics step, with the other object.
    virtual void OnTriggerEnter(SceneObject& /*other*/) {}
    virtual void OnTriggerExit(SceneObject& /*other*/) {}
    virtual void OnCollisionEnter(SceneObject& /*other*/) {}
    virtual void OnCollisionExit(SceneObject& /*other*/) {}
    // App lifecycle.
    virtual void OnAppPause(bool /*paused*/) {}
    virtual void OnAppFocus(bool /*focused*/) {}
    virtual void OnAppQuit() {}
    // When the object (or the behaviour) is destroyed, if it was ever created.
    virtual void OnDestroyed() {}

    // --- Timed routines ---
    // Runs the routine's first step now. On an inactive object: a warning, nothing runs.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& h);
    void StopAllRoutines();

    // --- Services of the scene ---
    eng::Time& Time() const;
    eng::Input& Input() const;
    eng::Log& Log() const;
    eng::Random& Random() const;
    eng::PrefsStore& Prefs() const;

    bool created() const { return created_; }
    bool started() const { return started_; }

  private:
    friend class SceneObject;
    friend class World;
    friend class BehaviourRegistry;
    friend class SceneBuilder;
    SceneObject* object_ = nullptr;
    std::string typeName_;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool enabledState_ = false;  // OnEnable sent and not yet matched by OnDisable
};

}  // namespace eng
