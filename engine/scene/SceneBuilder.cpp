/*
 * Turns parsed JSON definitions into a tree of scene objects with their behaviours, collecting
 * faults through AddError and carrying on where it can, so one pass reports many of them.
 * BuildScene and BuildObject make the objects, ReadObjectFields and ReadBehaviour fill them from
 * their keys, and ApplySet lays "set" overrides over behaviours that already exist. While this
 * runs, given_ records which fields received a value and deferred_ holds references that wait for
 * their target. ResolveDeferred has to come last: it checks required fields, then looks up each
 * waiting path and hands the object to its assign function. file_ names the file being read, for
 * use in fault messages.
 */
#include "engine/scene/SceneBuilder.h"

#include <set>

#include "engine/scene/Registry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace eng {

using nlohmann::json;

namespace {
constexpr int kMaxDepth = 64;  // object nesting in one file

// Builds the text of a fault, for example "shop.json: /UI/door: Door.key: required, but not set".
// An empty field leaves out its part along with the colon.
std::string Join(const std::string& file, const std::string& path, const std::string& field,
                 const std::string& what) {
    std::string s = file + ": " + path;
    if (!field.empty()) s += ": " + field;
    return s + ": " + what;
}

// Whole numbers are accepted as well as fractions. On failure out is left untouched, so a caller's
// default survives a bad value.
bool ReadVec2(const json& j, Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

// Anchor shorthands: where in the parent the rectangle is anchored.
bool AnchorPreset(const std::string& name, Vec2& min, Vec2& max) {
    // Each entry is the anchor's min and max corner, with x running left to right and y bottom to
    // top. Equal corners pin the rectangle to a point, as "top" does at (0.5, 1); "stretchTop"
    // runs from (0, 1) to (1, 1), the whole width along the upper edge.
    static const std::map<std::string, std::pair<Vec2, Vec2>> presets = {
        {"center", {{.5f, .5f}, {.5f, .5f}}}, {"stretch", {{0, 0}, {1, 1}}},
        {"top", {{.5f, 1}, {.5f, 1}}},        {"bottom", {{.5f, 0}, {.5f, 0}}},
        {"left", {{0, .5f}, {0, .5f}}},       {"right", {{1, .5f}, {1, .5f}}},
        {"topLeft", {{0, 1}, {0, 1}}},        {"topRight", {{1, 1}, {1, 1}}},
        {"bottomLeft", {{0, 0}, {0, 0}}},     {"bottomRight", {{1, 0}, {1, 0}}},
        {"stretchTop", {{0, 1}, {1, 1}}},     {"stretchBottom", {{0, 0}, {1, 0}}},
    };
    auto it = presets.find(name);
    if (it == presets.end()) return false;
    min = it->second.first;
    max = it->second.second;
    return true;
}
}  // namespace

// A caller may pass in checks to share them; with none given a new set is made, so checks_ is not
// null after construction.
SceneBuilder::SceneBuilder(World& world, std::string file, int templateDepth,
                           std::shared_ptr<TemplateChecks> checks)
    : world_(world),
      file_(std::move(file)),
      templateDepth_(templateDepth),
      checks_(checks ? std::move(checks) : std::make_shared<TemplateChecks>()) {}

// Returns the roots that could be built, even when faults were found. References between objects
// are still waiting in deferred_ at this point; they are filled in by ResolveDeferred.
std::vector<std::unique_ptr<SceneObject>> SceneBuilder::BuildScene(const json& data) {
    std::vector<std::unique_ptr<SceneObject>> roots;
    if (!data.is_object() || !data.contains("objects") || !data["objects"].is_array()) {
        AddError(file_ + ": the scene must be an object with a list \"objects\"");
        return roots;
    }
    // "comment" and "faultsOnPurpose" are accepted but not acted on here. An unknown key is a
    // fault, yet the objects are still built.
    for (const auto& [key, _] : data.items())
        if (key != "objects" && key != "comment" && key != "faultsOnPurpose")
            AddError(file_ + ": unknown key \"" + key + "\"");
    // The objects keep pointers into this document, so the loop below must walk the shared copy
    // and not data, which belongs to the caller.
    doc_ = std::make_shared<const json>(data);
    for (const auto& def : (*doc_)["objects"]) {
        auto obj = BuildObject(def, nullptr, doc_);
        if (obj) roots.push_back(std::move(obj));
    }
    return roots;
}

// When doc is given, def must lie inside *doc, because the new object's definition_ points at def
// and relies on doc to keep it alive. The object gets its parent here but is not put in the
// parent's children_; the caller does that with the returned pointer. Until then Path() works
// upwards from it, but a search down from the parent does not reach it.
std::unique_ptr<SceneObject> SceneBuilder::BuildObject(const json& def, SceneObject* parent,
                                                       const std::shared_ptr<const json>& doc) {
    if (!doc) {
        // Without a document nothing guarantees that def outlives the objects, so it is copied
        // into one and the build starts again on the copy.
        doc_ = std::make_shared<const json>(def);
        return BuildObject(*doc_, parent, doc_);
    }
    std::string parentPath = parent ? parent->Path() : "";
    if (def.is_object() && def.contains("include")) {
        // An included file: its object, with this definition's keys laid over it.
        const json& inc = def["include"];
        if (!inc.is_string()) {
            // The name is not known yet, as it may come from the included file, so the path shows
            // "?" in its place.
            AddError(Join(file_, parentPath + "/?", "include", "expected a file name"));
            return nullptr;
        }
        std::string incFile = inc.get<std::string>();
        auto path = world_.FindAsset(incFile);
        if (!path) {
            AddError(Join(file_, parentPath + "/?", "include", "file not found: " + incFile));
            return nullptr;
        }
        if (++includeDepth_ > 8) {
            AddError(Join(file_, parentPath + "/?", "include", "includes nest too deep"));
            return nullptr;
        }
        std::string error;
        std::optional<json> read = ReadJsonFile(*path, incFile, error);
        if (read && !read->is_object()) error = incFile + ": an included file holds one object";
        if (!error.empty()) {
            AddError(error + " (included from " + file_ + ")");
            --includeDepth_;
            return nullptr;
        }
        // The included file is the base and the keys of def go over it. With position [0, 0] in
        // the file and [5, 2] in def the result is [5, 2], while two lists of children are joined.
        json merged = std::move(*read);
        const json* set = nullptr;
        for (const auto& [k, v] : def.items()) {
            if (k == "set") {
                // Held back instead of merged: as an ordinary key it would replace the included
                // file's own "set", whose overrides would then be lost.
                set = &v;
            } else if ((k == "behaviours" || k == "children") && v.is_array() && merged.contains(k) &&
                       merged[k].is_array()) {
                // Added after the included file's own: a scene puts its game
                // manager on the shared systems object, its scenery into a rig.
                for (const auto& item : v) merged[k].push_back(item);
            } else if (k != "include") {
                // def's own "include" is dropped, or the recursion below would load the same file
                // again. An "include" inside the loaded file stays in merged, so that recursion
                // follows it as the next level.
                merged[k] = v;
            }
        }
        auto owned = std::make_shared<const json>(std::move(merged));
        std::string outer = file_;
        // While the merged object is built, faults name the included file, even for keys that came
        // from def. The outer name must be put back afterwards, because siblings of this object
        // are read next.
        file_ = incFile;
        auto obj = BuildObject(*owned, parent, owned);
        file_ = outer;
        --includeDepth_;
        if (obj && set) {
            // This runs after BuildObject has applied the included file's own "set", so for the
            // same field the including file wins.
            ApplySet(*obj, *set, outer, incFile);
            // A copy of this object is built from its definition: the overrides
            // go into it after the included file's own, so they win there too.
            json withSet = *owned;
            if (set->is_object()) {
                if (!withSet.contains("set") || !withSet["set"].is_object()) withSet["set"] = json::object();
                // Same keys are replaced and others kept: {"Door.speed": 1, "Door.key": 2} updated
                // with {"Door.speed": 5} gives speed 5 and key 2.
                withSet["set"].update(*set);
            }
            // Only this object's definition is swapped. Its children still point into owned, which
            // their shared pointers keep alive.
            obj->definition_ = std::make_shared<const json>(std::move(withSet));
        }
        return obj;
    }
    int depth = 0;
    // Counts ancestors, so a root has depth 0 and an object with 64 ancestors is still built,
    // while one with 65 is refused. Objects above an included one count too, and so do those above
    // a parent passed in by the caller.
    for (SceneObject* p = parent; p; p = p->parent()) ++depth;
    if (!def.is_object()) {
        AddError(Join(file_, parentPath + "/?", "", "an object definition must be a JSON object"));
        return nullptr;
    }
    if (depth > kMaxDepth) {
        AddError(Join(file_, parentPath, "", "objects nested too deep"));
        return nullptr;
    }
    std::unique_ptr<SceneObject> obj(new SceneObject());
    obj->world_ = &world_;
    obj->parent_ = parent;
    obj->definition_ = std::shared_ptr<const json>(doc, &def);  // shares the parsed document
    if (!def.contains("name") || !def["name"].is_string() || def["name"].get<std::string>().empty()) {
        // The object is kept under the name "?" so that faults in its fields, children and
        // behaviours are reported in the same run.
        AddError(Join(file_, parentPath + "/?", "name", "every object needs a non-empty name"));
        obj->name = "?";
    } else {
        obj->name = def["name"].get<std::string>();
        // Paths are split at '/', so a name holding one could not be found by ResolvePath.
        if (obj->name.find('/') != std::string::npos)
            AddError(Join(file_, parentPath + "/" + obj->name, "name", "a name cannot contain '/'"));
    }
    ReadObjectFields(*obj, def);
    if (def.contains("children")) {
        const json& children = def["children"];
        if (!children.is_array()) {
            AddError(Join(file_, obj->Path(), "children", "expected a list"));
        } else {
            for (const auto& c : children) {
                auto child = BuildObject(c, obj.get(), doc);
                if (child) obj->children_.push_back(std::move(child));
            }
        }
    }
    if (def.contains("behaviours")) {
        const json& bs = def["behaviours"];
        if (!bs.is_array())
            AddError(Join(file_, obj->Path(), "behaviours", "expected a list"));
        else
            for (size_t i = 0; i < bs.size(); ++i) ReadBehaviour(*obj, bs[i], i);
    }
    // Has to follow the children and behaviours, since the overrides look up both. Both file names
    // are the same here, which leaves the " in ..." part out of the messages.
    if (def.contains("set")) ApplySet(*obj, def["set"], file_, file_);
    return obj;
}

// Does nothing for a behaviour without an entry in given_, which is the case for all of them once
// CheckRequired has cleared the map.
void SceneBuilder::MarkGiven(const Behaviour& b, const std::string& field, const json& value) {
    auto it = given_.find(&b);
    if (it == given_.end()) return;
    if (value.is_null())
        it->second.fields.erase(field);  // an override to null takes back what the file gave
    else
        it->second.fields.insert(field);
}

// Runs from ResolveDeferred rather than at the end of ReadBehaviour, because an override from an
// including file may still supply a required field, or take it away with null.
void SceneBuilder::CheckRequired() {
    for (const auto& [_, g] : given_) {
        const TypeInfo* info = world_.registry.Find(g.type);
        if (!info) continue;
        for (const auto& name : info->required)
            if (!g.fields.count(name))
                AddError(Join(g.file, g.path, g.type + "." + name, "required, but not set"));
    }
    given_.clear();
}

// Each key is handled on its own: a faulty one is reported and skipped, and the rest still apply.
// The JSON object hands its keys over in sorted order, not in the order they were written.
void SceneBuilder::ApplySet(SceneObject& root, const json& set, const std::string& from,
                            const std::string& into) {
    // Faults name the file that asked for the override and, when it is another,
    // the file that holds the object it names.
    const std::string in = from == into ? std::string() : " in " + into;
    if (!set.is_object()) {
        AddError(Join(from, root.Path(), "set" + in, "expected {\"path/Behaviour.field\": value, ...}"));
        return;
    }
    for (const auto& [key, value] : set.items()) {
        const std::string field = "set \"" + key + "\"" + in;
        auto err = [&](const std::string& path, const std::string& what) {
            AddError(Join(from, path, field, what));
        };
        // Split at the last slash, then at the first dot after it. "rig/lamp/Light.power" gives
        // object "rig/lamp", type "Light" and field "power"; "Light.power" has no slash and means
        // the root itself. ".power" and "Light." are refused.
        size_t slash = key.rfind('/');
        std::string objPath = slash == std::string::npos ? std::string() : key.substr(0, slash);
        std::string member = slash == std::string::npos ? key : key.substr(slash + 1);
        size_t dot = member.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == member.size()) {
            err(root.Path(), "expected \"object/path/Behaviour.field\" (\"Behaviour.field\" for the root)");
            continue;
        }
        std::string type = member.substr(0, dot), name = member.substr(dot + 1);
        SceneObject* target = objPath.empty() ? &root : root.Find(objPath);
        if (!target) {
            err(root.Path(), "no object \"" + objPath + "\" below " + root.Path());
            continue;
        }
        Behaviour* b = nullptr;
        int count = 0;
        // Keeps the first match but counts them all, so that a key which could mean several
        // behaviours is refused below instead of silently changing the first.
        for (const auto& beh : target->behaviours_)
            if (beh->typeName() == type && count++ == 0) b = beh.get();
        if (!b) {
            err(target->Path(), "the object has no " + type);
            continue;
        }
        if (count > 1) {
            err(target->Path(), "the object has " + std::to_string(count) + " " + type + " behaviours");
            continue;
        }
        // "enabled" belongs to every behaviour and is not looked up in the registry, so it is
        // handled before the search for a setter.
        if (name == "enabled") {
            if (value.is_boolean())
                b->enabled_ = value.get<bool>();
            else
                err(target->Path(), "expected true or false");
            continue;
        }
        const TypeInfo* info = world_.registry.Find(type);
        const FieldSetter* setter = nullptr;
        if (info)
            if (auto it = info->fields.find(name); it != info->fields.end()) setter = &it->second;
        if (!setter) {
            err(target->Path(), type + " has no field \"" + name + "\"");
            continue;
        }
        // The field's earlier value may have left references waiting to be
        // resolved into it (a list of bindings, say); the new value replaces
        // that storage, so those waits must go before it is freed.
        const std::string given = ": " + type + "." + name;
        // Waits are recognised by the text in where. The first form ends in ": Door.key", as
        // ReadBehaviour names a field; the leading colon and space keep "BigDoor.key" from
        // matching. The second form comes from an earlier override, whose quoted key ends in
        // Door.key" with the closing quote. Waits of other objects are left alone.
        std::erase_if(deferred_, [&](const Deferred& d) {
            if (d.self.Get() != target) return false;
            const std::string& w = d.where;
            bool plain =
                w.size() >= given.size() && w.compare(w.size() - given.size(), given.size(), given) == 0;
            bool overridden = w.find("." + name + "\"") != std::string::npos &&
                              w.find(type + "." + name + "\"") != std::string::npos;
            return plain || overridden;
        });
        LoadContext ctx{world_, *this, from, target, field};
        std::string e = (*setter)(*b, value, ctx);
        if (!e.empty()) err(target->Path(), e);
        // Marked even if the setter reported a fault, so a bad value is not reported a second time
        // as missing.
        MarkGiven(*b, name, value);
    }
}

