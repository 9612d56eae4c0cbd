/*
 * Connects a row of option images to the stored text speed: creation marks the saved choice, and a
 * press stores a new one and repaints the row.
 */
#include "game/title/TextSpeedSetting.h"

#include <string>

#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Image.h"
#include "game/dialogue/TextSpeed.h"

namespace game {

void TextSpeedSetting::DescribeFields(eng::Fields<TextSpeedSetting>& f) {
    f.Required("options", &TextSpeedSetting::options);
    f.Field("selectedColor", &TextSpeedSetting::selectedColor);
    f.Field("normalColor", &TextSpeedSetting::normalColor);
    f.Op("SetTextSpeed", &TextSpeedSetting::SetTextSpeed);
}

void TextSpeedSetting::OnCreate() {
    // The typewriters' own reading: a damaged value marks normal, with their warning.
    Mark(int(ReadTextSpeed(Prefs(), Log())));
}

void TextSpeedSetting::SetTextSpeed(int speed) {
    // Checked before anything changes: 4 is logged and leaves both the preference and the marking
    // as they were.
    if (speed < int(TextSpeed::slow) || speed > int(TextSpeed::instant)) {
        Log().Warning("TextSpeedSetting: " + std::to_string(speed) + " is not a text speed (0 to 3)");
        return;
    }
    Prefs().SetInt(kTextSpeedKey, speed);
    Mark(speed);
}

void TextSpeedSetting::Mark(int speed) {
    // An option's position is its speed, so with speed 2 the third image gets selectedColor and
    // the others normalColor.
    for (size_t i = 0; i < options.size(); ++i)
        if (eng::Image* image = options[i].Get())
            image->color = int(i) == speed ? selectedColor : normalColor;
}

}  // namespace game
