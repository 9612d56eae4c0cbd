/*
 * Runs the live scene: it holds the root objects, sends behaviours their lifecycle events and
 * drives each frame. Templates and scenes are built detached, then attached, and Activated sends
 * the creation and enable events last, so behaviours wake in a tree that is already complete. The
 * flags created_, enabledState_ and started_ on each behaviour record which events it has had.
 * Destroy and a LoadScene made during a frame are queued and carried out once the frame has drawn.
 * Changes to the tree are announced through TreeChanged, and BehavioursInOrder refills its cached
 * walk order when the tree's version has moved.
 */
#include "engine/scene/World.h"

#include <algorithm>
#include <cassert>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/scene/SceneBuilder.h"
#include "engine/store/DataDir.h"
#include "engine/store/PrefsStore.h"

namespace eng {

// More physics steps than this in one frame means the game fell behind; the
// rest of the backlog is dropped rather than spiralling. The frame time is
// already capped, so the limit is what the longest frame at normal speed needs
// (17 steps): physics time keeps pace with game time on a slow device.
static constexpr int kMaxPhysicsStepsPerFrame = int(Time::kMaxFrame / Time::kFixedStep) + 2;

World::World(WorldOptions options) : options_(std::move(options)), routines_(log) {
    // Settled first, because the preferences store below is opened on this folder.
    if (options_.dataDir.empty()) options_.dataDir = DefaultDataDir();
    std::error_code ec;
    // With an error code passed, a folder that cannot be made does not throw out of the
    // constructor.
    std::filesystem::create_directories(options_.dataDir, ec);
    random.Seed(options_.seed);
    prefs_ = std::make_unique<PrefsStore>(options_.dataDir, log);
}

World::~World() {
    // The systems go first, newest first, while the objects they serve still
    // exist; behaviours destroyed after that find no system and do nothing.
    // Each hears first that the World is closing, before any of them goes.
    for (auto it = systems_.rbegin(); it != systems_.rend(); ++it) (*it)->Closing();
    RemoveAllServices();
    // Destroyed events for everything still alive, then the routines.
    for (auto& r : roots_) SendDestroyed(*r);
    routines_.StopAll();
    // Freed here and not with the members, so objects go while the rest of the World still exists.
    roots_.clear();
}

PrefsStore& World::prefs() {
    return *prefs_;
}

// The folders are searched in order and the first that holds the file wins, so an earlier folder
// overrides a later one. Any ".." refuses the path, even inside a name such as "a..b.svg".
std::optional<std::filesystem::path> World::FindAsset(const std::string& relative) const {
    if (relative.empty() || relative.find("..") != std::string::npos || relative.front() == '/')
        return std::nullopt;
    for (const auto& dir : options_.assetDirs) {
        std::filesystem::path p = dir / relative;
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

// --- Objects ---

SceneObject* World::Attach(std::unique_ptr<SceneObject> obj, SceneObject* parent) {
    // Takes ownership and puts the object last among its siblings, but sends no events: the caller
    // places it first and then calls Activated.
    SceneObject* raw = obj.get();
    raw->parent_ = parent;
    auto& list = parent ? parent->children_ : roots_;
    list.push_back(std::move(obj));
    std::function<void(SceneObject&)> mark = [&](SceneObject& o) {
        o.attached_ = true;
        o.world_ = this;
        for (auto& c : o.children_) mark(*c);
    };
    // Under a parent that is itself detached the mark waits; it reaches this object when that
    // ancestor is attached, since mark goes down the whole subtree.
    if (!parent || parent->attached_) mark(*raw);
    TreeChanged();
    return raw;
}

// Hands ownership to the caller without sending events: SetParent attaches the object again,
// DestroyNow lets it die. Null when the object is not in its parent's list.
std::unique_ptr<SceneObject> World::Detach(SceneObject* obj) {
    auto& list = obj->parent_ ? obj->parent_->children_ : roots_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == obj) {
            std::unique_ptr<SceneObject> out = std::move(*it);
            list.erase(it);
            obj->parent_ = nullptr;
            TreeChanged();
            return out;
        }
    }
    return nullptr;
}

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
    // The constructor is private and World is a friend, so make_unique could not call it.
    std::unique_ptr<SceneObject> obj(new SceneObject());
    obj->world_ = this;
    obj->name = std::move(name);
    SceneObject* raw = Attach(std::move(obj), parent);
    if (raw->activeInHierarchy()) Activated(*raw);
    return raw;
}

