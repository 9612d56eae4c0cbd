/*
 * Fills in the counter picture and tints the background once, at start. The two halves are
 * independent: a counter that is unset or fails to load is logged, and the background is still
 * tinted.
 */
#include "game/market/SceneBackground.h"

#include "engine/scene/Resources.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"

namespace game {

void SceneBackground::DescribeFields(eng::Fields<SceneBackground>& f) {
    f.Field("backgroundImage", &SceneBackground::backgroundImage);
    f.Field("counterImage", &SceneBackground::counterImage);
    f.UsesResource(kCounterResource);
}

void SceneBackground::OnStart() {
    Log().Info("SceneBackground Start - 开始设置背景");
    Log().Info("开始加载柜台图片...");
    if (eng::Image* counter = counterImage.Get()) {
        if (auto picture = eng::LoadResourcePicture(world(), kCounterResource)) {
            // The picture goes in before the object is shown; when loading fails, the object keeps
            // the active state it already had.
            counter->picture = *picture;
            counter->object().SetActive(true);
            Log().Info("加载柜台图片成功");
        } else {
            Log().Error(
                "无法加载柜台图片，请检查资源文件夹 resources/ 中是否有“柜台”图片（柜台.svg 或 柜台.png）");
        }
    } else {
        Log().Error("CounterImage引用为空，请检查SceneBackground脚本设置");
    }
    if (eng::Image* bg = backgroundImage.Get()) {
        bg->color = {0.9f, 0.9f, 0.9f, 1};
        Log().Info("设置背景颜色成功");
    }
}

}  // namespace game
