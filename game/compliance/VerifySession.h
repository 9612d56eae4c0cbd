// The app's one connection to the verification service: it owns the verifier
// (see Verifier.h), knows whether an initialisation is live, delivers the
// service's answers once a frame, and keeps the scene-load check running for
// the app's life. It sits on a root object "VerifySession" kept through scene
// loads, made by the first compliance gate (SingleDemo) that needs it.
//
// The gate lives and dies with its scene, but the check it starts must go on
// in every later scene. So the one scene-load subscription belongs to this
// object, not to a gate: it holds the gate by a weak handle and hands each
// scene load to it while it is alive; once it has gone with its scene the
// session makes the same check itself (initialise again, releasing first,
// while no user is verified). A call never reaches a destroyed gate, and
// however often the gate's scene is opened, a scene load is checked once.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"
#include "game/compliance/Verifier.h"

namespace game {

class SingleDemo;

class VerifySession : public eng::Behaviour {
  public:
    static eng::Slot<VerifySession> instance;

    // The live session of `world`, made (and kept through scene loads) when
    // there is none.
    static VerifySession& Ensure(eng::World& world);

    // Takes the slot, makes the verifier and subscribes to scene loads.
    void OnCreate() override;
    // The service's answers reach their listeners here, on the main thread.
    void OnTick() override;

    Verifier& verifier() { return *verifier_; }
    // Starts an initialisation; one still live (an earlier gate's, which that
    // gate never released) is released first.
    void Init(const std::string& gameId, int screenOrientation, std::shared_ptr<VerifyListener> listener);
    // Ends the live initialisation, if there is one.
    void Release();
    // "Verified": the service reports a current user. A query that throws
    // counts as not verified.
    bool IsVerified();

    // Scene loads from now on go to `gate` while it is alive.
    void Watch(SingleDemo* gate) { gate_.Set(gate); }

  private:
    void SceneLoaded(const std::string& sceneName);

    std::unique_ptr<Verifier> verifier_;
    bool live_ = false;
    eng::Ref<SingleDemo> gate_;
};

}  // namespace game
