#include "game/field/CustomInputManager.h"

#include "engine/input/Input.h"
#include "engine/scene/World.h"

namespace game {

eng::Slot<CustomInputManager> CustomInputManager::Instance;
bool CustomInputManager::jumpPressed = false;
float CustomInputManager::customHorizontalAxis = 0.0f;

void CustomInputManager::OnCreate() {
    if (CustomInputManager* live = Instance.Get(); live && live != this) {
        // Every scene may carry a holder so it can be played on its own; the one
        // that came first keeps the app's input, later copies go away.
        world().Destroy(&object());
        return;
    }
    Instance.Set(this);
    world().DontDestroyOnLoad(&object());
}

float CustomInputManager::GetAxis(const std::string& axisName, const eng::Input& input) {
    if (axisName == "Horizontal") {
        if (customHorizontalAxis != 0.0f) return customHorizontalAxis;
        return input.GetAxisRawHorizontal();
    }
    if (axisName == "Vertical") {
        bool up = input.GetKey(eng::Key::Up) || input.GetKey(eng::Key::W);
        bool down = input.GetKey(eng::Key::Down) || input.GetKey(eng::Key::S);
        return float(up) - float(down);
    }
    return 0.0f;
}

}  // namespace game
