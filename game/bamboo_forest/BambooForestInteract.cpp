/*
 * Binds four scene-data names to the members that hold them; nothing here reads the values back or
 * acts on them.
 */
#include "game/bamboo_forest/BambooForestInteract.h"

namespace game {

void BambooForestInteract::DescribeFields(eng::Fields<BambooForestInteract>& f) {
    f.Field("promptText", &BambooForestInteract::promptText);
    f.Field("panelUI", &BambooForestInteract::panelUI);
    f.Field("interactDistance", &BambooForestInteract::interactDistance);
    f.Field("interactionKey", &BambooForestInteract::interactionKey);
}

}  // namespace game
