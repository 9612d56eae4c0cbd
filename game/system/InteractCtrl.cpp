/*
 * Holds the scene's shared press flag, which stays raised until a reader clears it, and parses key
 * names from scene data.
 */
#include "game/system/InteractCtrl.h"

#include <nlohmann/json.hpp>

namespace game {

eng::Slot<InteractCtrl> InteractCtrl::instance;

std::string ReadValue(const nlohmann::json& j, KeyCode& out, const eng::LoadContext&) {
    if (!j.is_string()) return "expected a key name such as \"E\"";
    eng::Key k = eng::KeyFromName(j.get<std::string>());
    // An empty return means success; on either error out keeps its previous key.
    if (k == eng::Key::None) return "unknown key \"" + j.get<std::string>() + "\"";
    out.key = k;
    return {};
}

void InteractCtrl::DescribeFields(eng::Fields<InteractCtrl>& f) {
    f.Field("interact", &InteractCtrl::interact);
    f.Op("Interact", &InteractCtrl::Interact);
}

void InteractCtrl::OnCreate() {
    if (!instance.Get()) instance.Set(this);
}

void InteractCtrl::Interact() {
    interact = true;
}

}  // namespace game
