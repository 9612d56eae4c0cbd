// The scene loader and its loading panel. Scenes change only through
// LoadNextScene: the panel slides in with a picture and caption drawn from the
// paired lists, the next scene loads in the background with its activation
// held back, the bar shows the progress, and the new scene takes over no
// sooner than one second of game time after the load reached 90 percent. The
// index drawn is stored under "previousLoadPanelIndex" so that the new scene's
// cover (PreviousLoadPanel) shows the same picture and caption.
//
// One per scene that changes scenes, reachable through `instance`; scene
// buttons and the girl's rescue call LoadNextScene with a scene name. A name
// that cannot be loaded is logged and the panel slides out again, so the
// player gets the scene back instead of a loading screen that never ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"  // before Registry.h: its reference readers use SceneObject
#include "engine/scene/Values.h"

namespace eng {
class SceneLoad;
class Slider;
class Text;
}  // namespace eng

namespace game {

class PanelAnim;

inline constexpr const char* kPreviousLoadPanelIndexKey = "previousLoadPanelIndex";

class LoadManager : public eng::Behaviour {
  public:
    // The loader of the current scene; empty once its scene is gone.
    static eng::Slot<LoadManager> instance;

    // --- Scene data ---
    eng::Ref<eng::SceneObject> loadPanel;  // carries a PanelAnim and the Image whose picture changes
    eng::Ref<eng::Slider> loadSlider;      // written with 0 to 1
    eng::Ref<eng::SceneObject> loadText;   // shown once the new scene may take over
    eng::Ref<eng::Text> bkgDescription;    // the caption under the picture
    std::vector<eng::Picture> loadBackgrounds;
    std::vector<std::string> loadBkgDescriptions;  // entry i belongs to picture i

    // Fields: loadPanel, loadSlider, loadText, bkgDescription, loadBackgrounds,
    // loadBkgDescriptions. Op: LoadNextScene(string).
    static void DescribeFields(eng::Fields<LoadManager>& f);

    // Registers in `instance` unless a live loader already has; takes the panel's PanelAnim.
    void OnCreate() override;

    // Starts the loading routine and returns at once. Does not check whether a
    // load is already running: the newer load wins and the older one ends quietly.
    void LoadNextScene(const std::string& sceneName);

    // The hold after 90 percent, seconds of game time; not set per scene.
    static constexpr float kLoadTime = 1.0f;
    float timer() const { return timer_; }
    bool isLoading() const { return isLoading_; }

  private:
    eng::Routine Loading(std::string sceneName);

    eng::Ref<PanelAnim> panelAnim;
    float loadTime = kLoadTime;
    float timer_ = 0.0f;                           // counts the hold; not reset between loads of one scene
    bool isLoading_ = false;                       // the load has reached 90 percent
    std::shared_ptr<eng::SceneLoad> currentLoad_;  // the newest load this loader started
};

}  // namespace game