// All or nothing: a single fault discards the copy and leaves the texts in `errors`. The result is
// still detached and has had no events.
std::unique_ptr<SceneObject> World::BuildCopy(const Template& t, std::vector<std::string>& errors) {
    if (!t.def) {
        errors.push_back("copy of an empty template");
        return nullptr;
    }
    SceneBuilder builder(*this, t.file);
    auto obj = builder.BuildObject(*t.def, nullptr);
    builder.ResolveDeferred(obj.get());
    errors = builder.errors();
    if (!errors.empty()) return nullptr;
    // A copy of "Coin" is named "Coin(Clone)", so a path lookup for "Coin" does not return it.
    obj->name += "(Clone)";
    return obj;
}

// The Instantiate overloads all end here. A null worldPosition keeps the placement the template's
// data gives; a failed build logs its faults and leaves the scene as it was.
SceneObject* World::Copy(const Template& t, SceneObject* parent, const Vec3* worldPosition) {
    std::vector<std::string> errors;
    auto obj = BuildCopy(t, errors);
    if (!obj) {
        for (const auto& e : errors) log.Error(e);
        return nullptr;
    }
    SceneObject* raw = Attach(std::move(obj), parent);
    // Placed before its creation events, so they see it where it stands.
    if (worldPosition) raw->SetWorldPosition(*worldPosition);
    // Under a hidden parent no events go out yet; the behaviours stay uncreated until the object
    // becomes active.
    if (raw->activeInHierarchy()) Activated(*raw);
    return raw;
}

SceneObject* World::Instantiate(const Template& t, SceneObject* parent) {
    return Copy(t, parent, nullptr);
}

SceneObject* World::Instantiate(const Template& t, Vec3 worldPosition, SceneObject* parent) {
    return Copy(t, parent, &worldPosition);
}

// Copies the data the original was built from, not its present state, so changes made to it at run
// time are not carried over.
SceneObject* World::Instantiate(const SceneObject& original, SceneObject* parent) {
    if (!original.definition()) {
        log.Error("cannot copy " + original.Path() + ": it was not built from scene data");
        return nullptr;
    }
    Template t{original.definition(), original.Path()};
    return Instantiate(t, parent);
}

// Marks and queues; the object stays in the tree until FlushDestroys. The flag makes a second call
// do nothing and hides the object, with all below it, from the Find functions.
void World::Destroy(SceneObject* obj) {
    if (!obj || obj->destroyPending_) return;
    obj->destroyPending_ = true;
    pendingDestroy_.push_back(Ref<SceneObject>(obj));
}

void World::DontDestroyOnLoad(SceneObject* obj) {
    if (!obj) return;
    // Moving to the top goes through SetParent so that an object taken out from
    // under a hidden parent gets its creation and enable events.
    if (obj->parent_) SetParent(obj, nullptr);
    // SwitchTo reads this flag on roots alone, which is why the object was moved to the top: as a
    // child it would go with its root.
    obj->dontDestroyOnLoad_ = true;
}

