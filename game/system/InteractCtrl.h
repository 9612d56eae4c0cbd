// The interaction input shared by every interaction point of a scene: the relay
// for the on-screen interact button, and the key-code value type the points use
// for their interaction key.
//
// `InteractCtrl` sits on one object of each scene with interaction points
// (the workshop and the bamboo forest use a root object named "InteractCtrl").
// The on-screen interact buttons bind their click to `Interact`, which only
// raises `interact`; the first point in range whose frame tick sees the flag
// handles the press and clears it (WorkshopInteract), so one tap opens or
// closes one point, while the keyboard key reaches every point in range.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/input/Input.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"

namespace game {

// A keyboard key set in scene data by name ("E", "Space", "Return" ...), so
// scene files stay readable and an unknown name is reported at load.
struct KeyCode {
    eng::Key key = eng::Key::None;
};
// Found by argument-dependent lookup from the field reader of the registry.
std::string ReadValue(const nlohmann::json& j, KeyCode& out, const eng::LoadContext& ctx);

class InteractCtrl : public eng::Behaviour {
  public:
    // The scene's relay; the first live one created owns it.
    static eng::Slot<InteractCtrl> instance;

    // The on-screen button was pressed and no point has handled the press yet.
    bool interact = false;

    // Fields: none besides `interact` (false). Op: Interact.
    static void DescribeFields(eng::Fields<InteractCtrl>& f);

    // On creation: takes the slot unless a live relay holds it; a second relay
    // neither registers nor removes itself.
    void OnCreate() override;

    // Bound to the on-screen interact button.
    void Interact();
};

}  // namespace game
