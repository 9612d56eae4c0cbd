/*
 * Turns scene data into typed field values and finds behaviour types and their operations by name.
 * Each reader returns an error text, empty on success, and LoadContext adds file, object path and
 * field when a fault goes to the SceneBuilder. A path may name an object that is not built yet, so
 * references and bindings queue a callback through DeferPath and are filled in later. Those
 * callbacks hold the field's address, so the field must stay in place until then. Templates are
 * built once on the spot to find their faults early.
 */
#include "engine/scene/Registry.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace eng {

using nlohmann::json;

// --- Registry ---

const TypeInfo* BehaviourRegistry::Find(const std::string& name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
}

std::unique_ptr<Behaviour> BehaviourRegistry::Create(const std::string& name) const {
    const TypeInfo* info = Find(name);
    if (!info) return nullptr;
    auto b = info->factory();
    // Without this name FindOp and FindOpArg could not get from a behaviour back to its TypeInfo.
    b->typeName_ = name;
    return b;
}

const OpFn* BehaviourRegistry::FindOp(const Behaviour& b, const std::string& op) const {
    const TypeInfo* info = Find(b.typeName());
    if (!info) return nullptr;
    auto it = info->ops.find(op);
    return it == info->ops.end() ? nullptr : &it->second;
}

OpArgKind BehaviourRegistry::FindOpArg(const Behaviour& b, const std::string& op) const {
    const TypeInfo* info = Find(b.typeName());
    if (!info) return OpArgKind::None;
    auto it = info->opArgs.find(op);
    return it == info->opArgs.end() ? OpArgKind::None : it->second;
}

std::vector<std::string> BehaviourRegistry::Names() const {
    std::vector<std::string> out;
    for (const auto& [name, _] : types_) out.push_back(name);
    return out;
}

// --- Load context ---

std::string LoadContext::Where() const {
    return file + ": " + (self ? self->Path() : "?") + ": " + field;
}

void LoadContext::Error(const std::string& what) const {
    builder.AddError(Where() + ": " + what);
}

void LoadContext::DeferPath(const std::string& path, std::function<std::string(SceneObject*)> assign) const {
    // Where() becomes text now, while this context still describes the field; the message may be
    // needed only when the path is resolved.
    builder.Defer({Ref<SceneObject>(self), Where(), path, std::move(assign)});
}

// Two records are shared with the nested builders: `open` holds the files being built now,
// `checked` the finished ones, with null for a file that had faults. A template named by ten
// fields is thus parsed and built once, and the ten share one definition. On failure `out` is left
// untouched.
bool LoadContext::LoadTemplate(const std::string& templFile, Template& out) const {
    TemplateChecks& checks = *builder.templateChecks();
    if (auto it = checks.checked.find(templFile); it != checks.checked.end()) {
        // Checked already in this build: its faults, if any, are reported once.
        if (!it->second) return false;
        out.def = it->second;
        out.file = templFile;
        return true;
    }
    // If a.json holds b.json and b.json holds a.json, `open` is [a.json, b.json] when a.json comes
    // up again, and the message shows a.json > b.json > a.json.
    if (std::find(checks.open.begin(), checks.open.end(), templFile) != checks.open.end()) {
        std::string chain;
        for (const auto& f : checks.open) chain += f + " > ";
        Error("the template contains itself (" + chain + templFile + ")");
        return false;
    }
    // A builder at depth 8 may still load a template; its checker then runs at depth 9 and can
    // load no new one.
    if (builder.templateDepth() > 8) {
        Error("templates nest too deep (a template that contains itself?)");
        return false;
    }
    // A missing or unreadable file is not put in `checked`, so each field that names it reports it
    // again.
    auto path = world.FindAsset(templFile);
    if (!path) {
        Error("template file not found: " + templFile);
        return false;
    }
    std::string error;
    std::optional<json> read = ReadJsonFile(*path, templFile, error);
    if (!read) {
        Error(error);
        return false;
    }
    auto def = std::make_shared<json>(std::move(*read));
    // Build it once, detached, to report its faults now rather than at the first copy.
    checks.open.push_back(templFile);
    SceneBuilder check(world, templFile, builder.templateDepth() + 1, builder.templateChecks());
    auto obj = check.BuildObject(*def, nullptr);
    check.ResolveDeferred(obj.get(), nullptr, true);
    checks.open.pop_back();
    // Passed up one level at a time, so faults deep inside nested templates reach the outermost
    // builder.
    for (const auto& e : check.errors()) builder.AddError(e);
    checks.checked[templFile] = check.errors().empty() ? def : nullptr;
    if (!check.errors().empty()) return false;
    out.def = def;
    out.file = templFile;
    // Reached only on the first good load; later uses return from `checked` above and are not
    // noted again.
    builder.NoteTemplate({Where(), out});
    return true;
}

