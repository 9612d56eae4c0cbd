// The play-time compliance gate: the game's thin wrapper around its publishing
// platform's anti-addiction and real-name verification service. On creation it
// initialises the service for this game on a landscape screen with a listener
// of its own; whenever a scene has loaded, and whenever the app regains the
// focus, it asks whether a verified user is present and initialises the
// service anew (releasing the previous initialisation first) if not; it quits
// the app when the service reports failure 2003 or 2005; and it releases the
// service when the app quits. It never waits on the main thread: an
// unverified player plays on until the next check.
//
// The workshop scene carries one, on its root object "SingleDemo". The gate
// goes with its scene; the scene-load check it starts lasts for the app's life
// and lives in VerifySession, which hands it to the gate while the gate is
// alive. The focus check and the release at quit run only while the gate's
// scene is loaded. The game's identifier on the platform is the build setting
// JX_PLATFORM_GAME_ID. The log says whether a user is verified, nothing about
// the user.
#pragma once

#include <string>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"
#include "game/compliance/Verifier.h"

namespace eng {
class Log;
class World;
}  // namespace eng

namespace game {

class VerifySession;

class SingleDemo : public eng::Behaviour {
  public:
    // Answers the service for one initialisation.
    class VerifyListenerProxy : public VerifyListener {
      public:
        VerifyListenerProxy(SingleDemo* demo, eng::World& world) : demo(demo), world_(world) {}
        // 2003 or 2005: the app quits at once; any other code is ignored.
        void OnFailed(int code, const std::string& message) override;
        // Nothing to do: play goes on either way.
        void OnSucceed(const VerifiedUser& user) override;

        // The gate that made this listener; empty once it has gone with its
        // scene (or when the app-long check made the listener itself).
        eng::Ref<SingleDemo> demo;

      private:
        eng::World& world_;
    };

    // The failure codes on which the app quits.
    static constexpr int kQuitCodes[] = {2003, 2005};

    // The game's identifier on the publishing platform (decimal digits), from
    // the build setting JX_PLATFORM_GAME_ID.
    static const char* PlatformGameId();
    // The gate's one line about the player after an initialisation: verified or not.
    static void LogUser(eng::Log& log, bool verified);

    // No fields. Ops: InitSDK, CheckAuthStatus.
    static void DescribeFields(eng::Fields<SingleDemo>& f);

    // Initialises the service, then subscribes to scene loads.
    void OnCreate() override;
    // Regaining the focus: initialises again unless a user is verified.
    // Losing it checks nothing.
    void OnAppFocus(bool focused) override;
    // Releases the service.
    void OnAppQuit() override;

    // Releases the previous initialisation of this gate, if any, initialises
    // the service and asks for the current user, without waiting for one.
    void InitSDK();
    // Bound to a control in the scene: initialises again unless a user is verified.
    void CheckAuthStatus();
    // A scene has loaded: the same check.
    void OnSceneLoaded(const std::string& sceneName);

  private:
    VerifySession& Session();

    // This gate has initialised the service at least once, so it releases
    // before initialising again.
    bool isSDKInitialized = false;
};

}  // namespace game
