// The animation controller on a scene object: it runs an AnimController
// (parameters, states, transitions; see AnimController.h for the file), shows
// the current clip's frame on the object's SpriteRenderer and calls the clip's
// events. Game behaviours (the player controller) set its parameters; the
// World's AnimSystem advances every active, enabled Animator in the frame's
// animation phase, after timed routines, on scaled time.
//
// The AnimSystem is a World service like the other systems, added by the one
// function that builds a game world (app/GameWorld.h) or by a test:
//     world.Add<eng::AnimSystem>();
// Without one, Animators keep their parameters but never advance.
//
// Parameters and the current state survive the object being hidden; a new
// Animator (or a new controller) starts in the initial state with the
// controller's starting values.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimController.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "engine/scene/World.h"

namespace eng {

class Animator : public Behaviour {
  public:
    AnimControllerRef controller;
    float speed = 1;  // clip playback rate

    // Shows a picture; by default the object's SpriteRenderer picture. Tests and
    // special objects may replace it.
    std::function<void(const Picture&)> showPicture;

    // --- Parameters ---
    // Unknown names log a warning (once per name) and change nothing.
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;  // false for unknown names
    bool HasParameter(const std::string& name) const;

    // --- States ---
    const std::string& CurrentStateName() const;  // empty without a controller
    bool IsInState(const std::string& name) const { return CurrentStateName() == name; }
    // Seconds spent in the current state (not wrapped by loops).
    float stateTime() const { return time_; }
    // Jumps to the named state and starts its clip from the beginning.
    void Play(const std::string& state);
    // Replaces the controller (code-built objects); restarts in its initial state.
    void SetController(std::shared_ptr<const AnimController> def);

    // Moves the clip on by `dt` seconds of game time: fires the events passed,
    // shows the frame, then takes at most one transition. Called by AnimSystem.
    void Advance(float dt);

    void OnCreate() override;

    // Fields: controller, speed.
    static void DescribeFields(Fields<Animator>& f);

  private:
    void Ready() const;
    void Reset();
    void Enter(int state);
    bool FireEvents(const AnimClip& clip, float from, float to, bool includeEnd);  // false: stop
    bool Call(const AnimEvent& ev);  // false once this Animator is gone or its state changed
    void ShowFrame();
    bool TransitionReady(const AnimTransition& t) const;

    std::vector<std::pair<std::string, bool>> params_;
    std::vector<std::string> warned_;
    int state_ = -1;
    float time_ = 0;
    int shownFrame_ = -1;
    bool initialised_ = false;
    uint64_t entered_ = 0;  // counts state entries, so an event that changes the state stops the rest
};

// Advances the World's Animators once per frame in scene order.
class AnimSystem : public System {
  public:
    explicit AnimSystem(World& world) : world_(world) {}
    AnimSystem(const AnimSystem&) = delete;
    AnimSystem& operator=(const AnimSystem&) = delete;

    void Animate(float dt) override;

  private:
    World& world_;
};

// Registers Animator. Called once per World by RegisterEngineBehaviours (and by tests).
void RegisterAnimBehaviours(BehaviourRegistry& registry);

}  // namespace eng
