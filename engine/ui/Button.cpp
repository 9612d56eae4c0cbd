#include "engine/ui/Button.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/CanvasGroup.h"

namespace eng {

int Button::AddListener(std::function<void()> handler) {
    int id = nextId_++;
    listeners_.push_back({id, std::move(handler)});
    return id;
}

void Button::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Button::RemoveAllListeners() {
    listeners_.clear();
}

void Button::Click() {
    Ref<Button> self(this);
    for (size_t i = 0; i < onClick.size(); ++i) {
        if (!onClick[i].Invoke())
            Log().Warning(object().Path() + ": onClick[" + std::to_string(i) + "] (" + onClick[i].operation +
                          "): its target is gone");
        if (!self.Get()) return;
    }
    // A handler may add or remove handlers: call the ones there were at the click.
    std::vector<Listener> now = listeners_;
    for (const auto& l : now)
        if (l.fn) l.fn();
}

bool Button::IsInteractable() const {
    return interactable && enabled() && CanvasGroup::InteractableAt(object());
}

// Two fingers on one button hold it once: it is pressed by the first and
// released by the last, so lifting one finger does not let go of a hold.
void Button::HandlePointerDown(const PointerEvent&) {
    if (++pointersDown_ > 1) return;
    pressed_ = true;
    ApplyTint();
    std::vector<std::function<void()>> now = onPointerDown;
    for (const auto& fn : now)
        if (fn) fn();
    OnPressed();
}

void Button::HandlePointerUp(const PointerEvent&) {
    if (pointersDown_ > 0) --pointersDown_;
    if (pointersDown_ > 0) return;
    pressed_ = false;
    ApplyTint();
    std::vector<std::function<void()>> now = onPointerUp;
    for (const auto& fn : now)
        if (fn) fn();
    OnReleased();
}

void Button::HandlePointerClick(const PointerEvent&) {
    Click();
}

void Button::OnCreate() {
    if (!targetGraphic.Get()) targetGraphic.Set(object().Get<Image>());
    ApplyTint();
}

// Every frame, so a change of `interactable` or of a group above shows at once.
void Button::OnTick() {
    ApplyTint();
}

void Button::OnDisable() {
    if (Image* g = targetGraphic.Get()) g->stateTint = normalColor;
}

void Button::ApplyTint() {
    Image* g = targetGraphic.Get();
    if (!g) return;
    if (!IsInteractable())
        g->stateTint = disabledColor;
    else if (pressed_)
        g->stateTint = pressedColor;
    else
        g->stateTint = normalColor;
}

}  // namespace eng