// A negative index leaves the object last among its new siblings. The same parent with an index
// just reorders. A move below itself or one of its own descendants is ignored.
void World::SetParent(SceneObject* obj, SceneObject* parent, int index) {
    if (!obj || obj == parent) return;
    for (SceneObject* p = parent; p; p = p->parent_)
        if (p == obj) return;  // would make a cycle
    // Read before the move, because it depends on the old parents; compared with the state
    // afterwards, it decides which events are due.
    bool wasActive = obj->activeInHierarchy();
    auto owned = Detach(obj);
    if (!owned) return;
    SceneObject* raw = Attach(std::move(owned), parent);
    if (index >= 0) {
        auto& list = parent ? parent->children_ : roots_;
        auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == raw; });
        // Moved out before the erase, which would otherwise destroy the object along with its list
        // entry.
        auto moved = std::move(*it);
        list.erase(it);
        // The index counts places with the object already taken out: moving A to 1 among A, B, C
        // gives B, A, C. An index past the end is cut to the end.
        list.insert(list.begin() + std::ptrdiff_t(std::min<size_t>(size_t(index), list.size())),
                    std::move(moved));
    }
    bool nowActive = raw->activeInHierarchy();
    if (!wasActive && nowActive) Activated(*raw);
    // Already moved: the hidden events go out as if it had been hidden in place.
    if (wasActive && !nowActive) Deactivated(*raw);
}

// Goes down every branch that matches, so one path can give several objects: two roots "Shop" that
// each hold a "Lamp" give two for "Shop/Lamp". Hidden objects are found too.
static void FindAllIn(const std::vector<std::unique_ptr<SceneObject>>& list,
                      const std::vector<std::string>& parts, size_t i, std::vector<SceneObject*>& out) {
    for (const auto& o : list) {
        if (o->name != parts[i] || o->destroyPending()) continue;
        if (i + 1 == parts.size())
            out.push_back(o.get());
        else
            FindAllIn(o->children(), parts, i + 1, out);
    }
}

// Empty parts are dropped, so "/Root//Child/" and "Root/Child" give the same two parts, and "/"
// gives none.
static std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '/'))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

std::vector<SceneObject*> World::FindAll(const std::string& path) const {
    std::vector<SceneObject*> out;
    auto parts = SplitPath(path);
    // FindAllIn reads parts[0] at once, so a path without parts must not reach it.
    if (!parts.empty()) FindAllIn(roots_, parts, 0, out);
    return out;
}

// When several objects share the path, the first in tree order is returned.
SceneObject* World::Find(const std::string& path) const {
    auto all = FindAll(path);
    return all.empty() ? nullptr : all.front();
}

// Unlike the lookup by path, this leaves out objects that are hidden, by themselves or by a
// parent.
std::vector<SceneObject*> World::FindWithTag(const std::string& tag) const {
    std::vector<SceneObject*> out;
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        if (o.destroyPending()) return;
        if (o.tag == tag && o.activeInHierarchy()) out.push_back(&o);
        for (const auto& c : o.children()) walk(*c);
    };
    for (const auto& r : roots_) walk(*r);
    return out;
}

// Parents come before their children, siblings in list order. The returned list is refilled after
// the tree changes, so callers copy it before they run behaviour code.
const std::vector<Behaviour*>& World::BehavioursInOrder() {
    if (orderVersion_ != treeVersion_) {
        order_.clear();
        std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
            for (auto& b : o.behaviours_) order_.push_back(b.get());
            for (auto& c : o.children_) walk(*c);
        };
        for (auto& r : roots_) walk(*r);
        orderVersion_ = treeVersion_;
    }
    return order_;
}

// --- Activation events ---

void World::Activated(SceneObject& obj) {
    // Creation for every behaviour now active that never had it, then enable events.
    // Walk a snapshot: a creation event may add children or behaviours.
    std::vector<Ref<SceneObject>> objects;
    // A hidden child is skipped with everything below it; its behaviours get their creation event
    // when it is shown.
    std::function<void(SceneObject&)> collect = [&](SceneObject& o) {
        if (!o.active_) return;
        objects.push_back(Ref<SceneObject>(&o));
        for (auto& c : o.children_) collect(*c);
    };
    collect(obj);
    for (auto& ref : objects) {
        SceneObject* o = ref.Get();
        // Checked again for each object, since an event sent earlier in this loop may have hidden
        // it or removed it.
        if (!o || !o->activeInHierarchy()) continue;
        std::vector<Ref<Behaviour>> bs;
        // A second snapshot, because OnCreate may add behaviours to this very list; those get
        // their events through BehaviourAdded.
        for (auto& b : o->behaviours_) bs.push_back(Ref<Behaviour>(b.get()));
        for (auto& bref : bs) {
            Behaviour* b = bref.Get();
            if (!b || !o->activeInHierarchy()) continue;
            if (!b->created_) {
                // Set before the call, so that if OnCreate leads back into Activated for this
                // object, it is not created twice.
                b->created_ = true;
                b->OnCreate();
            }
            // enabled_ is what was asked for, enabledState_ whether OnEnable has gone out; keeping
            // both pairs each OnDisable with an earlier OnEnable. OnCreate may have disabled the
            // behaviour or hidden the object, hence the fresh test.
            if (b->enabled_ && !b->enabledState_ && o->activeInHierarchy()) {
                b->enabledState_ = true;
                b->OnEnable();
            }
        }
    }
}

