// How fast the typewriters show text, as the player chose it in the settings:
// the preference "textSpeed" holds 0 slow, 1 normal (the default), 2 fast or
// 3 instant. Every typewriter reads the choice through ReadTextSpeed, here and
// nowhere else, so a damaged value falls back to normal the same way for all
// of them. The settings panel writes the key; nothing here writes it.
#pragma once

namespace eng {
class Log;
class PrefsStore;
}  // namespace eng

namespace game {

inline constexpr const char* kTextSpeedKey = "textSpeed";

enum class TextSpeed : int { slow = 0, normal = 1, fast = 2, instant = 3 };

// The stored choice. A missing key reads normal quietly; a value out of range
// or stored as a float reads normal with a warning in `log`.
TextSpeed ReadTextSpeed(const eng::PrefsStore& prefs, eng::Log& log);

// Units per second a typewriter whose normal rate is `normalRate` types at:
// half for slow, double for fast. Instant has no rate: callers show the whole
// text at once (this returns 0 for it).
float TypeRate(TextSpeed speed, float normalRate);

}  // namespace game
