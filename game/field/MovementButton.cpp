#include "game/field/MovementButton.h"

#include "engine/scene/World.h"
#include "game/field/CustomInputManager.h"
#include "game/field/PlayerMove.h"

namespace game {

void MovementButton::DescribeFields(eng::Fields<MovementButton>& f) {
    eng::Button::DescribeFields(f);
    f.Field("horizontalValue", &MovementButton::horizontalValue);
    f.Op("Jump", &MovementButton::Jump);
}

// A button of value 0 (the jump button) walks nowhere: with several fingers
// it may be pressed while a walk button is held, and must not stop the walk.
void MovementButton::OnPressed() {
    if (horizontalValue != 0.0f) CustomInputManager::SetHorizontalAxis(horizontalValue);
}

// Whichever walk button is released, the on-screen value goes back to 0 and
// the keyboard is read again.
void MovementButton::OnReleased() {
    if (horizontalValue != 0.0f) CustomInputManager::SetHorizontalAxis(0.0f);
}

void MovementButton::Jump() {
    PlayerMove* player = PlayerMove::instance.Get();
    if (!player) {
        Log().Warning("MovementButton.Jump: no player in this scene");
        return;
    }
    // A press in the air is dropped, not kept for the landing.
    if (player->isGround) CustomInputManager::jumpPressed = true;
}

}  // namespace game
