#include "game/system/BackKey.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/sdl/Letterbox.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiSystem.h"
#include "game/market/PanelAnim1.h"
#include "game/system/PanelAnim.h"
#include "game/system/PanelFadeOut.h"

namespace game {

namespace {

bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// `obj` is `ancestor` or lies under it.
bool IsUnder(const eng::SceneObject* obj, const eng::SceneObject* ancestor) {
    for (; obj; obj = obj->parent())
        if (obj == ancestor) return true;
    return false;
}

bool Overlaps(eng::Rect a, eng::Rect b) {
    if (a.w < 0) a = {a.x + a.w, a.y, -a.w, a.h};
    if (a.h < 0) a = {a.x, a.y + a.h, a.w, -a.h};
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool IsPanel(const eng::SceneObject& obj) {
    return obj.Get<PanelAnim>() || obj.Get<PanelFadeOut>() || obj.Get<PanelAnim1>();
}

// The nearest panel the object sits in (itself included), or null.
eng::SceneObject* PanelOf(eng::SceneObject* obj) {
    for (; obj; obj = obj->parent())
        if (IsPanel(*obj)) return obj;
    return nullptr;
}

bool Sliding(const eng::SceneObject& panel) {
    const PanelAnim* slide = panel.Get<PanelAnim>();
    return slide && (slide->isInAnimating || slide->isOutAnimating);
}

// A binding that hides, slides out or fades out the button itself or an
// object it sits in.
bool Closes(const eng::Binding& b, const eng::SceneObject& button) {
    const eng::SceneObject* target = b.object.Get();
    if (!target || !IsUnder(&button, target)) return false;
    if (b.objectOp) {
        const bool* show = std::get_if<bool>(&b.arg);
        return show && !*show;
    }
    return b.operation == "PlayOutAnim" || StartsWith(b.operation, "PanelFadeOut");
}

bool IsCloseButton(const eng::SceneObject& obj, const eng::Button& button) {
    if (StartsWith(obj.name, "Close") || StartsWith(obj.name, "Back")) return true;
    for (const eng::Binding& b : button.onClick)
        if (Closes(b, obj)) return true;
    return false;
}

}  // namespace

eng::SceneObject* BackKey::Target() const {
    eng::UiSystem* ui = world_.Get<eng::UiSystem>();
    if (!ui) return nullptr;
    eng::SceneObject* inPanel = nullptr;
    eng::SceneObject* inScene = nullptr;
    bool panelOpen = false;
    const eng::Rect canvas{-eng::kCanvasWidth / 2, -eng::kCanvasHeight / 2, eng::kCanvasWidth,
                           eng::kCanvasHeight};
    // Drawing order: a later element lies above an earlier one.
    for (const eng::CanvasElement& e : eng::UiSystem::CanvasElements(world_)) {
        eng::SceneObject* obj = e.object;
        // A panel on screen that takes taps is open (sliding or not, closable or not).
        if (e.CatchesPointer() && Overlaps(e.rect, canvas))
            if (PanelOf(obj)) panelOpen = true;
        const eng::Button* button = obj->Get<eng::Button>();
        if (!button || !button->enabled() || !e.interactable || !button->IsInteractable()) continue;
        if (!IsCloseButton(*obj, *button)) continue;
        // Only what a tap on its centre would reach: nothing lies over it.
        if (!IsUnder(ui->HitTest(e.rect.Center()), obj)) continue;
        eng::SceneObject* panel = PanelOf(obj->parent());
        if (!panel && IsPanel(*obj)) panel = obj;
        if (panel) {
            if (!Sliding(*panel)) inPanel = obj;
        } else {
            inScene = obj;
        }
    }
    // A panel without a way to close it (a question to answer) keeps the
    // scene's back button from being pressed behind it.
    if (inPanel) return inPanel;
    return panelOpen ? nullptr : inScene;
}

bool BackKey::Press() {
    eng::SceneObject* target = Target();
    if (!target) {
        world_.log.Info("back: nothing open to close here");
        return false;
    }
    world_.log.Info("back: presses " + target->Path());
    target->Get<eng::Button>()->Click();
    return true;
}

void BackKey::PointerEvents() {
    if (world_.input.GetKeyDown(eng::Key::Escape)) Press();
}

}  // namespace game
