#include "game/bamboo_forest/BambooForestInteract.h"

namespace game {

void BambooForestInteract::DescribeFields(eng::Fields<BambooForestInteract>& f) {
    f.Field("promptText", &BambooForestInteract::promptText);
    f.Field("panelUI", &BambooForestInteract::panelUI);
    f.Field("interactDistance", &BambooForestInteract::interactDistance, 2.0f);
    f.Field("interactionKey", &BambooForestInteract::interactionKey, KeyCode{eng::Key::E});
}

}  // namespace game
