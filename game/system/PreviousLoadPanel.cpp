#include "game/system/PreviousLoadPanel.h"

#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/system/AudioManager.h"
#include "game/system/LoadManager.h"
#include "game/system/PanelAnim.h"

namespace game {

void PreviousLoadPanel::DescribeFields(eng::Fields<PreviousLoadPanel>& f) {
    f.Required("bkgDescription", &PreviousLoadPanel::bkgDescription);
    f.Required("loadManager", &PreviousLoadPanel::loadManager);
    f.PlaysEffect("panelOut");  // on the press that dismisses the cover
}

void PreviousLoadPanel::OnCreate() {
    previousLoadPanelIndex_ = Prefs().GetInt(kPreviousLoadPanelIndexKey, 0);
    const std::string where = "PreviousLoadPanel: " + object().Path();
    if (LoadManager* loader = loadManager.Get()) {
        const size_t count = loader->loadBackgrounds.size();
        // The index comes from the store, which a damaged file or a scene with a
        // shorter list can leave out of range: show the first picture then.
        if (previousLoadPanelIndex_ < 0 || size_t(previousLoadPanelIndex_) >= count) {
            Log().Warning(where + ": stored picture index " + std::to_string(previousLoadPanelIndex_) +
                          " is not among the " + std::to_string(count) + " loading pictures; showing 0");
            previousLoadPanelIndex_ = 0;
        }
        const size_t i = size_t(previousLoadPanelIndex_);
        if (i < count)
            if (eng::Image* picture = object().Get<eng::Image>())
                picture->picture = loader->loadBackgrounds[i];
        if (eng::Text* caption = bkgDescription.Get(); caption && i < loader->loadBkgDescriptions.size())
            caption->SetText(loader->loadBkgDescriptions[i]);
    }
    panelAnim.Set(object().Get<PanelAnim>());
    if (!panelAnim.Get()) Log().Error(where + ": the cover has no PanelAnim; a press only hides it");
    Time().SetTimeScale(0.0f);
}

void PreviousLoadPanel::OnTick() {
    if (!Input().AnyKeyDown()) return;
    // A press before the slide is over repeats all three; the panel drops the
    // second slide and only the effect plays again.
    if (PanelAnim* slide = panelAnim.Get())
        slide->PlayOutAnim();
    else
        object().SetActive(false);
    Time().SetTimeScale(1.0f);
    AudioManager::PlaySFXOn(world(), "panelOut");
}

}  // namespace game