// --- Values ---

std::string ReadValue(const json& j, int& out, const LoadContext&) {
    if (j.is_number_integer()) {
        auto v = j.get<int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return "number out of range";
        out = int(v);
        return {};
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // A whole number written as a float counts: 2.0 gives 2, 2.5 is refused. The bound keeps
        // the cast within int.
        if (std::floor(d) == d && std::abs(d) < 2147483647.0) {
            out = int(d);
            return {};
        }
    }
    return "expected a whole number";
}

std::string ReadValue(const json& j, float& out, const LoadContext&) {
    if (!j.is_number()) return "expected a number";
    out = j.get<float>();
    return {};
}

std::string ReadValue(const json& j, bool& out, const LoadContext&) {
    if (!j.is_boolean()) return "expected true or false";
    out = j.get<bool>();
    return {};
}

std::string ReadValue(const json& j, std::string& out, const LoadContext&) {
    if (!j.is_string()) return "expected a string";
    out = j.get<std::string>();
    return {};
}

std::string ReadValue(const json& j, Vec2& out, const LoadContext&) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return "expected [x, y]";
    out = {j[0].get<float>(), j[1].get<float>()};
    return {};
}

std::string ReadValue(const json& j, Vec3& out, const LoadContext&) {
    if (!j.is_array() || j.size() < 2 || j.size() > 3) return "expected [x, y] or [x, y, z]";
    for (const auto& v : j)
        if (!v.is_number()) return "expected [x, y] or [x, y, z]";
    out = {j[0].get<float>(), j[1].get<float>(), j.size() == 3 ? j[2].get<float>() : 0.0f};
    return {};
}

std::string ReadValue(const json& j, Color& out, const LoadContext&) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
            // Alpha stays 255 when only six digits are given: "#ff8000" becomes 255, 128, 0, 255,
            // which is about (1, 0.5, 0, 1).
            unsigned v[4] = {0, 0, 0, 255};
            for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
                char* end = nullptr;
                std::string byte = s.substr(1 + i * 2, 2);
                v[i] = unsigned(std::strtoul(byte.c_str(), &end, 16));
                if (!end || *end) return "bad colour " + s;
            }
            out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
            return {};
        }
        return "expected a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]";
    }
    if (!j.is_array() || j.size() < 3 || j.size() > 4) return "expected a colour [r, g, b] or [r, g, b, a]";
    for (const auto& v : j)
        if (!v.is_number()) return "expected a colour [r, g, b, a] of numbers from 0 to 1";
    out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
    return {};
}

std::string ReadValue(const json& j, Picture& out, const LoadContext& ctx) {
    out = Picture{};
    if (j.is_null()) return {};
    // Starts at the whole value, so a bare file name and an object's "file" share the checks
    // below. If it still points there after the loop, the object had no "file" key.
    const json* file = &j;
    if (j.is_object()) {
        for (const auto& [k, v] : j.items()) {
            if (k == "file")
                file = &v;
            else if (k == "rect") {
                if (!v.is_array() || v.size() != 4) return "rect: expected [x, y, w, h] in pixels";
                for (const auto& n : v)
                    if (!n.is_number()) return "rect: expected [x, y, w, h] in pixels";
                out.hasRect = true;
                out.pixelRect = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
            } else if (k == "pivot") {
                if (auto e = ReadValue(v, out.pivot, ctx); !e.empty()) return "pivot: " + e;
            } else if (k == "pixelsPerUnit") {
                if (!v.is_number() || v.get<float>() <= 0) return "pixelsPerUnit: expected a positive number";
                out.pixelsPerUnit = v.get<float>();
            } else
                return "unknown picture key \"" + k + "\"";
        }
        if (file == &j) return "a picture object needs \"file\"";
    }
    if (!file->is_string()) return "expected a picture file name";
    out.file = file->get<std::string>();
    if (!ctx.world.FindAsset(out.file)) return "picture not found: " + out.file;
    ctx.builder.NotePicture({ctx.Where(), out.file});
    return {};
}

std::string ReadValue(const json& j, AudioClip& out, const LoadContext& ctx) {
    out = AudioClip{};
    if (j.is_null()) return {};
    if (!j.is_string() || j.get<std::string>().empty()) return "expected a clip name";
    std::string name = j.get<std::string>();
    // Music ships as Ogg Vorbis, short effects as WAV.
    for (const char* ext : {".ogg", ".wav"}) {
        if (auto p = ctx.world.FindAsset("audio/" + name + ext)) {
            out.name = name;
            out.path = p->string();
            return {};
        }
    }
    return "clip not found: " + name;
}