void World::Deactivated(SceneObject& obj) {
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        // A child hidden in its own right is already inactive, so its subtree gets no second round
        // of events.
        if (!o.active_) return;
        for (auto& b : o.behaviours_) {
            // Routines stop even for a behaviour that is not enabled, and before OnDisable runs.
            routines_.StopAllOf(b.get());
            if (b->enabledState_) {
                b->enabledState_ = false;
                b->OnDisable();
            }
        }
        for (auto& c : o.children_) walk(*c);
    };
    walk(obj);
}

void World::BehaviourAdded(SceneObject& obj, Behaviour& b) {
    TreeChanged();
    // On a hidden object nothing is sent now; created_ stays false and Activated makes up for it
    // later.
    if (!obj.activeInHierarchy()) return;
    b.created_ = true;
    b.OnCreate();
    if (b.enabled_ && !b.enabledState_ && obj.activeInHierarchy()) {
        b.enabledState_ = true;
        b.OnEnable();
    }
}

// --- Destruction ---

void World::SendDestroyed(SceneObject& obj) {
    for (auto& b : obj.behaviours_) {
        routines_.StopAllOf(b.get());
        if (b->enabledState_) {
            b->enabledState_ = false;
            b->OnDisable();
        }
        // A behaviour that was never created, on an object that stayed hidden, hears nothing of
        // its end.
        if (b->created_) b->OnDestroyed();
        routines_.StopAllOf(b.get());  // OnDestroyed may not start new ones that outlive it
    }
    for (auto& c : obj.children_) SendDestroyed(*c);
}

void World::DestroyNow(SceneObject* obj) {
    // The events go out while the object is still in the tree, so handlers can still reach its
    // parent and its path.
    SendDestroyed(*obj);
    auto owned = Detach(obj);
    // `owned` goes out of scope here: its handle and its children's stop resolving.
}

void World::FlushDestroys() {
    // Destroyed events may ask for more destroys; those go in the same flush.
    while (!pendingDestroy_.empty()) {
        // The queue is taken over whole, so a Destroy called from an event lands in a fresh list
        // and not in the one being walked; the outer loop then picks it up.
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        // When a parent and its child are both queued, parent first, the child is already gone at
        // its turn: its handle gives null and it is skipped.
        for (auto& ref : batch)
            if (SceneObject* o = ref.Get()) DestroyNow(o);
    }
}

// --- Frame ---

template <class F>
void World::ForEachStarted(F&& f) {
    // A copy, since a call may change the tree and so refill the cached list. Behaviours added
    // during this phase are not in it.
    std::vector<Behaviour*> snapshot = BehavioursInOrder();
    uint64_t version = treeVersion_;
    std::vector<Ref<Behaviour>> refs;
    for (size_t i = 0; i < snapshot.size(); ++i) {
        Behaviour* b = snapshot[i];
        // Pointers stay valid within a frame (destruction is deferred), unless a
        // behaviour removed in this phase; guard with handles once the tree moved.
        if (version != treeVersion_) {
            if (refs.empty()) {
                for (size_t j = 0; j < snapshot.size(); ++j) refs.push_back(Ref<Behaviour>(snapshot[j]));
            }
            b = refs[i].Get();
            if (!b) continue;
        }
        // Tested just before each call, so a behaviour that an earlier one disabled or hid in this
        // phase is passed over.
        if (b->started_ && b->enabled_ && b->object_->activeInHierarchy()) f(*b);
    }
}

