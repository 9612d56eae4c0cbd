/*
 * Remembers the kind of the latest press and keeps the label in step with it, from creation
 * onwards.
 */
#include "game/system/PromptByInput.h"

#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"

namespace game {

void PromptByInput::DescribeFields(eng::Fields<PromptByInput>& f) {
    f.Required("label", &PromptByInput::label);
    f.Field("keyText", &PromptByInput::keyText);
    f.Field("touchText", &PromptByInput::touchText);
}

void PromptByInput::OnCreate() {
    Show();
}

void PromptByInput::OnTick() {
    const eng::Input& in = Input();
    // AnyKeyDown counts presses of the screen and the mouse too.
    if (in.PointerPressedThisFrame())
        keyboardUsed_ = false;
    else if (in.AnyKeyDown())
        keyboardUsed_ = true;
    Show();
}

void PromptByInput::Show() {
    eng::Text* text = label.Get();
    const std::string& want = keyboardUsed_ ? keyText : touchText;
    // Runs each tick, so the text is set only when it differs; a missing label is skipped and
    // picked up if it resolves later.
    if (text && text->text() != want) text->SetText(want);
}

}  // namespace game
