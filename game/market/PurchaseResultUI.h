// The short coloured message of the fair that says a customer bought
// ("购买成功！", green) or left without buying (red). Each message hides itself
// `displayTime` seconds after it was shown; a newer message does not put off
// the hide an older one scheduled. Called by Customer.
#pragma once

#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace game {

class PurchaseResultUI : public eng::Behaviour {
  public:
    eng::Ref<eng::Text> resultText;         // optional
    eng::Ref<eng::Image> resultBackground;  // optional; its object is shown and hidden
    float displayTime = 2.0f;
    eng::Color successColor{0, 1, 0, 1};
    eng::Color failureColor{1, 0, 0, 1};

    static constexpr const char* kSuccessText = "购买成功！";
    static constexpr const char* kFailureText = "顾客离开了，没有购买商品";

    static void DescribeFields(eng::Fields<PurchaseResultUI>& f);

    void OnStart() override;

    void ShowPurchaseSuccess();
    void ShowPurchaseFailure();

  private:
    void ShowResult(const std::string& message, eng::Color color);
    void HideResult();
    eng::Routine HideAfter(float seconds);
};

}  // namespace game
