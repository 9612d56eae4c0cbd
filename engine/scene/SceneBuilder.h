// Builds scene objects from scene data (JSON), for a whole scene or a template
// copy. Objects are built detached from the live scene, every field is read and
// checked, references are resolved once the whole tree exists, and every fault
// is collected as "file: /object/path: field: what is wrong". The World attaches
// the result only when there was no fault, so nothing half-built ever runs.
//
// Object paths in references: "/Root/Child" (the scene being built, else the
// live scene: for a copy any live object, for a scene only objects kept through
// scene loads; must name exactly one object), "./Child" (below the object that
// carries the field), "." (that object), "~/Child" (below the root of what is
// being built — how a template names its own parts).
//
// An object may be {"include": "templates/X.json", ...}: the object of that
// file is built in its place, with the other keys given here laid over it (a
// panel kept in a file of its own and placed into a scene); "behaviours" and
// "children" given here are added after the file's own. "set" overrides fields
// anywhere inside: {"set": {"Icon/Image.picture": "art/x.svg", "Text.text": "…"}}
// names an object path below the placed root (none for the root itself), a
// behaviour type on it and a field; each value is read and checked like any
// field, and a fault names both the file that asked and the file included.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Handle.h"
#include "engine/core/Json.h"  // ParseJson, ReadJsonFile: the one reader of data files
#include "engine/scene/Values.h"

namespace eng {

class World;
class SceneObject;
class Behaviour;

// The template files checked while one scene or copy is built, shared by the
// builders of the templates inside it. Each file is read and checked once per
// build however often it is named, and a template that names itself, directly
// or through others, is refused at once: checking every naming again down to
// the depth limit would take time exponential in that limit.
struct TemplateChecks {
    std::map<std::string, std::shared_ptr<const nlohmann::json>> checked;  // null: it has faults
    std::vector<std::string> open;  // the files being checked now, outermost first
};

class SceneBuilder {
  public:
    // `checks` is shared with the builder of the file that names this one; a new
    // set when null.
    SceneBuilder(World& world, std::string file, int templateDepth = 0,
                 std::shared_ptr<TemplateChecks> checks = nullptr);

    // {"objects": [ ...object... ]}. A test scene that holds a fault on purpose
    // (to show how the game copes) says so in "faultsOnPurpose", a list of
    // pieces of the asset check's lines; loading ignores it.
    std::vector<std::unique_ptr<SceneObject>> BuildScene(const nlohmann::json& data);
    std::unique_ptr<SceneObject> BuildObject(const nlohmann::json& def, SceneObject* parent,
                                             const std::shared_ptr<const nlohmann::json>& doc = nullptr);
    // Resolves every deferred reference. `root` is a template copy's root; `sceneRoots`
    // the roots of a scene being built. With `validateOnly`, absolute paths are not resolved.
    void ResolveDeferred(SceneObject* root, std::vector<std::unique_ptr<SceneObject>>* sceneRoots = nullptr,
                         bool validateOnly = false);

    const std::vector<std::string>& errors() const { return errors_; }
    // How many object paths ResolveDeferred has looked up, found or not.
    int referencesResolved() const { return referencesResolved_; }
    void AddError(const std::string& e) { errors_.push_back(e); }
    World& world() { return world_; }
    const std::string& file() const { return file_; }
    int templateDepth() const { return templateDepth_; }
    const std::shared_ptr<TemplateChecks>& templateChecks() const { return checks_; }

    struct Deferred {
        Ref<SceneObject> self;
        std::string where;  // "file: /path: field"
        std::string path;
        std::function<std::string(SceneObject*)> assign;
    };
    void Defer(Deferred d) { deferred_.push_back(std::move(d)); }

    // What the data used, noted as the build goes, for the asset check
    // (engine/scene/AssetCheck.h); loading itself does not read them.
    struct BindingUse {
        std::string where;      // "file: /path: Button.onClick"
        Ref<Behaviour> target;  // the behaviour whose operation is called
        std::string operation;
        OpArg arg;
    };
    struct TemplateUse {
        std::string where;  // the field that names it
        Template templ;
    };
    struct PictureUse {
        std::string where;
        std::string file;
    };
    void NoteBinding(BindingUse b) { bindings_.push_back(std::move(b)); }
    void NoteTemplate(TemplateUse t) { templates_.push_back(std::move(t)); }
    void NotePicture(PictureUse p) { pictures_.push_back(std::move(p)); }
    const std::vector<BindingUse>& bindings() const { return bindings_; }
    const std::vector<TemplateUse>& templates() const { return templates_; }
    const std::vector<PictureUse>& pictures() const { return pictures_; }

  private:
    void ReadObjectFields(SceneObject& obj, const nlohmann::json& def);
    void ReadBehaviour(SceneObject& obj, const nlohmann::json& def, size_t index);
    // Sets the fields that `set` names below `root` ({"Icon/Image.picture": value}),
    // asked for by file `from` on an object that file `into` describes.
    void ApplySet(SceneObject& root, const nlohmann::json& set, const std::string& from,
                  const std::string& into);
    // Notes that the data gave behaviour `b` its field (a null value gives nothing).
    void MarkGiven(const Behaviour& b, const std::string& field, const nlohmann::json& value);
    // Reports each required field that no data gave, for every behaviour built.
    void CheckRequired();
    SceneObject* ResolvePath(const Deferred& d, SceneObject* root,
                             std::vector<std::unique_ptr<SceneObject>>* sceneRoots, std::string& error);

    World& world_;
    std::string file_;
    int templateDepth_;
    std::shared_ptr<TemplateChecks> checks_;
    int includeDepth_ = 0;
    int referencesResolved_ = 0;
    std::shared_ptr<const nlohmann::json> doc_;
    std::vector<std::string> errors_;
    std::vector<Deferred> deferred_;
    std::vector<BindingUse> bindings_;
    std::vector<TemplateUse> templates_;
    std::vector<PictureUse> pictures_;
    // The fields the data gave each behaviour built so far (keys are never
    // dereferenced: the objects may be gone by the time the check runs).
    struct Given {
        std::string file, path, type;
        std::set<std::string> fields;
    };
    std::map<const Behaviour*, Given> given_;
};

}  // namespace eng
