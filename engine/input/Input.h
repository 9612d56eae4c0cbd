// Input state for one frame: keys held and pressed, the raw horizontal axis, and
// the pointers in canvas units: the mouse's left button is pointer 0, each finger
// on the screen a pointer of its own (1 to kMaxFingers), so a player can hold a
// walk button with one finger and tap jump with another. The primary pointer,
// which game code reads, is the first pointer down (the mouse or a finger) while
// no other is primary. The SDL backend and the script runner both feed it
// through the same calls, so a scripted tap and a real one take the same path.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace eng {

enum class Key : int {
    None = 0,
    Left,
    Right,
    Up,
    Down,
    A,
    D,
    W,
    S,
    E,
    F,
    Q,
    R,
    J,
    K,
    Space,
    Tab,
    Escape,
    Return,
    Backspace,
    F11,
    LAlt,
    RAlt,
    Num1,
    Num2,
    Num3,
    Count
};

// "Left", "Space", "E" ... → Key; Key::None when unknown.
Key KeyFromName(std::string_view name);
const char* KeyName(Key key);

// One pointer's state this frame.
struct PointerState {
    bool held = false;      // down now
    bool pressed = false;   // went down since the last frame
    bool released = false;  // came up since the last frame
    Vec2 position{};        // where it is (or was last)
};

class Input {
  public:
    static constexpr int kMouse = 0;        // the mouse's left button
    static constexpr int kMaxFingers = 10;  // fingers are pointers 1 to 10; more are ignored
    static constexpr int kPointers = kMaxFingers + 1;

    // Feeding (backend and script runner). A pointer id outside 0..kMaxFingers is ignored.
    void KeyDown(Key k);
    void KeyUp(Key k);
    void PointerDown(int id, Vec2 canvasPos);
    void PointerMove(int id, Vec2 canvasPos);
    void PointerUp(int id, Vec2 canvasPos);
    // The mouse pointer's shorthands.
    void PointerDown(Vec2 canvasPos) { PointerDown(kMouse, canvasPos); }
    void PointerMove(Vec2 canvasPos) { PointerMove(kMouse, canvasPos); }
    void PointerUp(Vec2 canvasPos) { PointerUp(kMouse, canvasPos); }
    // Called by the World at the start of each frame, after the frame's events were fed.
    void BeginFrame();
    // Called by the World at the end of each frame: clears the "this frame" edges.
    void EndFrame();

    // Reading (game code).
    bool GetKey(Key k) const { return held_[size_t(k)]; }
    bool GetKeyDown(Key k) const { return down_[size_t(k)]; }
    bool GetKeyUp(Key k) const { return up_[size_t(k)]; }
    // -1, 0 or 1 from the arrow keys and A/D, with no smoothing.
    float GetAxisRawHorizontal() const;
    // Any key, mouse button or touch went down this frame.
    bool AnyKeyDown() const { return anyDown_; }
    // The primary pointer.
    bool PointerHeld() const { return Pointer(primary_).held; }
    bool PointerPressedThisFrame() const { return Pointer(primary_).pressed; }
    bool PointerReleasedThisFrame() const { return Pointer(primary_).released; }
    Vec2 PointerPosition() const { return Pointer(primary_).position; }
    int primaryPointer() const { return primary_; }
    // Every pointer, by id (the interface toolkit reads them all); an unknown id reads as up.
    const PointerState& Pointer(int id) const;

  private:
    static bool ValidPointer(int id) { return id >= 0 && id < kPointers; }
    static constexpr size_t kKeys = size_t(Key::Count);
    std::array<bool, kKeys> held_{}, down_{}, up_{};
    // Edges fed since the last frame began; moved into down_/up_ at BeginFrame so
    // a press and release fed between two frames still counts as a press.
    std::array<bool, kKeys> pendingDown_{}, pendingUp_{};
    // Pointers as game code sees them this frame, and the edges fed since it began.
    std::array<PointerState, kPointers> pointers_{};
    std::array<bool, kPointers> pendingPress_{}, pendingRelease_{};
    int primary_ = kMouse;  // the primary pointer, or the last one that was
    bool anyDown_ = false;
};

}  // namespace eng
