// The cover a scene opens under after a scene change: it shows the picture
// and caption the previous scene's loader drew (its index is read from
// "previousLoadPanelIndex", 0 on a first launch) and holds the game still by
// setting the time scale to 0 until any key, mouse button or tap goes down;
// then it slides away, time resumes and "panelOut" plays, all in that frame.
// Together with LoadManager it makes one loading screen across the change.
//
// One per scene reached through the loader, on an object tagged "LoadPanel"
// (so its PanelAnim leaves it in place and it covers the first frame), beside
// the scene's LoadManager, whose lists it reads.
#pragma once

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

namespace eng {
class Text;
}

namespace game {

class LoadManager;
class PanelAnim;

class PreviousLoadPanel : public eng::Behaviour {
  public:
    // --- Scene data ---
    eng::Ref<eng::Text> bkgDescription;  // the cover's caption
    eng::Ref<LoadManager> loadManager;   // the scene's loader: its lists give the picture and caption

    // Fields: bkgDescription, loadManager.
    static void DescribeFields(eng::Fields<PreviousLoadPanel>& f);

    // Shows the stored picture and caption and stops the game's time.
    void OnCreate() override;
    // A key, click or tap this frame: slide out, time scale 1, "panelOut".
    void OnTick() override;

    int previousLoadPanelIndex() const { return previousLoadPanelIndex_; }

  private:
    eng::Ref<PanelAnim> panelAnim;
    int previousLoadPanelIndex_ = 0;
};

}  // namespace game