void SceneBuilder::ReadObjectFields(SceneObject& obj, const json& def) {
    // Some of these have no branch below: "name", "children", "behaviours", "set" and "include"
    // are handled in BuildObject and "comment" is ignored. They are listed so that they do not
    // count as unknown.
    static const std::set<std::string> known = {
        "name",    "tag",  "layer",    "active",     "position",          "rotation",
        "scale",   "rect", "children", "behaviours", "dontDestroyOnLoad", "comment",
        "include", "set"};
    std::string path = obj.Path();
    auto err = [&](const std::string& field, const std::string& what) {
        AddError(Join(file_, path, field, what));
    };
    // A value of the wrong kind is reported and the object keeps what it had for that field.
    for (const auto& [key, value] : def.items()) {
        if (!known.count(key)) {
            err(key, "unknown key");
            continue;
        }
        if (key == "tag") {
            if (value.is_string())
                obj.tag = value.get<std::string>();
            else
                err(key, "expected a string");
        } else if (key == "layer") {
            if (value.is_number_integer() && value.get<int>() >= 0 && value.get<int>() < 32)
                obj.layer = value.get<int>();
            else
                err(key, "expected a whole number from 0 to 31");
        } else if (key == "active") {
            if (value.is_boolean())
                obj.active_ = value.get<bool>();
            else
                err(key, "expected true or false");
        } else if (key == "dontDestroyOnLoad") {
            if (value.is_boolean())
                obj.dontDestroyOnLoad_ = value.get<bool>();
            else
                err(key, "expected true or false");
        } else if (key == "position") {
            if (value.is_array() && (value.size() == 2 || value.size() == 3) && value[0].is_number() &&
                value[1].is_number() && (value.size() == 2 || value[2].is_number()))
                obj.localPosition = {value[0].get<float>(), value[1].get<float>(),
                                     value.size() == 3 ? value[2].get<float>() : 0.0f};
            else
                err(key, "expected [x, y] or [x, y, z]");
        } else if (key == "rotation") {
            if (value.is_number())
                obj.localRotation = value.get<float>();
            else
                err(key, "expected a number of degrees");
        } else if (key == "scale") {
            Vec2 s;
            if (value.is_number())
                obj.localScale = {value.get<float>(), value.get<float>()};
            else if (ReadVec2(value, s))
                obj.localScale = s;
            else
                err(key, "expected a number or [x, y]");
        } else if (key == "rect") {
            if (!value.is_object()) {
                err(key, "expected an object");
                continue;
            }
            // Starts from the defaults and is assigned as a whole, so even an empty "rect" gives
            // the object one.
            RectPlacement r;
            // Keys arrive sorted, so "anchor" comes before "anchorMax" and "anchorMin" wherever it
            // stands in the file, and the explicit corners win. "top" with anchorMin [0, 0.5] ends
            // as min (0, 0.5) and max (0.5, 1).
            for (const auto& [rk, rv] : value.items()) {
                bool ok = true;
                if (rk == "anchor")
                    ok = rv.is_string() && AnchorPreset(rv.get<std::string>(), r.anchorMin, r.anchorMax);
                else if (rk == "anchorMin")
                    ok = ReadVec2(rv, r.anchorMin);
                else if (rk == "anchorMax")
                    ok = ReadVec2(rv, r.anchorMax);
                else if (rk == "pivot")
                    ok = ReadVec2(rv, r.pivot);
                else if (rk == "pos")
                    ok = ReadVec2(rv, r.anchoredPosition);
                else if (rk == "size")
                    ok = ReadVec2(rv, r.sizeDelta);
                else {
                    err("rect." + rk, "unknown key");
                    continue;
                }
                if (!ok) err("rect." + rk, rk == "anchor" ? "unknown anchor name" : "expected [x, y]");
            }
            obj.rect = r;
        }
    }
}

