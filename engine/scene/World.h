// The World: the live scene tree, the platform's services (clock, input, log,
// preference store, random, assets) and the frame loop. The app owns one World;
// tests build their own. It runs everything on the main thread, in the frame
// order below, and defers destruction and scene switches to the end of a frame
// so nothing a frame is walking goes away under it.
//
// Frame order: read input; before-first-frame calls; physics steps (physics
// ticks, world step, contacts); interface pointer events; frame ticks; timed
// routines; animation; scene-load progress; drawing; deferred destroys; the
// scene switch, if one was allowed.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Values.h"

namespace eng {

class PrefsStore;

struct WorldOptions {
    std::filesystem::path dataDir;  // empty: the platform's per-user data folder
    uint64_t seed = 1;
    bool headless = false;
    // Searched in order for assets: the generated folder, then the hand-written one.
    std::vector<std::filesystem::path> assetDirs = {JX_GEN_ASSET_DIR, JX_ASSET_DIR};
};

// A part of the platform that joins the frame at fixed points (physics,
// interface events, animation, drawing). Registered with World::AddSystem.
class System {
  public:
    virtual ~System() = default;
    virtual void PhysicsStep(float /*dt*/) {}
    virtual void PointerEvents() {}
    virtual void Animate(float /*dt*/) {}
    virtual void Draw() {}
    virtual void SceneSwitched() {}
};

// A scene loading in the background; see World::LoadSceneAsync.
class SceneLoad {
  public:
    const std::string& sceneName() const { return sceneName_; }
    // 0 to 0.9 while loading; stays at 0.9 until activation is allowed; 1 when done.
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    bool allowSceneActivation = true;

  private:
    friend class World;
    std::string sceneName_;
    float progress_ = 0;
    bool done_ = false, failed_ = false;
    int step_ = 0;
    std::string text_;
    std::shared_ptr<nlohmann::json> json_;
    std::vector<std::unique_ptr<SceneObject>> staged_;
};

class World {
  public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- Services ---
    eng::Time time;
    eng::Input input;
    eng::Log log;
    eng::Random random;
    PrefsStore& prefs();
    BehaviourRegistry registry;
    const WorldOptions& options() const { return options_; }
    // The full path of an asset ("art/ui/btn.svg"), searched in the asset folders.
    std::optional<std::filesystem::path> FindAsset(const std::string& relative) const;

    // --- Objects ---
    SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
    // Copies a template under `parent` (last child; a root when null), named "X(Clone)".
    SceneObject* Instantiate(const Template& t, SceneObject* parent = nullptr);
    SceneObject* Instantiate(const Template& t, Vec3 worldPosition, SceneObject* parent = nullptr);
    // Copies a live object from the data it was built from.
    SceneObject* Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    // Destroys the object (and its children) at the end of this frame.
    void Destroy(SceneObject* obj);
    // Keeps a root object (and its children) through scene switches.
    void DontDestroyOnLoad(SceneObject* obj);
    void SetParent(SceneObject* obj, SceneObject* parent, int index = -1);
    // "/Root/Child": the first object at that path, live scene only.
    SceneObject* Find(const std::string& path) const;
    std::vector<SceneObject*> FindAll(const std::string& path) const;
    std::vector<SceneObject*> FindWithTag(const std::string& tag) const;
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
    // Every live behaviour in scene order (rebuilt when the tree changes).
    const std::vector<Behaviour*>& BehavioursInOrder();

    // --- Frame ---
    void Frame(float realSeconds);
    bool inFrame() const { return inFrame_; }

    // --- Scenes ---
    // Loads assets/scenes/NAME.json and switches to it: now when called between
    // frames, at the end of the frame when called during one. False (and the
    // errors logged) when the scene cannot be built; nothing switches then.
    bool LoadScene(const std::string& name);
    // Starts loading in steps; the switch happens at the end of a frame once allowed.
    std::shared_ptr<SceneLoad> LoadSceneAsync(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }
    // Builds a scene from data without switching (errors logged, null on failure).
    bool BuildScene(const std::string& name, const nlohmann::json& data,
                    std::vector<std::unique_ptr<SceneObject>>& out, std::vector<std::string>& errors);
    // "scene loaded" notifications; handlers go with the behaviour that added them.
    void OnSceneLoaded(Behaviour* owner, std::function<void(const std::string&)> handler);

    // --- App lifecycle ---
    void SendAppPause(bool paused);
    void SendAppFocus(bool focused);
    void SendAppQuit();
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // --- Routines and systems ---
    RoutineScheduler& routines() { return routines_; }
    void AddSystem(System* s) { systems_.push_back(s); }
    void RemoveSystem(System* s);

    // Presentation hooks, filled by the interface layer and renderer.
    std::function<SceneObject*(Vec2)> hitTest;               // topmost pointer-catching object
    std::function<bool(const std::string& png)> screenshot;  // saves the last drawn frame
    std::function<std::optional<std::string>(const SceneObject&)> labelText;  // a text label's text

    // Internal: called by SceneObject.
    void TreeChanged() { ++treeVersion_; }
    void Activated(SceneObject& obj);
    void Deactivated(SceneObject& obj);
    void BehaviourAdded(SceneObject& obj, Behaviour& b);

  private:
    void DestroyNow(SceneObject* obj);
    void SendDestroyed(SceneObject& obj);
    void FlushDestroys();
    void StepSceneLoad();
    void SwitchTo(const std::string& name, std::vector<std::unique_ptr<SceneObject>> staged);
    SceneObject* Attach(std::unique_ptr<SceneObject> obj, SceneObject* parent);
    std::unique_ptr<SceneObject> Detach(SceneObject* obj);
    std::unique_ptr<SceneObject> BuildCopy(const Template& t, std::vector<std::string>& errors);
    SceneObject* Copy(const Template& t, SceneObject* parent, const Vec3* worldPosition);
    template <class F>
    void ForEachStarted(F&& f);

    WorldOptions options_;
    std::unique_ptr<PrefsStore> prefs_;
    RoutineScheduler routines_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<Ref<SceneObject>> pendingDestroy_;
    std::vector<Behaviour*> order_;
    uint64_t treeVersion_ = 1, orderVersion_ = 0;
    std::vector<System*> systems_;
    std::shared_ptr<SceneLoad> load_;
    // A LoadScene asked for during a frame, built and waiting for the frame's end.
    std::vector<std::unique_ptr<SceneObject>> pendingSwitch_;
    std::string pendingSwitchName_;
    bool switchPending_ = false;
    std::string sceneName_;
    struct LoadedHandler {
        Ref<Behaviour> owner;
        std::function<void(const std::string&)> fn;
    };
    std::vector<LoadedHandler> loadedHandlers_;
    float physicsAccumulator_ = 0;
    bool inFrame_ = false;
    bool quitRequested_ = false;
};

}  // namespace eng