std::string ReadValue(const json& j, Curve& out, const LoadContext&) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s == "easeInOut")
            out = Curve::EaseInOut();
        else if (s == "linear")
            out = Curve::Linear();
        else
            return "unknown curve \"" + s + "\" (easeInOut, linear or a list of [time, value] keys)";
        return {};
    }
    if (!j.is_array() || j.empty())
        return "expected a curve: \"easeInOut\", \"linear\" or [[time, value], ...]";
    std::vector<Curve::Key> keys;
    for (const auto& k : j) {
        if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
            return "a curve key is [time, value]";
        float t = k[0].get<float>();
        // Equal times pass: 0, 1, 1, 2 is accepted, 0, 2, 1 is not.
        if (!keys.empty() && t < keys.back().time) return "curve keys must be in time order";
        keys.push_back({t, k[1].get<float>()});
    }
    out = Curve(std::move(keys));
    return {};
}

std::string ReadValue(const json& j, Template& out, const LoadContext& ctx) {
    out = Template{};
    if (j.is_null()) return {};
    if (!j.is_string()) return "expected a template file name";
    // LoadTemplate has already listed the details, here or at an earlier field, so this text only
    // marks the field that named the file.
    if (!ctx.LoadTemplate(j.get<std::string>(), out)) return "the template has faults (see above)";
    return {};
}

std::string ReadValue(const json& j, Ref<SceneObject>& out, const LoadContext& ctx) {
    out.Reset();
    if (j.is_null()) return {};
    if (!j.is_string()) return "expected an object path";
    Ref<SceneObject>* target = &out;
    ctx.DeferPath(j.get<std::string>(), [target](SceneObject* o) -> std::string {
        target->Set(o);
        return {};
    });
    return {};
}

// The part of reading a behaviour reference that does not depend on its type: the template in the
// header supplies an `assign` that looks for the wanted behaviour on the object found.
std::string ReadBehaviourRef(const json& j, const LoadContext& ctx,
                             std::function<std::string(SceneObject*)> assign) {
    if (j.is_null()) return {};
    if (!j.is_string()) return "expected an object path";
    ctx.DeferPath(j.get<std::string>(), std::move(assign));
    return {};
}

bool ReadOpArg(const json& a, OpArg& out) {
    if (a.is_boolean())
        out = a.get<bool>();
    else if (a.is_number_integer())
        out = a.get<int>();
    else if (a.is_number())
        out = a.get<float>();
    else if (a.is_string())
        out = a.get<std::string>();
    else
        return false;
    return true;
}

std::string ReadValue(const json& j, Binding& out, const LoadContext& ctx) {
    out = Binding{};
    if (!j.is_object()) return "expected a binding {\"target\": path, \"call\": operation, \"arg\": value}";
    if (!j.contains("target") || !j["target"].is_string())
        return "a binding needs \"target\" (an object path)";
    if (!j.contains("call") || !j["call"].is_string()) return "a binding needs \"call\" (an operation name)";
    // A misspelt key such as "args" is reported here; if it were ignored, the operation would run
    // without its argument.
    for (const auto& [k, _] : j.items())
        if (k != "target" && k != "call" && k != "arg") return "unknown binding key \"" + k + "\"";
    out.operation = j["call"].get<std::string>();
    if (j.contains("arg") && !ReadOpArg(j["arg"], out.arg))
        return "arg: expected a number, a string or true/false";
    out.where = ctx.Where();
    Binding* target = &out;
    World* world = &ctx.world;
    SceneBuilder* builder = &ctx.builder;  // resolves the path, so outlives the call
    ctx.DeferPath(j["target"].get<std::string>(), [target, world, builder](SceneObject* o) -> std::string {
        target->object.Set(o);
        // Switching an object on or off needs no behaviour, so this is settled before the search
        // and works on an object that has none. A behaviour's own operation named SetActive is
        // therefore not reached by a binding.
        if (target->operation == "SetActive") {
            target->objectOp = true;
            return {};
        }
        // The first behaviour in the object's list that has the operation wins. Its function is
        // stored in the binding, so a later call needs no lookup by name.
        for (const auto& b : o->behaviours()) {
            if (const OpFn* fn = world->registry.FindOp(*b, target->operation)) {
                target->target.Set(b.get());
                target->fn = *fn;
                builder->NoteBinding({target->where, target->target, target->operation, target->arg});
                return {};
            }
        }
        return "no behaviour on " + o->Path() + " has the operation " + target->operation;
    });
    return {};
}

}  // namespace eng
