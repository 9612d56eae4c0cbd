/*
 * Changes scenes through a coroutine: it dresses the panel, slides it in, starts an asynchronous
 * load with activation held back, then polls once a frame until the load is done or has failed.
 * currentLoad_ marks the newest load, which decides who may slide the panel out after a failure.
 */
#include "game/system/LoadManager.h"

#include "engine/scene/World.h"
#include "engine/store/PrefsStore.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/system/PanelAnim.h"

namespace game {

eng::Slot<LoadManager> LoadManager::instance;

void LoadManager::DescribeFields(eng::Fields<LoadManager>& f) {
    f.Required("loadPanel", &LoadManager::loadPanel);
    f.Required("loadSlider", &LoadManager::loadSlider);
    f.Required("loadText", &LoadManager::loadText);
    f.Required("bkgDescription", &LoadManager::bkgDescription);
    f.Required("loadBackgrounds", &LoadManager::loadBackgrounds);
    f.Required("loadBkgDescriptions", &LoadManager::loadBkgDescriptions);
    f.Op("LoadNextScene", &LoadManager::LoadNextScene);
    f.SceneNameArg("LoadNextScene");
}

void LoadManager::OnCreate() {
    if (!instance.Get()) instance.Set(this);
    if (eng::SceneObject* panel = loadPanel.Get()) panelAnim.Set(panel->Get<PanelAnim>());
    const std::string where = "LoadManager: " + object().Path();
    if (!panelAnim.Get()) Log().Error(where + ": loadPanel has no PanelAnim");
    // The cover of the next scene indexes these lists with the index drawn here,
    // so a gap between them would show a picture with another's caption.
    if (loadBackgrounds.empty() || loadBackgrounds.size() != loadBkgDescriptions.size())
        Log().Error(where + ": " + std::to_string(loadBackgrounds.size()) + " loading pictures and " +
                    std::to_string(loadBkgDescriptions.size()) + " captions; they must pair up");
}

void LoadManager::LoadNextScene(const std::string& sceneName) {
    StartRoutine(Loading(sceneName));
}

// Takes the name by value because the coroutine outlives the call that started it, and a reference
// could dangle after the first suspension.
eng::Routine LoadManager::Loading(std::string sceneName) {
    eng::SceneObject* panel = loadPanel.Get();
    if (panel) panel->SetActive(true);

    const int count = int(loadBackgrounds.size());
    const int i = Random().Range(0, count);
    // With no pictures count is 0, so index 0 fails this test and the panel keeps the picture and
    // caption it has.
    if (i < count) {
        if (eng::Image* picture = panel ? panel->Get<eng::Image>() : nullptr)
            picture->picture = loadBackgrounds[size_t(i)];
        if (eng::Text* caption = bkgDescription.Get(); caption && size_t(i) < loadBkgDescriptions.size())
            caption->SetText(loadBkgDescriptions[size_t(i)]);
    }
    Prefs().SetInt(kPreviousLoadPanelIndexKey, i);

    if (PanelAnim* slide = panelAnim.Get()) slide->PlayInAnim();

    std::shared_ptr<eng::SceneLoad> load = world().LoadSceneAsync(sceneName);
    // Must be set before the routine first yields, or a quick load could swap scenes without the
    // hold.
    load->allowSceneActivation = false;
    currentLoad_ = load;

    for (;;) {
        if (load->isDone()) co_return;
        if (load->failed()) {
            // A newer LoadNextScene took over the panel: nothing left to do here.
            if (currentLoad_ != load) co_return;
            Log().Error("LoadManager: the scene " + sceneName +
                        " cannot be loaded; the loading panel slides out and play goes on");
            // The panel drops a slide out asked for while it still slides in.
            co_await eng::While{[this] {
                PanelAnim* slide = panelAnim.Get();
                return slide && slide->isInAnimating;
            }};
            if (PanelAnim* slide = panelAnim.Get()) slide->PlayOutAnim();
            co_return;
        }
        if (eng::Slider* bar = loadSlider.Get()) bar->SetValue(load->progress());
        if (load->progress() >= 0.9f) {
            isLoading_ = true;
        } else if (!isLoading_) {
            co_await eng::NextFrame{};
            continue;
        }
        // The hold starts in the same pass that sees 90 percent. With frames of 0.25 s the timer
        // reads 0.25, 0.5, 0.75 and 1.0, so the fourth pass allows activation; later passes only
        // wait for isDone.
        timer_ += Time().deltaTime();
        if (timer_ >= loadTime) {
            if (eng::Slider* bar = loadSlider.Get()) bar->SetValue(1.0f);
            if (eng::SceneObject* ready = loadText.Get()) ready->SetActive(true);
            load->allowSceneActivation = true;
        }
        co_await eng::NextFrame{};
    }
}

}  // namespace game
