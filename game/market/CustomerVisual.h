// The look of a fair customer: before its first frame it picks one of the
// three customer pictures ("UI/顾客1" to "UI/顾客3", equally likely, from the
// World's seeded random) and each time it is enabled it grows the picture
// from `startScale` to `endScale` over `appearDuration` seconds. On the
// customer template, beside Customer.
#pragma once

#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"

namespace eng {
class Image;
}

namespace game {

class CustomerVisual : public eng::Behaviour {
  public:
    eng::Ref<eng::Image> customerSprite;  // optional
    float appearDuration = 0.6f;
    eng::Vec3 startScale{0.5f, 0.5f, 1};  // z is kept for the record; pictures scale in x and y
    eng::Vec3 endScale{1, 1, 1};

    static void DescribeFields(eng::Fields<CustomerVisual>& f);

    void OnEnable() override;
    void OnStart() override;

    // The name picked for this customer ("顾客2"), empty before its first frame.
    const std::string& lookName() const { return lookName_; }

  private:
    void SetScale(eng::Vec3 s);
    eng::Routine AppearAnimation();
    std::string lookName_;
};

}  // namespace game