void World::Frame(float realSeconds) {
    // While this is set, LoadScene stages its result instead of switching under the loops below.
    inFrame_ = true;
    time.Advance(realSeconds);
    input.BeginFrame();

    // Before-first-frame calls.
    {
        // OnStart comes once, in the first frame that finds the behaviour created, enabled and
        // active. One created later in this frame starts in the next and gets no tick before that.
        std::vector<Behaviour*> snapshot = BehavioursInOrder();
        std::vector<Ref<Behaviour>> refs(snapshot.begin(), snapshot.end());
        for (auto& ref : refs) {
            Behaviour* b = ref.Get();
            if (b && b->created_ && !b->started_ && b->enabled_ && b->object_->activeInHierarchy()) {
                b->started_ = true;
                b->OnStart();
            }
        }
    }

    // Physics steps on scaled time.
    physicsAccumulator_ += time.deltaTime();
    int steps = 0;
    // Runs whole steps and keeps the remainder: with 2.5 steps saved up, two run and half a step
    // waits for the next frame. The small tolerance lets a step run that float rounding left a
    // hair short.
    while (physicsAccumulator_ + 1e-6f >= Time::kFixedStep) {
        physicsAccumulator_ -= Time::kFixedStep;
        // Counted before the test, so with a limit of 17 the seventeenth step still runs, and the
        // next attempt throws the backlog away.
        if (++steps > kMaxPhysicsStepsPerFrame) {
            physicsAccumulator_ = 0;
            break;
        }
        ForEachStarted([](Behaviour& b) { b.OnPhysicsTick(); });
        for (auto* s : systems_) s->PhysicsStep(Time::kFixedStep);
    }

    // Pointer handlers run before the ticks, and routines and animation after them, so Draw shows
    // what all of this frame's logic left behind.
    for (auto* s : systems_) s->PointerEvents();
    ForEachStarted([](Behaviour& b) { b.OnTick(); });
    routines_.ResumeReady(time);
    for (auto* s : systems_) s->Animate(time.deltaTime());
    StepSceneLoad();
    for (auto* s : systems_) s->Draw();
    // Last of the scene work: objects queued by Destroy stay in the tree through every step above.
    FlushDestroys();
    input.EndFrame();
    inFrame_ = false;

    // Comes before the asynchronous load below, so if both are ready in one frame the
    // asynchronously loaded scene is the one that remains.
    if (switchPending_) {
        switchPending_ = false;
        std::string name = std::move(pendingSwitchName_);
        SwitchTo(name, std::move(pendingSwitch_));
        pendingSwitch_.clear();
    }

    // At 0.9 the scene is built and waits, for as many frames as it takes, until
    // allowSceneActivation is set.
    if (load_ && load_->progress_ >= 0.9f && load_->allowSceneActivation && !load_->failed_) {
        // This copy keeps the load alive while load_ is emptied, so a creation event in the new
        // scene can ask for another load without marking this one failed.
        auto load = load_;
        load_.reset();
        SwitchTo(load->sceneName_, std::move(load->staged_));
        // Set after the switch, so whoever holds the handle sees it done once the new scene's
        // creation events have run.
        load->progress_ = 1;
        load->done_ = true;
    }
}

// --- Scenes ---

static std::optional<std::string> ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Builds detached roots into `out` and leaves the live scene alone. One fault empties `out`; the
// caller logs the errors.
bool World::BuildScene(const std::string& name, const nlohmann::json& data,
                       std::vector<std::unique_ptr<SceneObject>>& out, std::vector<std::string>& errors) {
    std::string file = "scenes/" + name + ".json";
    SceneBuilder builder(*this, file);
    out = builder.BuildScene(data);
    builder.ResolveDeferred(nullptr, &out);
    errors = builder.errors();
    if (!errors.empty()) out.clear();
    return errors.empty();
}

