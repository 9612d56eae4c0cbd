// The encounter with the trapped girl in the bamboo forest. The behaviour sits
// on the encounter's dialogue panel (which carries a PanelAnim) and is created
// when whatever begins the encounter first shows that panel (in the forest,
// TrappedGirlDisJudge when the player comes near her); it never slides its own
// panel in. Creation opens the question and records the meeting at once, so
// she is gone on every later visit whatever the player answers. Answer button
// 0 opens the help chain, button 1 the refusal; the end of the help chain
// loads the workshop, where the hub shows her thanks.
#pragma once

#include <vector>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "engine/ui/Text.h"
#include "game/dialogue/DialogueMsg.h"
#include "game/dialogue/DialogueRunner.h"

namespace game {

inline constexpr const char* kGirlMeetKey = "girlMeet";
inline constexpr const char* kWorkshopGirlHelpDialogueKey = "workshopGirlHelpDialogue";
inline constexpr const char* kWorkshopSceneName = "WorkshopScene";

class GirlEventCtrl : public eng::Behaviour {
  public:
    // --- Scene-data fields ---
    eng::Ref<eng::SceneObject> trappedGirl;     // the girl in the forest; held for the scene
    eng::Ref<eng::Text> msgText;                // the line being shown
    eng::Ref<eng::SceneObject> girlTrapImage;   // her picture while trapped
    eng::Ref<eng::SceneObject> girlHappyImage;  // her picture once helped
    eng::Ref<eng::SceneObject> nextDialogue_btn;
    eng::Ref<eng::SceneObject> btnContainer;  // holder of the answer buttons
    // Answer buttons, each with a text label inside; entries 0 and 1 are used.
    std::vector<eng::Ref<eng::SceneObject>> answer_btns;

    // Fields as above. Ops: OnHelpBtnClick, OnNotHelpBtnClick, OnNextDialogueBtnClick.
    static void DescribeFields(eng::Fields<GirlEventCtrl>& f);

    // Shows the question and writes "girlMeet" = 1.
    void OnCreate() override;

    void OnHelpBtnClick();     // answer button 0
    void OnNotHelpBtnClick();  // answer button 1
    // The next line; after the last line the panel slides out, and after the
    // help chain's last line the workshop is loaded.
    void OnNextDialogueBtnClick();

    const DialogueMsg* curMsg() const { return runner_.curMsg; }

  private:
    void Reached(const DialogueMsg& node);
    void ChainEnded();

    DialogueRunner runner_;
    bool ended_ = false;  // the last line was passed: later presses change nothing
};

}  // namespace game