void SceneBuilder::ReadBehaviour(SceneObject& obj, const json& def, size_t index) {
    std::string path = obj.Path();
    // Names the entry by its position, such as "behaviours[2]", for the fault where no type can be
    // read.
    std::string slot = "behaviours[" + std::to_string(index) + "]";
    if (!def.is_object() || !def.contains("type") || !def["type"].is_string()) {
        AddError(Join(file_, path, slot, "a behaviour needs a \"type\""));
        return;
    }
    std::string type = def["type"].get<std::string>();
    const TypeInfo* info = world_.registry.Find(type);
    if (!info) {
        AddError(Join(file_, path, type, "unknown behaviour type"));
        return;
    }
    auto b = world_.registry.Create(type);
    b->object_ = &obj;
    // Must exist before the fields are read, or MarkGiven would find no entry. The address stays
    // valid as the key when the pointer is moved into behaviours_ at the end, since the behaviour
    // itself does not move.
    given_[b.get()] = Given{file_, path, type, {}};
    LoadContext ctx{world_, *this, file_, &obj, type};
    for (const auto& [key, value] : def.items()) {
        if (key == "type" || key == "comment") continue;
        if (key == "enabled") {
            if (value.is_boolean())
                b->enabled_ = value.get<bool>();
            else
                AddError(Join(file_, path, type + ".enabled", "expected true or false"));
            continue;
        }
        auto it = info->fields.find(key);
        if (it == info->fields.end()) {
            AddError(Join(file_, path, type + "." + key, "unknown field"));
            continue;
        }
        // Set anew for each key so that a setter sees which field it is filling. ApplySet looks
        // for this same "Type.field" form when it drops waiting references.
        ctx.field = type + "." + key;
        std::string e = it->second(*b, value, ctx);
        if (!e.empty()) AddError(Join(file_, path, ctx.field, e));
        MarkGiven(*b, key, value);
    }
    obj.behaviours_.push_back(std::move(b));
}

