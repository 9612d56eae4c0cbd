// Input state for one frame: keys held and pressed, the raw horizontal axis, the
// primary pointer (mouse left button and touches alike) in canvas units. The SDL
// backend and the script runner both feed it through the same calls, so a
// scripted tap and a real one take the same path.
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

class Input {
  public:
    // Feeding (backend and script runner).
    void KeyDown(Key k);
    void KeyUp(Key k);
    void PointerDown(Vec2 canvasPos);
    void PointerMove(Vec2 canvasPos);
    void PointerUp(Vec2 canvasPos);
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
    bool PointerHeld() const { return pointerHeld_; }
    bool PointerPressedThisFrame() const { return pointerDown_; }
    bool PointerReleasedThisFrame() const { return pointerUp_; }
    Vec2 PointerPosition() const { return pointer_; }

  private:
    static constexpr size_t kKeys = size_t(Key::Count);
    std::array<bool, kKeys> held_{}, down_{}, up_{};
    // Edges fed since the last frame began; moved into down_/up_ at BeginFrame so
    // a press and release fed between two frames still counts as a press.
    std::array<bool, kKeys> pendingDown_{}, pendingUp_{};
    bool pendingPointerDown_ = false, pendingPointerUp_ = false;
    bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
    bool anyDown_ = false;
    Vec2 pointer_{};
};

}  // namespace eng