// True means the scene was built, not that it is live: during a frame the switch waits for the
// frame's end. On any failure the current scene stays.
bool World::LoadScene(const std::string& name) {
    std::string file = "scenes/" + name + ".json";
    auto path = FindAsset(file);
    if (!path) {
        log.Error("no scene named " + name + " (" + file + " not found)");
        return false;
    }
    auto text = ReadText(*path);
    if (!text) {
        log.Error(file + ": cannot be read");
        return false;
    }
    std::string error;
    std::optional<nlohmann::json> parsed = ParseJson(*text, file, error);
    if (!parsed) {
        log.Error(error);
        return false;
    }
    const nlohmann::json& data = *parsed;
    std::vector<std::unique_ptr<SceneObject>> staged;
    std::vector<std::string> errors;
    if (!BuildScene(name, data, staged, errors)) {
        for (const auto& e : errors) log.Error(e);
        return false;
    }
    if (inFrame_) {
        // Asked for during a frame (a button handler, a routine): the objects that
        // frame is walking, the caller among them, must last until it is over.
        pendingSwitchName_ = name;
        // A later successful call in the same frame replaces this one, so the last scene asked for
        // wins.
        pendingSwitch_ = std::move(staged);
        switchPending_ = true;
        return true;
    }
    SwitchTo(name, std::move(staged));
    return true;
}

std::shared_ptr<SceneLoad> World::LoadSceneAsync(const std::string& name) {
    auto load = std::make_shared<SceneLoad>();
    load->sceneName_ = name;
    // Tested before the running load is touched, so asking for a scene that does not exist does
    // not cancel it.
    if (!FindAsset("scenes/" + name + ".json")) {
        log.Error("no scene named " + name + " (scenes/" + name + ".json not found)");
        load->failed_ = true;
        return load;
    }
    if (load_) {
        // One scene loads at a time: the newer request wins, and the older
        // one's handle says it will never finish.
        log.Warning("the load of scene " + load_->sceneName_ + " gives way to " + name);
        load_->failed_ = true;
    }
    load_ = load;
    return load;
}

void World::StepSceneLoad() {
    // Loading goes in steps, one per frame (read, parse, build), so no frame
    // carries all of it and headless runs stay repeatable.
    if (!load_ || load_->progress_ >= 0.9f) return;
    SceneLoad& l = *load_;
    std::string file = "scenes/" + l.sceneName_ + ".json";
    auto fail = [&](const std::string& why) {
        log.Error(why);
        // Set before load_ is released, which may be the last owner of this load.
        l.failed_ = true;
        load_.reset();
    };
    // One step a frame: a scene asked for in a tick is read in that frame (0.3), parsed in the
    // next (0.6) and built in the third (0.9), at whose end it can go live.
    switch (l.step_++) {
        case 0: {
            auto path = FindAsset(file);
            auto text = path ? ReadText(*path) : std::nullopt;
            if (!text) return fail(file + ": cannot be read");
            l.text_ = std::move(*text);
            l.progress_ = 0.3f;
            break;
        }
        case 1: {
            std::string error;
            std::optional<nlohmann::json> parsed = ParseJson(l.text_, file, error);
            if (!parsed) return fail(error);
            l.json_ = std::make_shared<nlohmann::json>(std::move(*parsed));
            l.text_.clear();
            l.progress_ = 0.6f;
            break;
        }
        default: {
            std::vector<std::string> errors;
            if (!BuildScene(l.sceneName_, *l.json_, l.staged_, errors)) {
                // The last error is left to fail, which logs it, so each is logged once and in
                // order.
                for (size_t i = 0; i + 1 < errors.size(); ++i) log.Error(errors[i]);
                return fail(errors.empty() ? file + ": cannot be built" : errors.back());
            }
            l.json_.reset();
            l.progress_ = 0.9f;
            break;
        }
    }
}

