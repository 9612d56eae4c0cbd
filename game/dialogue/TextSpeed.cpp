#include "game/dialogue/TextSpeed.h"

#include <climits>
#include <string>

#include "engine/core/Log.h"
#include "engine/store/PrefsStore.h"

namespace game {

TextSpeed ReadTextSpeed(const eng::PrefsStore& prefs, eng::Log& log) {
    if (!prefs.HasKey(kTextSpeedKey)) return TextSpeed::normal;
    // A key that holds a float reads as the default here, so ask with a value no
    // valid choice can take.
    const int raw = prefs.GetInt(kTextSpeedKey, INT_MIN);
    if (raw >= int(TextSpeed::slow) && raw <= int(TextSpeed::instant)) return TextSpeed(raw);
    const std::string found = raw == INT_MIN ? "a value that is not a whole number" : std::to_string(raw);
    log.Warning(std::string("text speed: the preference \"") + kTextSpeedKey + "\" holds " + found +
                " (0 slow, 1 normal, 2 fast, 3 instant); using normal");
    return TextSpeed::normal;
}

float TypeRate(TextSpeed speed, float normalRate) {
    switch (speed) {
        case TextSpeed::slow:
            return normalRate * 0.5f;
        case TextSpeed::normal:
            return normalRate;
        case TextSpeed::fast:
            return normalRate * 2.0f;
        case TextSpeed::instant:
            return 0;
    }
    return normalRate;
}

}  // namespace game
