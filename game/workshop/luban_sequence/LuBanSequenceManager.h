// The Luban-lock ordering at the workbench. The Luban-lock button checks the
// three memory pieces, the woodworking tool and 5 redwood, opens the work
// panel through the workshop menu and deals the eight step cards into the
// sequence container in shuffled order (the first template always last). The
// player taps two cards to swap them (a tapped card shows its description) and
// confirms: the right order makes the lock (+10 preparation, "luBanGet"), a
// wrong one fails (−5). Either result uses 5 redwood. Closing the panel
// (MenuCtrl::CloseWorkshop_LuBanWorkPanel) removes the cards. One per workshop
// scene; the cards and the menu reach it through `instance`, the cabinet reads
// `luBanFinish`.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/core/Random.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "engine/scene/Values.h"

namespace eng {
class Text;
}

namespace game {

class StepSequence;

// The shuffle of the deal: each element of `sources` in turn is inserted at a
// position drawn uniformly from 0 to the result's present length − 1 (0 while
// the result is empty). Nothing is ever inserted behind the last element, so
// the first source always ends last and the others come before it in one of
// the (n − 1)! orders, each equally likely.
template <class T>
std::vector<T> ListRandom(const std::vector<T>& sources, eng::Random& rng) {
    std::vector<T> result;
    result.reserve(sources.size());
    for (const T& item : sources) {
        int r = rng.Range(0, int(result.size()));
        result.insert(result.begin() + r, item);
    }
    return result;
}

class LuBanSequenceManager : public eng::Behaviour {
  public:
    static constexpr int kMemPiecesNeeded = 3;
    static constexpr int kRedwoodNeeded = 5;
    static constexpr int kCards = 8;
    static constexpr float kWinPoints = 10.0f, kLosePoints = 5.0f;

    // The manager of the workshop scene; empty once its scene is gone.
    static eng::Slot<LuBanSequenceManager> instance;

    // --- Scene data ---
    eng::Ref<eng::SceneObject> sequenceContainer;  // lays its children out in child order
    eng::Ref<eng::Text> stepDescriptionText;       // shows the selected card's description
    std::vector<eng::Template> stepSequences;      // the eight card templates, in any order
    eng::Ref<eng::SceneObject> workTipPanel;       // the requirement tip (sliding)
    eng::Ref<eng::Text> workTipTextUI;
    std::string workTipText = "制作鲁班锁需要：\n鲁班锁记忆碎片 x3\n红木 x5\n木工工具 x1";
    eng::Ref<eng::SceneObject> successPanel;  // sliding
    eng::Ref<eng::SceneObject> failedPanel;   // sliding

    // --- Run-time state ---
    // The cards in the container, in their present order (the container's child order).
    std::vector<eng::Ref<StepSequence>> curStepSequence;
    bool isSequencing = false;              // a sequence is laid out and taps are accepted
    eng::Ref<StepSequence> sequenceToSwep;  // the selected card
    bool luBanFinish = false;               // the lock is made ("luBanGet" == 1)

    // Fields: sequenceContainer, stepDescriptionText, stepSequences,
    // workTipPanel, workTipTextUI, workTipText, successPanel, failedPanel.
    // Ops: InitializeShuffleSequence, CheckSequenceRight, ClearSequence.
    static void DescribeFields(eng::Fields<LuBanSequenceManager>& f);

    // Registers in `instance`; a second manager switches itself off for good.
    void OnCreate() override;
    // Reads "luBanGet".
    void OnStart() override;

    // The workbench's Luban-lock button.
    void InitializeShuffleSequence();
    // The confirm button: judges the present order.
    void CheckSequenceRight();
    // Removes the eight laid-out cards.
    void ClearSequence();
    // The two cards exchange places, in the container and in curStepSequence.
    void SwapSteps(StepSequence* step1, StepSequence* step2);

    // The container's children that are not being removed, in order.
    std::vector<eng::SceneObject*> Cards() const;

  private:
    bool CheckMaterial() const;
    void GameOver(bool isWin);
    bool registered_ = false;
};

}  // namespace game
