// The one-line guide text of the workshop, on the guide line's holder. Scene
// controls set its text (SetGuideText) and show the bamboo forest hint once per
// game (ShowToBambooForestText, remembered in "showedToBamBooForestText"); Uncle
// Zhang's visits write the label directly, and an interaction point hides the
// line the first time it opens.
#pragma once

#include <string>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"

namespace eng {
class Text;
}

namespace game {

inline constexpr const char* kShowedToBambooForestTextKey = "showedToBamBooForestText";
inline constexpr const char* kToBambooForestText = "去竹林收集材料吧";

class GuideManager : public eng::Behaviour {
  public:
    eng::Ref<eng::Text> guideText;  // the guide label

    // Fields: guideText. Ops: SetGuideText(string), ShowToBambooForestText.
    static void DescribeFields(eng::Fields<GuideManager>& f);

    void SetGuideText(std::string text);
    // Shows the label with the bamboo forest hint, unless it was shown in an
    // earlier visit or run; then does nothing.
    void ShowToBambooForestText();
};

}  // namespace game
