// An on-screen movement button: while held it feeds `horizontalValue` into the
// input holder's horizontal axis (releasing any button clears it), and its
// `Jump` operation, bound to the jump button's click in the scene, stores a
// jump request while the player stands on ground. It is a Button, so the
// UiSystem delivers its presses and its scene-data `onClick` bindings work.
//
// The jump button is a MovementButton with horizontalValue 0 and an onClick
// binding to its own Jump. It feeds no walk: its press and release leave the
// on-screen value as it is, so a player holding a walk button with one finger
// and tapping jump with another keeps walking through the jump. Releasing a
// walk button (value not 0) sets the value back to 0, whichever it is.
#pragma once

#include "engine/scene/Registry.h"
#include "engine/ui/Button.h"

namespace game {

class MovementButton : public eng::Button {
  public:
    // The horizontal input fed while held: magnitude 1 is full speed, the sign the direction.
    float horizontalValue = 0.0f;

    static void DescribeFields(eng::Fields<MovementButton>& f);

    void OnPressed() override;
    void OnReleased() override;
    void Jump();
};

}  // namespace game