void World::SwitchTo(const std::string& name, std::vector<std::unique_ptr<SceneObject>> staged) {
    // Everything of the old scene that is not kept goes, with its destroyed events.
    std::vector<SceneObject*> old;
    for (auto& r : roots_)
        if (!r->dontDestroyOnLoad_) old.push_back(r.get());
    // Collected first, because DestroyNow takes each object out of roots_.
    for (auto* o : old) DestroyNow(o);
    pendingDestroy_.clear();
    std::vector<SceneObject*> added;
    added.reserve(staged.size());
    // Every root is attached before any creation event, so the first object's OnCreate can already
    // find the others by path.
    for (auto& s : staged) added.push_back(Attach(std::move(s), nullptr));
    sceneName_ = name;
    // Time saved up in the old scene must not become physics steps in the new one.
    physicsAccumulator_ = 0;
    for (auto* s : systems_) s->SceneSwitched();
    for (auto* o : added)
        if (o->activeInHierarchy()) Activated(*o);
    // A copy, since a handler may register another; that one is first called at the next switch.
    auto handlers = loadedHandlers_;
    for (auto& h : handlers)
        if (h.owner.Get()) h.fn(name);
    std::erase_if(loadedHandlers_, [](const LoadedHandler& h) { return !h.owner.Get(); });
    log.Info("scene loaded: " + name);
}

// The owner is held weakly: once it is gone the handler is no longer called, and the next switch
// drops it.
void World::OnSceneLoaded(Behaviour* owner, std::function<void(const std::string&)> handler) {
    loadedHandlers_.push_back({Ref<Behaviour>(owner), std::move(handler)});
}

// --- App lifecycle ---

void World::SendAppPause(bool paused) {
    // Handles, because a handler may change the tree. Hidden and disabled behaviours are told as
    // well, provided they were created.
    std::vector<Ref<Behaviour>> refs(BehavioursInOrder().begin(), BehavioursInOrder().end());
    for (auto& r : refs)
        if (Behaviour* b = r.Get(); b && b->created_) b->OnAppPause(paused);
}

void World::SendAppFocus(bool focused) {
    std::vector<Ref<Behaviour>> refs(BehavioursInOrder().begin(), BehavioursInOrder().end());
    for (auto& r : refs)
        if (Behaviour* b = r.Get(); b && b->created_) b->OnAppFocus(focused);
}

void World::SendAppQuit() {
    // This just tells the behaviours; their OnDisable and OnDestroyed follow when the World is
    // destroyed.
    std::vector<Ref<Behaviour>> refs(BehavioursInOrder().begin(), BehavioursInOrder().end());
    for (auto& r : refs)
        if (Behaviour* b = r.Get(); b && b->created_) b->OnAppQuit();
}

// --- Systems ---

void World::AddService(std::type_index key, void* asKey, ServicePtr owned, System* system) {
    assert(!FindService(key) && "one service per key");
    // asKey must already point to the key's own type: FindService returns it as a bare pointer,
    // which can no longer be adjusted to a base class. Systems are also listed apart, and the
    // frame calls them in the order they were added.
    services_.push_back({key, asKey, std::move(owned), system});
    if (system) systems_.push_back(system);
}

void* World::FindService(std::type_index key) const {
    for (const auto& s : services_)
        if (s.key == key) return s.asKey;
    return nullptr;
}

void World::RemoveService(std::type_index key) {
    auto it =
        std::find_if(services_.begin(), services_.end(), [&](const Service& s) { return s.key == key; });
    if (it == services_.end()) return;
    // Out of the list before it is destroyed, so its destructor (and whatever it
    // calls back into) no longer finds it.
    Service gone = std::move(*it);
    services_.erase(it);
    // systems_ holds plain pointers, so the entry must be gone before the object is destroyed
    // below.
    if (gone.system) std::erase(systems_, gone.system);
    gone.owned.reset();
}

// Newest first, so a service can still use those added before it. The list is read afresh each
// round, as a destructor may remove others.
void World::RemoveAllServices() {
    while (!services_.empty()) RemoveService(services_.back().key);
}

}  // namespace eng