// Finds the object a waiting path names. "." and "./" start at the object holding the reference,
// "~" at the top of its tree, and "/" searches whole scenes by name. Only the last kind can match
// several objects, and then it fails.
SceneObject* SceneBuilder::ResolvePath(const Deferred& d, SceneObject* root,
                                       std::vector<std::unique_ptr<SceneObject>>* sceneRoots,
                                       std::string& error) {
    const std::string& p = d.path;
    SceneObject* self = d.self.Get();
    if (p == ".") return self;
    if (p.rfind("./", 0) == 0) {
        SceneObject* o = self ? self->Find(p.substr(2)) : nullptr;
        if (!o) error = "no object at " + p + " below " + (self ? self->Path() : "?");
        return o;
    }
    if (p.rfind("~/", 0) == 0 || p == "~") {
        SceneObject* top = self;
        while (top && top->parent()) top = top->parent();
        // An object built under an existing parent would lead the climb past its own root into the
        // surrounding tree, so a root passed in takes precedence.
        if (root) top = root;
        SceneObject* o = p == "~" ? top : (top ? top->Find(p.substr(2)) : nullptr);
        if (!o) error = "no object at " + p;
        return o;
    }
    if (p.empty() || p[0] != '/') {
        error = "an object path starts with '/', './' or '~/': " + p;
        return nullptr;
    }
    // Absolute: the scene being built, else the live scene.
    std::vector<SceneObject*> found;
    std::vector<std::string> parts;
    {
        size_t start = 1;
        // Empty parts are dropped, so "/UI//shop" and "/UI/shop/" both give "UI" and "shop". The
        // bound includes p.size() because a trailing slash leaves start exactly there, where
        // substr returns an empty string.
        while (start <= p.size()) {
            size_t slash = p.find('/', start);
            std::string part =
                p.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (!part.empty()) parts.push_back(part);
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
    }
    if (sceneRoots && !parts.empty()) {
        // Follows every branch whose names match instead of stopping at the first, as siblings may
        // share a name. Two roots "UI" that each hold a "shop" give two results for "/UI/shop",
        // which is refused as ambiguous.
        std::function<void(SceneObject&, size_t)> walk = [&](SceneObject& o, size_t i) {
            if (o.name != parts[i]) return;
            if (i + 1 == parts.size()) {
                found.push_back(&o);
                return;
            }
            for (const auto& c : o.children()) walk(*c, i + 1);
        };
        for (auto& r : *sceneRoots) walk(*r, 0);
    }
    // The live world is asked only when the new scene has no match, so an object in the new scene
    // hides a kept one at the same path.
    if (found.empty()) {
        found = world_.FindAll(p);
        // A scene being built replaces the live one: of the live objects, only those
        // kept through scene loads are still there once it starts.
        if (sceneRoots)
            std::erase_if(found, [](SceneObject* o) {
                while (o->parent()) o = o->parent();
                return !o->dontDestroyOnLoad();
            });
    }
    if (found.empty()) {
        error = "no object at " + p;
        return nullptr;
    }
    if (found.size() > 1) {
        error = "the path " + p + " names " + std::to_string(found.size()) + " objects; it must be unique";
        return nullptr;
    }
    return found.front();
}

// Call this once the whole tree is built, with root for a single object or sceneRoots for a scene.
// It empties both given_ and deferred_.
void SceneBuilder::ResolveDeferred(SceneObject* root, std::vector<std::unique_ptr<SceneObject>>* sceneRoots,
                                   bool validateOnly) {
    // Every override has been applied by now, so what is still missing is missing.
    CheckRequired();
    for (const auto& d : deferred_) {
        // Absolute paths reach outside the tree being validated. They are passed over without a
        // fault and dropped with the rest at the end.
        if (validateOnly && !d.path.empty() && d.path[0] == '/') continue;
        // Counted before the lookup, so references that fail are included.
        ++referencesResolved_;
        std::string error;
        SceneObject* target = ResolvePath(d, root, sceneRoots, error);
        if (!target) {
            AddError(d.where + ": " + error);
            continue;
        }
        // The assign function may refuse the object it is given; the text it returns is then
        // reported under the place that asked for the reference.
        std::string e = d.assign(target);
        if (!e.empty()) AddError(d.where + ": " + e);
    }
    deferred_.clear();
}

}  // namespace eng
