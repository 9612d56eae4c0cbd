/*
 * Turns fed key and pointer events into per-frame edges. The feeding calls update held state and
 * positions at once but only mark presses and releases as pending. BeginFrame publishes those
 * marks and clears them, and EndFrame wipes the published ones. An event fed after BeginFrame
 * therefore shows its edge in the next frame, though its held state is visible immediately.
 */
#include "engine/input/Input.h"

namespace eng {

namespace {
struct KeyNameEntry {
    Key key;
    const char* name;
};
constexpr KeyNameEntry kKeyNames[] = {
    {Key::Left, "Left"},
    {Key::Right, "Right"},
    {Key::Up, "Up"},
    {Key::Down, "Down"},
    {Key::A, "A"},
    {Key::D, "D"},
    {Key::W, "W"},
    {Key::S, "S"},
    {Key::E, "E"},
    {Key::F, "F"},
    {Key::Q, "Q"},
    {Key::R, "R"},
    {Key::J, "J"},
    {Key::K, "K"},
    {Key::Space, "Space"},
    {Key::Tab, "Tab"},
    {Key::Escape, "Escape"},
    {Key::Return, "Return"},
    {Key::Backspace, "Backspace"},
    {Key::F11, "F11"},
    {Key::LAlt, "LAlt"},
    {Key::RAlt, "RAlt"},
    {Key::Num1, "1"},
    {Key::Num2, "2"},
    {Key::Num3, "3"},
};
}  // namespace

Key KeyFromName(std::string_view name) {
    for (const auto& e : kKeyNames)
        if (name == e.name) return e.key;
    return Key::None;
}

const char* KeyName(Key key) {
    for (const auto& e : kKeyNames)
        if (e.key == key) return e.name;
    return "None";
}

void Input::KeyDown(Key k) {
    if (k == Key::None) return;
    // Only a change from up to down marks an edge, so repeated downs while held give no second
    // press.
    if (!held_[size_t(k)]) pendingDown_[size_t(k)] = true;
    held_[size_t(k)] = true;
}

void Input::KeyUp(Key k) {
    if (k == Key::None) return;
    if (held_[size_t(k)]) pendingUp_[size_t(k)] = true;
    held_[size_t(k)] = false;
}

const PointerState& Input::Pointer(int id) const {
    // Static because a reference to it is returned and must outlive the call.
    static const PointerState kUp{};
    return ValidPointer(id) ? pointers_[size_t(id)] : kUp;
}

// A primary pointer lifted since the last BeginFrame keeps its role until that release is
// published; otherwise readers of the primary pointer would miss it.
void Input::PointerDown(int id, Vec2 p) {
    if (!ValidPointer(id)) return;
    PointerState& s = pointers_[size_t(id)];
    s.position = p;
    if (!s.held) pendingPress_[size_t(id)] = true;
    s.held = true;
    // The first pointer down while none is primary becomes the primary one.
    if (id != primary_ && !pointers_[size_t(primary_)].held && !pendingRelease_[size_t(primary_)])
        primary_ = id;
}

void Input::PointerMove(int id, Vec2 p) {
    if (ValidPointer(id)) pointers_[size_t(id)].position = p;
}

void Input::PointerUp(int id, Vec2 p) {
    if (!ValidPointer(id)) return;
    PointerState& s = pointers_[size_t(id)];
    s.position = p;
    if (s.held) pendingRelease_[size_t(id)] = true;
    s.held = false;
}

void Input::BeginFrame() {
    anyDown_ = false;
    for (size_t i = 0; i < kKeys; ++i) {
        // A quick tap between frames sets both edges here, while held_ already reads false.
        down_[i] = pendingDown_[i];
        up_[i] = pendingUp_[i];
        anyDown_ = anyDown_ || down_[i];
        pendingDown_[i] = pendingUp_[i] = false;
    }
    for (size_t i = 0; i < size_t(kPointers); ++i) {
        pointers_[i].pressed = pendingPress_[i];
        pointers_[i].released = pendingRelease_[i];
        anyDown_ = anyDown_ || pointers_[i].pressed;
        pendingPress_[i] = pendingRelease_[i] = false;
    }
}

void Input::EndFrame() {
    down_.fill(false);
    up_.fill(false);
    for (PointerState& s : pointers_) s.pressed = s.released = false;
    anyDown_ = false;
}

float Input::GetAxisRawHorizontal() const {
    float v = 0;
    // Right and D together still add only 1, and opposite directions cancel to 0.
    if (GetKey(Key::Right) || GetKey(Key::D)) v += 1;
    if (GetKey(Key::Left) || GetKey(Key::A)) v -= 1;
    return v;
}

}  // namespace eng
