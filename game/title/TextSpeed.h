// The player's text speed, a preference of our own: "textSpeed", an int, 0
// slow, 1 normal (the default), 2 fast, 3 instant. The settings panel writes
// it (TextSpeedSetting); the typewriters of the dialogues and the prologue
// read it.
#pragma once

namespace game {

enum class TextSpeed : int { slow = 0, normal = 1, fast = 2, instant = 3 };

inline constexpr const char* kTextSpeedKey = "textSpeed";
inline constexpr int kTextSpeedCount = 4;

// A stored value as a speed; anything out of range (a hand-edited or damaged
// file) reads as the default, normal.
inline TextSpeed TextSpeedFromStored(int stored) {
    return stored >= 0 && stored < kTextSpeedCount ? TextSpeed(stored) : TextSpeed::normal;
}

}  // namespace game
