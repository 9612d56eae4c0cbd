// The stepping shared by every dialogue controller: open a chain at a node,
// move on with the next button, answer a question with one of the answer
// buttons. A controller owns one runner as a plain member, points it at its
// scene parts when it is created (label, next button, the panel's PanelAnim,
// and where it has them the answer container, the answer buttons and the
// item-received tip), and adds its own steps through the hooks: what happens
// on reaching a node (gifts, pictures, speaker tint), at the end of the chain,
// and when a last question (successor `needJudge`) has been answered.
//
// The runner's whole state is `curMsg`; it is not persisted.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Handle.h"
#include "game/dialogue/DialogueMsg.h"

namespace eng {
class SceneObject;
class Text;
}  // namespace eng

namespace game {

class PanelAnim;

class DialogueRunner {
  public:
    // --- Scene parts, set by the controller ---
    eng::Ref<eng::Text> label;              // shows the current node's content
    eng::Ref<eng::SceneObject> nextButton;  // shown whenever the node is not a question
    eng::Ref<PanelAnim> panel;              // the dialogue panel
    // Optional: the holder of the answer buttons, and the buttons themselves,
    // each with a text label somewhere inside. Button i shows option i + 1.
    eng::Ref<eng::SceneObject> answerContainer;
    std::vector<eng::Ref<eng::SceneObject>> answerButtons;
    // Optional: the item-received tip, slid out with the panel if it is showing.
    eng::Ref<PanelAnim> itemTip;

    // --- The controller's own steps ---
    // After Next or Answer has moved onto `node` and shown it.
    std::function<void(const DialogueMsg& node)> onNode;
    // After the last node was passed and the panel (and tip) were sent out.
    std::function<void()> onEnd;
    // Each answer, before the runner moves on: `right` when k is the question's
    // right answer.
    std::function<void(const DialogueMsg& question, int k, bool right)> onAnswer;
    // The answer to a chain's last question (successor `needJudge`): the
    // controller judges and opens its reply with Show. Without this hook the
    // runner stays on the question.
    std::function<void(const DialogueMsg& question, int k)> onJudge;

    const DialogueMsg* curMsg = nullptr;

    // Opening a chain: shows `node` (below), then shows the panel and slides it in.
    void Open(const DialogueMsg& node);
    // Makes `node` current and shows it without touching the panel: its line
    // in the label (with its speaker on the name plate, SpeakerLine); a question fills the answer labels,
    // hides the next button and shows the answer container; any other node hides the container and shows the
    // next button. Controllers without answer buttons keep the next button.
    void Show(const DialogueMsg& node);
    // The next button. On the last node the chain ends; otherwise the successor
    // is shown. Never moves onto `needJudge` (the next button is hidden while a
    // question shows, so that only happens if something presses it anyway).
    void Next();
    // Answer button k (1 to 3). Does nothing unless the current node is a question.
    void Answer(int k);

    bool hasAnswerButtons() const { return !answerButtons.empty(); }

  private:
    void ShowAnswers(const DialogueMsg& question) const;
    void HideAnswers() const;
};

}  // namespace game
