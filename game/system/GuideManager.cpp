/*
 * Writes the guide label on request and shows the forest hint once, using a stored key to remember
 * it.
 */
#include "game/system/GuideManager.h"

#include "engine/store/PrefsStore.h"
#include "engine/ui/Text.h"

namespace game {

void GuideManager::DescribeFields(eng::Fields<GuideManager>& f) {
    f.Field("guideText", &GuideManager::guideText);
    f.Op("SetGuideText", &GuideManager::SetGuideText);
    f.Op("ShowToBambooForestText", &GuideManager::ShowToBambooForestText);
}

void GuideManager::SetGuideText(std::string text) {
    if (eng::Text* label = guideText.Get()) label->SetText(std::move(text));
}

void GuideManager::ShowToBambooForestText() {
    if (Prefs().GetInt(kShowedToBambooForestTextKey, 0) == 1) return;
    if (eng::Text* label = guideText.Get()) {
        // The label may be hidden by now, and SetGuideText never activates it, so the hint has to
        // do so itself.
        label->object().SetActive(true);
        label->SetText(kToBambooForestText);
    }
    Prefs().SetInt(kShowedToBambooForestTextKey, 1);
}

}  // namespace game
