// The input holder: merges the on-screen movement buttons with the keyboard
// into one horizontal axis, and holds the jump request the jump button makes.
// One holder lives from its first creation to the end of the app (it is kept
// through scene loads; a second one removes itself), and its values are static
// so they outlive every scene. MovementButton writes it; PlayerMove reads it.
#pragma once

#include <string>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"

namespace eng {
class Input;
}

namespace game {

class CustomInputManager : public eng::Behaviour {
  public:
    static eng::Slot<CustomInputManager> Instance;
    // A jump request waiting for the player's next grounded frame.
    static bool jumpPressed;

    void OnCreate() override;

    // "Horizontal": the on-screen value while a movement button is held, else the
    // keyboard's raw axis (-1, 0 or 1). "Vertical": the keyboard's raw vertical
    // axis. Any other name reads 0. The keyboard is the caller's scene input,
    // since services are reached through a scene, never through globals.
    static float GetAxis(const std::string& axisName, const eng::Input& input);
    static void SetHorizontalAxis(float value) { customHorizontalAxis = value; }
    static float horizontalAxis() { return customHorizontalAxis; }

  private:
    // The on-screen buttons' value; 0 when none is held.
    static float customHorizontalAxis;
};

}  // namespace game
