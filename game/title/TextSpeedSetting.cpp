#include "game/title/TextSpeedSetting.h"

#include <string>

#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Image.h"
#include "game/title/TextSpeed.h"

namespace game {

void TextSpeedSetting::DescribeFields(eng::Fields<TextSpeedSetting>& f) {
    f.Required("options", &TextSpeedSetting::options);
    f.Field("selectedColor", &TextSpeedSetting::selectedColor);
    f.Field("normalColor", &TextSpeedSetting::normalColor);
    f.Op("SetTextSpeed", &TextSpeedSetting::SetTextSpeed);
}

void TextSpeedSetting::OnCreate() {
    const int stored = Prefs().GetInt(kTextSpeedKey, int(TextSpeed::normal));
    const int speed = int(TextSpeedFromStored(stored));
    if (speed != stored)
        Log().Warning("TextSpeedSetting: stored " + std::string(kTextSpeedKey) + " " +
                      std::to_string(stored) + " is not a text speed (0 to 3); showing normal");
    Mark(speed);
}

void TextSpeedSetting::SetTextSpeed(int speed) {
    if (speed < 0 || speed >= kTextSpeedCount) {
        Log().Warning("TextSpeedSetting: " + std::to_string(speed) + " is not a text speed (0 to 3)");
        return;
    }
    Prefs().SetInt(kTextSpeedKey, speed);
    Mark(speed);
}

void TextSpeedSetting::Mark(int speed) {
    for (size_t i = 0; i < options.size(); ++i)
        if (eng::Image* image = options[i].Get())
            image->color = int(i) == speed ? selectedColor : normalColor;
}

}  // namespace game
