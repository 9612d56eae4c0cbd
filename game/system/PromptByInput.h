// A prompt that names the control the player is using: the keyboard's key
// once a key was pressed, the on-screen button once the screen (or the mouse)
// was pressed. It sits on an object that is always showing (the interaction
// point's root), so it sees the presses made while the prompt itself is
// hidden, and writes the label it is given. Until the first press it takes
// the player for a touch-screen player, as on a phone.
#pragma once

#include <string>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

namespace eng {
class Text;
}

namespace game {

class PromptByInput : public eng::Behaviour {
  public:
    eng::Ref<eng::Text> label;  // required: the prompt's label
    std::string keyText;        // shown after a key press
    std::string touchText;      // shown after a screen or mouse press, and at first

    // Fields: label (required), keyText, touchText.
    static void DescribeFields(eng::Fields<PromptByInput>& f);

    void OnCreate() override;
    void OnTick() override;

    bool keyboardUsed() const { return keyboardUsed_; }

  private:
    void Show();
    bool keyboardUsed_ = false;
};

}  // namespace game
