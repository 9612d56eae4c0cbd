#include "engine/ui/UiSystem.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/Text.h"

namespace eng {

bool CanvasElement::CatchesPointer() const {
    if (!blocksRaycasts) return false;
    return (image && image->raycastTarget) || (text && text->raycastTarget);
}

// --- The canvas walk ---

namespace {
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocks = true;
    bool grouped = false;
};

template <class T>
T* EnabledOn(const SceneObject& o) {
    for (T* t : o.GetAll<T>())
        if (t->enabled()) return t;
    return nullptr;
}

void Walk(SceneObject& o, GroupState state, std::vector<CanvasElement>& out,
          std::vector<CanvasElement>* hidden) {
    if (o.destroyPending()) return;
    if (!o.activeSelf()) {
        // A hidden picture to be made ready: where it will show, were it shown now.
        if (hidden && o.rect)
            if (Image* image = EnabledOn<Image>(o); image && image->prepareHidden)
                hidden->push_back(
                    {&o, image, nullptr, o.CanvasRect(), state.alpha, false, false, state.grouped});
        return;
    }
    for (CanvasGroup* g : o.GetAll<CanvasGroup>()) {
        if (!g->enabled()) continue;
        state.alpha *= Clamp01(g->alpha);
        state.interactable = state.interactable && g->interactable;
        state.blocks = state.blocks && g->blocksRaycasts;
        state.grouped = true;
    }
    if (o.rect) {
        Image* image = EnabledOn<Image>(o);
        Text* text = EnabledOn<Text>(o);
        if (image || text)
            out.push_back({&o, image, text, o.CanvasRect(), state.alpha, state.interactable, state.blocks,
                           state.grouped});
    }
    for (const auto& c : o.children()) Walk(*c, state, out, hidden);
}
}  // namespace

std::vector<CanvasElement> UiSystem::CanvasElements(World& world,
                                                    std::vector<CanvasElement>* hiddenToPrepare) {
    std::vector<CanvasElement> out;
    for (const auto& r : world.roots()) Walk(*r, GroupState{}, out, hiddenToPrepare);
    return out;
}

std::optional<std::string> UiSystem::LabelText(const SceneObject& obj) {
    if (const Text* t = obj.GetInChildren<Text>()) return t->text();
    return std::nullopt;
}

SceneObject* UiSystem::HitTest(Vec2 p) {
    std::vector<CanvasElement> elements = CanvasElements(world_);
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!it->CatchesPointer()) continue;
        Rect r = it->rect;
        // A mirrored (negatively scaled) rectangle still covers its area.
        if (r.w < 0) r = {r.x + r.w, r.y, -r.w, r.h};
        if (r.h < 0) r = {r.x, r.y + r.h, r.w, -r.h};
        if (r.Contains(p)) return it->object;
    }
    return nullptr;
}

// --- Pointer events ---

UiSystem::Target UiSystem::HandlerFor(SceneObject* hit) {
    // The press goes to the nearest enabled handler at or above the element hit,
    // so an image inside a button presses the button.
    for (SceneObject* o = hit; o; o = o->parent())
        for (const auto& b : o->behaviours())
            if (b->enabled())
                if (auto* h = dynamic_cast<PointerHandler*>(b.get())) return {b.get(), h};
    return {};
}

SceneObject* UiSystem::pressedObject(int pointer) const {
    if (pointer < 0 || pointer >= Input::kPointers) return nullptr;
    Behaviour* b = presses_[size_t(pointer)].pressed.Get();
    return b ? &b->object() : nullptr;
}

void UiSystem::PointerEvents() {
    // Pointers in id order, the mouse first: each has its own press, so a
    // finger's release never ends another finger's hold.
    for (int id = 0; id < Input::kPointers; ++id) PointerEventsOf(id);
}

void UiSystem::PointerEventsOf(int id) {
    const PointerState& in = world_.input.Pointer(id);
    Press& p = presses_[size_t(id)];
    Vec2 pos = in.position;
    if (in.pressed) {
        // A release and a new press since the last frame: finish the old press first.
        if (p.pressing) Release(id, pos);
        Down(id, pos);
        // Pressed and released between two frames: a whole tap.
        if (!in.held) Release(id, pos);
    } else if (p.pressing && (in.released || !in.held)) {
        Release(id, pos);
    } else if (p.pressing) {
        Drag(id, pos);
    }
}

void UiSystem::Down(int id, Vec2 pos) {
    Press& p = presses_[size_t(id)];
    p.pressing = true;
    p.delivered = false;
    p.lastDrag = pos;
    SceneObject* hit = HitTest(pos);
    Target t = HandlerFor(hit);
    p.pressed.Set(t.behaviour);
    if (t.handler && t.handler->PointerInteractable()) {
        p.delivered = true;
        t.handler->HandlePointerDown({pos, hit, id});
    }
}

void UiSystem::Drag(int id, Vec2 pos) {
    Press& p = presses_[size_t(id)];
    if (pos == p.lastDrag) return;
    p.lastDrag = pos;
    Behaviour* b = p.pressed.Get();
    if (!b || !p.delivered) return;
    auto* h = dynamic_cast<PointerHandler*>(b);
    if (h && h->PointerInteractable()) h->HandlePointerDrag({pos, HitTest(pos), id});
}

void UiSystem::Release(int id, Vec2 pos) {
    Press& p = presses_[size_t(id)];
    p.pressing = false;
    Ref<Behaviour> pressed = p.pressed;
    bool delivered = p.delivered;
    p.pressed.Reset();
    p.delivered = false;
    if (!pressed.Get() || !delivered) return;
    SceneObject* hit = HitTest(pos);
    if (auto* h = dynamic_cast<PointerHandler*>(pressed.Get())) h->HandlePointerUp({pos, hit, id});
    // The release handler may have changed the scene: look again.
    hit = HitTest(pos);
    Behaviour* b = pressed.Get();
    if (!b || HandlerFor(hit).behaviour != b) return;
    auto* h = dynamic_cast<PointerHandler*>(b);
    if (h && h->PointerInteractable()) h->HandlePointerClick({pos, hit, id});
}

void UiSystem::SceneSwitched() {
    // A handler that survived the switch still owes its release (a held
    // button must not stay held); the pointer's own release then does nothing.
    for (int id = 0; id < Input::kPointers; ++id) {
        Press& p = presses_[size_t(id)];
        Behaviour* b = p.pressed.Get();
        bool delivered = p.delivered;
        p.pressed.Reset();
        p.delivered = false;
        if (b && delivered)
            if (auto* h = dynamic_cast<PointerHandler*>(b))
                h->HandlePointerUp({world_.input.Pointer(id).position, nullptr, id});
    }
}

// --- Layout ---

void UiSystem::Animate(float /*dt*/) {
    // Scene order: an outer group sizes an inner container before the inner one lays out.
    std::vector<Ref<LayoutGroup>> groups;
    for (Behaviour* b : world_.BehavioursInOrder())
        if (auto* g = dynamic_cast<LayoutGroup*>(b))
            if (g->enabled() && g->object().activeInHierarchy() && !g->object().destroyPending())
                groups.emplace_back(g);
    for (auto& g : groups)
        if (LayoutGroup* lg = g.Get()) lg->RebuildIfDirty();
}

}  // namespace eng
