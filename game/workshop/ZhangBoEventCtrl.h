// Uncle Zhang's visits in the workshop. The behaviour sits on the visit's
// dialogue panel (which carries a PanelAnim): an opener slides the message panel
// away and opens the visit of the hub's current stage, the next button steps
// through it (tinting his picture while the player speaks, handing out the
// visit's gift with a sliding tip), and the end of a visit frees the player and
// moves the story one stage on — the only place the stage ever advances.
// The scene binds the four openers (each tests the stage, so one door button
// may carry all four) and the next button; no code calls them.
#pragma once

#include <vector>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/dialogue/DialogueMsg.h"
#include "game/dialogue/DialogueRunner.h"
#include "game/system/GameStage.h"
#include "game/system/GuideManager.h"
#include "game/system/PanelAnim.h"

namespace game {

// The guide line shown when the first visit ends.
inline constexpr const char* kMakeFishLightGuide = "去工作台看看如何制作鱼灯吧";
inline constexpr const char* kLuBanMemFirstPieceKey = "luBanMemFirstPiece";

class ZhangBoEventCtrl : public eng::Behaviour {
  public:
    static eng::Slot<ZhangBoEventCtrl> instance;

    // Tints of Uncle Zhang's picture: dimmed while the player speaks.
    static constexpr eng::Color kPlayerSpeaks{0.5f, 0.5f, 0.5f, 1};
    static constexpr eng::Color kZhangSpeaks{1, 1, 1, 1};
    // Entries of `stuffSprites`.
    static constexpr int kXuanzhiSprite = 0;
    static constexpr int kLuBanLockSprite = 1;
    static constexpr int kAiCaoSprite = 2;

    // --- Scene-data fields ---
    eng::Ref<eng::Text> msgText;             // the line being shown
    eng::Ref<eng::Image> zhangBoImage;       // his picture, tinted by speaker
    eng::Ref<PanelAnim> msgPanel;            // the message panel the door button sits on
    eng::Ref<PanelAnim> getStuffTip;         // the item-received tip
    std::vector<eng::Picture> stuffSprites;  // 0 xuan paper, 1 the unfinished lock, 2 mugwort
    eng::Ref<eng::Image> stuffImage;         // the tip's picture
    eng::Ref<eng::SceneObject> plotImage2;   // shown when visit 2 ends
    eng::Ref<eng::SceneObject> plotImage3;   // shown when visit 3 ends
    eng::Ref<eng::SceneObject> plotImage4;   // shown when visit 4 ends
    eng::Ref<GuideManager> guideText;        // the workshop's guide line

    // Fields as above. Ops: FishLightDialogueStart, LubanDialogueStart,
    // AiCaoDialogueStart, MarketDialogueStart, OnNextDialogueBtnClick.
    static void DescribeFields(eng::Fields<ZhangBoEventCtrl>& f);

    // Registers in `instance`; a second controller removes its own panel.
    void OnCreate() override;

    // Each opens its visit only at its stage (`proglogue`, `fishLight`, `luBan`,
    // `aiCao` in turn) and does nothing at any other.
    void FishLightDialogueStart();
    void LubanDialogueStart();
    void AiCaoDialogueStart();
    void MarketDialogueStart();
    // The next button: the next line, or the end of the visit after the last.
    // Ignored while no visit is open and while the panel or the tip slides in.
    void OnNextDialogueBtnClick();

    // The current node; null before the first visit was opened.
    const DialogueMsg* curMsg() const { return runner_.curMsg; }

  private:
    void OpenAt(GameStage stage, const DialogueMsg& first);
    void SetUpRunner();
    void Reached(const DialogueMsg& node);
    void ShowTip(int sprite);
    void EndVisit();

    DialogueRunner runner_;
    bool visitOpen_ = false;  // between an opening and the end of that visit
    bool destroyed_ = false;
};

}  // namespace game
