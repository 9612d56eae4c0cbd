// The World: the live scene tree, the platform's services (clock, input, log,
// preference store, random, assets) and the frame loop. The app owns one World;
// tests build their own. It runs everything on the main thread, in the frame
// order below, and defers destruction and scene switches to the end of a frame
// so nothing a frame is walking goes away under it.
//
// The World also owns its systems (interface, physics, animation, audio, the
// display) as typed services: `world.Add<UiSystem>()` builds one and joins it
// to the frame, `world.Get<Physics>()` finds it (null when the World has none,
// and a behaviour then keeps its settings and does nothing). A service can be
// added under an interface it implements, `world.Add<Physics>(std::move(box2d))`,
// so code written against the interface never sees the library behind it. The
// game's worlds are put together by one function (app/GameWorld.h).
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
#include <type_traits>
#include <typeindex>
#include <utility>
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
    // Searched in order for assets. The app finds its folders next to its own
    // executable (app/AssetDirs.h); tests name theirs.
    std::vector<std::filesystem::path> assetDirs;
};

// A part of the platform that joins the frame at fixed points (physics,
// interface events, animation, drawing). A service that is a System joins the
// frame when it is added to the World and leaves it when it is removed, in the
// order the services were added.
class System {
  public:
    virtual ~System() = default;
    virtual void PhysicsStep(float /*dt*/) {}
    virtual void PointerEvents() {}
    virtual void Animate(float /*dt*/) {}
    virtual void Draw() {}
    virtual void SceneSwitched() {}
    // The World is about to destroy its services, newest first. A system whose
    // destructor would wait for work on its own threads tells that work to
    // stop here, so it winds down while the services destroyed before it close.
    virtual void Closing() {}
};

namespace detail {
template <class>
inline constexpr bool kIsUniquePtr = false;
template <class U>
inline constexpr bool kIsUniquePtr<std::unique_ptr<U>> = true;
}  // namespace detail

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

    // --- Routines ---
    RoutineScheduler& routines() { return routines_; }

    // --- Systems (typed services the World owns) ---
    // Keeps a service under the key T and returns it. `Add<T>(args...)` builds
    // T (from the World and `args`, or from `args` alone); `Add<T>(std::move(p))`
    // takes a service built elsewhere, of type T or one implementing the
    // interface T. One service per key: adding a second is a bug.
    template <class T, class... Args>
    auto& Add(Args&&... args) {
        if constexpr (sizeof...(Args) == 1 && (detail::kIsUniquePtr<std::remove_cvref_t<Args>> && ...))
            return Adopt<T>(std::forward<Args>(args)...);
        else if constexpr (std::is_constructible_v<T, World&, Args...>)
            return Adopt<T>(std::make_unique<T>(*this, std::forward<Args>(args)...));
        else
            return Adopt<T>(std::make_unique<T>(std::forward<Args>(args)...));
    }
    // The service kept under T, or null.
    template <class T>
    T* Get() const {
        return static_cast<T*>(FindService(std::type_index(typeid(T))));
    }
    // Destroys the service kept under T now (it leaves the frame first); nothing when none.
    template <class T>
    void Remove() {
        RemoveService(std::type_index(typeid(T)));
    }

    // Internal: called by SceneObject.
    void TreeChanged() { ++treeVersion_; }
    void Activated(SceneObject& obj);
    void Deactivated(SceneObject& obj);
    void BehaviourAdded(SceneObject& obj, Behaviour& b);

  private:
    template <class T, class Impl>
    Impl& Adopt(std::unique_ptr<Impl> service) {
        static_assert(std::is_base_of_v<T, Impl>,
                      "a service is kept under its own type or an interface of it");
        Impl* raw = service.get();
        System* system = nullptr;
        if constexpr (std::is_base_of_v<System, Impl>) system = raw;
        AddService(std::type_index(typeid(T)), static_cast<T*>(raw),
                   ServicePtr(service.release(), [](void* p) { delete static_cast<Impl*>(p); }), system);
        return *raw;
    }
    using ServicePtr = std::unique_ptr<void, void (*)(void*)>;
    struct Service {
        std::type_index key;
        void* asKey;  // the service seen as its key type
        ServicePtr owned;
        System* system;  // non-null when it joins the frame
    };
    void AddService(std::type_index key, void* asKey, ServicePtr owned, System* system);
    void* FindService(std::type_index key) const;
    void RemoveService(std::type_index key);
    void RemoveAllServices();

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
    std::vector<Service> services_;  // in the order they were added
    std::vector<System*> systems_;   // the services that join the frame, in that order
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
