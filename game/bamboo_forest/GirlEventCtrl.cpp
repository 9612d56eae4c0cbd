#include "game/bamboo_forest/GirlEventCtrl.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/store/PrefsStore.h"
#include "game/bamboo_forest/GirlDialogue.h"
#include "game/system/LoadManager.h"
#include "game/system/PanelAnim.h"

namespace game {

void GirlEventCtrl::DescribeFields(eng::Fields<GirlEventCtrl>& f) {
    f.Field("trappedGirl", &GirlEventCtrl::trappedGirl);
    f.Required("msgText", &GirlEventCtrl::msgText);
    f.Field("girlTrapImage", &GirlEventCtrl::girlTrapImage);
    f.Field("girlHappyImage", &GirlEventCtrl::girlHappyImage);
    f.Required("nextDialogue_btn", &GirlEventCtrl::nextDialogue_btn);
    f.Required("btnContainer", &GirlEventCtrl::btnContainer);
    f.Required("answer_btns", &GirlEventCtrl::answer_btns);
    f.Op("OnHelpBtnClick", &GirlEventCtrl::OnHelpBtnClick);
    f.Op("OnNotHelpBtnClick", &GirlEventCtrl::OnNotHelpBtnClick);
    f.Op("OnNextDialogueBtnClick", &GirlEventCtrl::OnNextDialogueBtnClick);
    f.LoadsScene(kWorkshopSceneName);  // the way home once she is helped
}

void GirlEventCtrl::OnCreate() {
    runner_.label = msgText;
    runner_.nextButton = nextDialogue_btn;
    runner_.panel = object().Get<PanelAnim>();
    runner_.answerContainer = btnContainer;
    // Only the first two options are ever shown.
    const auto shown = std::min<std::ptrdiff_t>(std::ssize(answer_btns), 2);
    runner_.answerButtons.assign(answer_btns.begin(), answer_btns.begin() + shown);
    runner_.onNode = [this](const DialogueMsg& node) { Reached(node); };
    runner_.onEnd = [this] { ChainEnded(); };

    runner_.Show(GirlDialogue::Get().girlNeedHelp);
    // Met from this moment, whatever follows: leaving now still counts.
    Prefs().SetInt(kGirlMeetKey, 1);
}

void GirlEventCtrl::OnHelpBtnClick() {
    if (runner_.curMsg != &GirlDialogue::Get().girlNeedHelp) return;
    runner_.Show(GirlDialogue::Get().helpGirl);
}

void GirlEventCtrl::OnNotHelpBtnClick() {
    if (runner_.curMsg != &GirlDialogue::Get().girlNeedHelp) return;
    runner_.Show(GirlDialogue::Get().notHelpGirl);
}

void GirlEventCtrl::OnNextDialogueBtnClick() {
    if (ended_) return;
    // While the panel still slides in, its slide-out would be dropped and leave
    // it on screen after the last line; the press waits instead.
    if (PanelAnim* panel = object().Get<PanelAnim>(); panel && panel->isInAnimating) return;
    runner_.Next();
}

void GirlEventCtrl::Reached(const DialogueMsg& node) {
    if (&node != &GirlDialogue::Get().helpGirl2) return;
    if (eng::SceneObject* trapped = girlTrapImage.Get()) trapped->SetActive(false);
    if (eng::SceneObject* happy = girlHappyImage.Get()) happy->SetActive(true);
}

void GirlEventCtrl::ChainEnded() {
    // The runner has slid the panel out.
    ended_ = true;
    if (runner_.curMsg != &GirlDialogue::Get().helpGirl4) return;  // refused: she stays behind
    if (LoadManager* loader = LoadManager::instance.Get())
        loader->LoadNextScene(kWorkshopSceneName);
    else
        Log().Error("the girl's encounter: the scene has no LoadManager; the workshop is not loaded");
    Prefs().SetInt(kWorkshopGirlHelpDialogueKey, 1);
}

}  // namespace game
