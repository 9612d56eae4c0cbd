// Tap anywhere on a dialogue or prologue panel, or press Space or Enter, to go
// on. Sits on the panel object itself, so a tap on the panel's picture, frame
// or text reaches it, while a tap on a button inside the panel (next, answers,
// history) goes to that button alone. What a tap does:
// - while the panel's line is still typing (a typewriter behaviour on the same
//   object that implements TypingLine), it completes the line;
// - otherwise it clicks the panel's next button, through the same operation and
//   with the same rules: nothing while the button is hidden (answer buttons
//   show) or cannot be pressed, and nothing while the panel slides.
// The keys do what a tap on the next button would do, and only when such a tap
// would land on it: a panel or backdrop drawn over the dialogue (the history,
// the bag) keeps the keys from it, and of two dialogue panels only the one on
// top answers.
#pragma once

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "engine/ui/Button.h"
#include "engine/ui/PointerHandler.h"

namespace game {

// A line that appears over time. A behaviour that types text implements it so
// that a tap on its panel completes the line before it goes on.
class TypingLine {
  public:
    virtual ~TypingLine() = default;
    // True while part of the line is still to come.
    virtual bool LineTyping() const = 0;
    // Shows the whole line at once.
    virtual void CompleteLine() = 0;
};

class TapToAdvance : public eng::Behaviour, public eng::PointerHandler {
  public:
    // --- Scene-data fields ---
    eng::Ref<eng::Button> nextButton;  // required: the panel's next button
    bool keys = true;                  // Space and Enter advance too

    // Fields: nextButton (required), keys (true). Op: Advance.
    static void DescribeFields(eng::Fields<TapToAdvance>& f);

    // One tap's worth: completes a typing line, else presses the next button
    // when the rules above allow. Returns what it did.
    enum class Result { nothing, completed, pressed };
    Result Advance();

    void OnTick() override;

    // PointerHandler: the panel catches taps that no button inside it takes.
    bool PointerInteractable() const override { return enabled(); }
    void HandlePointerClick(const eng::PointerEvent&) override { Advance(); }

  private:
    void AdvanceOp() { Advance(); }
    bool Sliding() const;
    TypingLine* Typewriter() const;
    // A tap at the next button's centre would land on it.
    bool NextButtonOnTop() const;
};

}  // namespace game
