// Escape, and the phone's back key (which the platform reads as Escape),
// closes the top open panel by pressing its close button: the same Click a
// tap on that button makes, so the panel's own rules (its slide, what its
// close operation also does) hold unchanged. It is generic: any panel built on
// the game's sliding or fading panels, or a picture that closes itself on a
// tap, is covered without code of its own.
//
// What counts as a close button: an interface Button a tap would reach (shown,
// interactable, topmost under its centre) that is named "Close…" or "Back…",
// or whose scene-data bindings hide or slide out itself or a panel it sits in.
// The one in the topmost panel wins; a panel that is still sliding is left
// alone. With no panel open, the scene's own back button (the material shop's
// and the fair's way back to the workshop) is pressed, as a phone's back key
// leaves a screen. Where neither exists (the workshop with nothing open, a
// question that must be answered under a dimmed backdrop) the key does nothing
// and says so in the log: it never quits the game.
//
// A World service, added by the one function that builds a game world
// (app/GameWorld.h); it reads the key in the interface phase of the frame.
#pragma once

#include "engine/scene/World.h"

namespace eng {
class SceneObject;
}

namespace game {

class BackKey : public eng::System {
  public:
    explicit BackKey(eng::World& world) : world_(world) {}
    BackKey(const BackKey&) = delete;
    BackKey& operator=(const BackKey&) = delete;

    void PointerEvents() override;

    // The button the key would press now, or null: for tests and the log.
    eng::SceneObject* Target() const;
    // Presses it; false (and a log line) when there is none.
    bool Press();

  private:
    eng::World& world_;
};

}  // namespace game
