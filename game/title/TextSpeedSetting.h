// The settings panel's text-speed row: four buttons, 慢 中 快 即时, each calling
// SetTextSpeed with its speed; the chosen one stands out in `selectedColor`.
// Writes the preference "textSpeed" (game/dialogue/TextSpeed.h) at the press and
// reads it when the panel is first shown, so the choice stays across scenes
// and launches. Lives on the row inside templates/workshop/SettingsPanel.json.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject

namespace eng {
class Image;
}

namespace game {

class TextSpeedSetting : public eng::Behaviour {
  public:
    // --- Scene data ---
    // The buttons' pictures, slow first: one per speed.
    std::vector<eng::Ref<eng::Image>> options;
    eng::Color selectedColor{0.98f, 0.76f, 0.42f, 1};
    eng::Color normalColor{1, 1, 1, 1};

    // Fields: options (required), selectedColor, normalColor. Op: SetTextSpeed.
    static void DescribeFields(eng::Fields<TextSpeedSetting>& f);

    // Marks the stored speed (ReadTextSpeed: a value out of range marks normal).
    void OnCreate() override;
    // Stores `speed` (0 to 3) and marks its button; anything else is refused.
    void SetTextSpeed(int speed);

  private:
    void Mark(int speed);
};

}  // namespace game
