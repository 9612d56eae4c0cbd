// The behaviour registry: every behaviour type that scene data may name is
// registered here once, with its settable fields and the operations that
// buttons and animation events may call. The scene-data loader uses it to build
// objects and to report what is wrong, with file, object path and field.
//
// A behaviour declares its fields once; their defaults are the members' own
// initial values, so an object built in code and one built from data agree:
//     float animDuration = 0.5f;
//     static void DescribeFields(eng::Fields<PanelAnim>& f) {
//         f.Field("animDuration", &PanelAnim::animDuration);
//         f.Required("target", &PanelAnim::target);
//         f.Op("PlayInAnim", &PanelAnim::PlayInAnim);
//     }
// and game/register.cpp registers it: registry.Register<PanelAnim>("PanelAnim").
// A behaviour also states what its code needs of the scene, for the asset
// check (engine/scene/AssetCheck.h): f.PlaysEffect("panelOut", &PanelAnim::inWithSfx).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/SceneObject.h"
// Behaviour references resolve through SceneObject::Get<T>() in a template below.
#include "engine/scene/SceneObject.h"
#include "engine/scene/Values.h"

namespace eng {

class SceneObject;
class World;
class SceneBuilder;

// Where a value is being read, for messages and for resolving references.
class LoadContext {
  public:
    World& world;
    SceneBuilder& builder;
    std::string file;
    SceneObject* self = nullptr;  // the object that carries the field
    std::string field;            // "PanelAnim.animDuration"
    // Reports "file: /object/path: field: what".
    void Error(const std::string& what) const;
    std::string Where() const;
    // Resolves an object path once the whole tree is built; `assign` returns an
    // error text or empty.
    void DeferPath(const std::string& path, std::function<std::string(SceneObject*)> assign) const;
    // Loads and checks a template file.
    bool LoadTemplate(const std::string& file, Template& out) const;
};

// Value readers for every kind of field. Each returns an error text, empty on success.
std::string ReadValue(const nlohmann::json& j, int& out, const LoadContext&);
std::string ReadValue(const nlohmann::json& j, float& out, const LoadContext&);
std::string ReadValue(const nlohmann::json& j, bool& out, const LoadContext&);
std::string ReadValue(const nlohmann::json& j, std::string& out, const LoadContext&);
std::string ReadValue(const nlohmann::json& j, Vec2& out, const LoadContext&);
std::string ReadValue(const nlohmann::json& j, Vec3& out, const LoadContext&);
std::string ReadValue(const nlohmann::json& j, Color& out, const LoadContext&);
std::string ReadValue(const nlohmann::json& j, Picture& out, const LoadContext&);
std::string ReadValue(const nlohmann::json& j, AudioClip& out, const LoadContext&);
std::string ReadValue(const nlohmann::json& j, Curve& out, const LoadContext&);
std::string ReadValue(const nlohmann::json& j, Template& out, const LoadContext&);
std::string ReadValue(const nlohmann::json& j, Binding& out, const LoadContext&);
std::string ReadValue(const nlohmann::json& j, Ref<SceneObject>& out, const LoadContext&);
// The argument of a binding or an animation event: a number, a string or true/false.
bool ReadOpArg(const nlohmann::json& j, OpArg& out);
std::string ReadBehaviourRef(const nlohmann::json& j, const LoadContext& ctx,
                             std::function<std::string(SceneObject*)> assign);

template <class T>
requires std::is_base_of_v<Behaviour, T> std::string ReadValue(const nlohmann::json& j, Ref<T>& out,
                                                               const LoadContext& ctx) {
    Ref<T>* target = &out;
    return ReadBehaviourRef(j, ctx, [target](SceneObject* o) -> std::string {
        T* t = o ? o->template Get<T>() : nullptr;
        if (o && !t) return "object " + o->Path() + " has no such behaviour";
        target->Set(t);
        return {};
    });
}

template <class E>
requires std::is_enum_v<E> std::string ReadValue(const nlohmann::json& j, E& out, const LoadContext& ctx) {
    int v = 0;
    std::string err = ReadValue(j, v, ctx);
    if (err.empty()) out = E(v);
    return err;
}

template <class T>
std::string ReadValue(const nlohmann::json& j, std::vector<T>& out, const LoadContext& ctx) {
    if (!j.is_array()) return "expected a list";
    out.clear();
    out.reserve(j.size());  // references into the list stay valid while it is filled
    // Every bad entry is reported, not only the first: the last is returned,
    // those before it go to the load's list of faults as they are met.
    std::string last;
    for (size_t i = 0; i < j.size(); ++i) {
        out.emplace_back();
        std::string err = ReadValue(j[i], out.back(), ctx);
        if (err.empty()) continue;
        if (!last.empty()) ctx.Error(last);
        last = "[" + std::to_string(i) + "]: " + err;
    }
    return last;
}

using FieldSetter = std::function<std::string(Behaviour&, const nlohmann::json&, const LoadContext&)>;

// What an operation takes, so a caller outside scene data (a script) can check its argument.
enum class OpArgKind { None, Int, Float, String, Bool };

// An effect a behaviour's code plays by name, and when it does (always, when
// `when` is empty).
struct EffectUse {
    std::string name;
    std::function<bool(const Behaviour&)> when;
};

struct TypeInfo {
    std::string name;
    std::function<std::unique_ptr<Behaviour>()> factory;
    std::map<std::string, FieldSetter> fields;
    std::map<std::string, OpFn> ops;
    std::map<std::string, OpArgKind> opArgs;
    std::vector<std::string> required;  // fields that the data must give
    // What the asset check (engine/scene/AssetCheck.h) reads; loading ignores it.
    std::vector<EffectUse> effectsPlayed;  // effects the code plays while it is in a scene
    // The effect names a behaviour of this type offers its scene (its clips' names).
    std::function<std::vector<std::string>(const Behaviour&)> effectsOffered;
    std::set<std::string> sceneNameOps;      // operations whose argument is a scene name
    std::set<std::string> effectNameOps;     // operations whose argument is an effect name
    std::vector<std::string> scenesLoaded;   // scene names the code itself passes to the loader
    std::vector<std::string> resourcesUsed;  // picture resources the code loads by path
};

template <class T>
class Fields {
  public:
    explicit Fields(TypeInfo& info) : info_(info) {}

    template <class M, class C>
    requires std::is_base_of_v<C, T> Fields& Field(const char* name, M C::*member) {
        info_.fields[name] = [member](Behaviour& b, const nlohmann::json& j, const LoadContext& ctx) {
            return ReadValue(j, static_cast<T&>(b).*member, ctx);
        };
        return *this;
    }
    // A field the data must give: a behaviour without it does not load, so the
    // code never meets it unset (a reference the scene must hold, say).
    template <class M, class C>
    requires std::is_base_of_v<C, T> Fields& Required(const char* name, M C::*member) {
        Field(name, member);
        info_.required.push_back(name);
        return *this;
    }
    // Spelled-out aliases, for readability where the type matters.
    template <class... A>
    Fields& Float(A&&... a) {
        return Field(std::forward<A>(a)...);
    }
    template <class... A>
    Fields& Int(A&&... a) {
        return Field(std::forward<A>(a)...);
    }
    template <class... A>
    Fields& Bool(A&&... a) {
        return Field(std::forward<A>(a)...);
    }
    template <class... A>
    Fields& String(A&&... a) {
        return Field(std::forward<A>(a)...);
    }

    // Operations callable from buttons and animation events.
    template <class C>
    requires std::is_base_of_v<C, T> Fields& Op(const char* name, void (C::*fn)()) {
        info_.ops[name] = [fn](Behaviour& b, const OpArg&) { (static_cast<T&>(b).*fn)(); };
        info_.opArgs[name] = OpArgKind::None;
        return *this;
    }
    template <class C, class A>
    requires std::is_base_of_v<C, T> Fields& Op(const char* name, void (C::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        info_.ops[name] = [fn](Behaviour& b, const OpArg& arg) { (static_cast<T&>(b).*fn)(ArgAs<Arg>(arg)); };
        info_.opArgs[name] = std::is_same_v<Arg, std::string> ? OpArgKind::String
                             : std::is_same_v<Arg, bool>      ? OpArgKind::Bool
                             : std::is_floating_point_v<Arg>  ? OpArgKind::Float
                                                              : OpArgKind::Int;
        return *this;
    }

    // What the asset check is told about the code (jiangxin --validate): the
    // effects it plays, the scenes and resources it names. Loading ignores them.
    // The code plays effect `name` whenever the behaviour is in a scene...
    Fields& PlaysEffect(const char* name) {
        info_.effectsPlayed.push_back({name, {}});
        return *this;
    }
    // ...or only when the flag `when` is set on it.
    template <class C>
    requires std::is_base_of_v<C, T> Fields& PlaysEffect(const char* name, bool C::*when) {
        info_.effectsPlayed.push_back(
            {name, [when](const Behaviour& b) { return static_cast<const T&>(b).*when; }});
        return *this;
    }
    // The clips of list `clips` are the effects this behaviour offers its scene, by name.
    template <class C>
    requires std::is_base_of_v<C, T> Fields& OffersEffects(std::vector<AudioClip> C::*clips) {
        info_.effectsOffered = [clips](const Behaviour& b) {
            std::vector<std::string> names;
            for (const auto& c : static_cast<const T&>(b).*clips) names.push_back(c.name);
            return names;
        };
        return *this;
    }
    // The argument of operation `op`, given by a binding, is a scene name...
    Fields& SceneNameArg(const char* op) {
        info_.sceneNameOps.insert(op);
        return *this;
    }
    // ...or an effect name.
    Fields& EffectNameArg(const char* op) {
        info_.effectNameOps.insert(op);
        return *this;
    }
    // The code passes scene `name` to the loader.
    Fields& LoadsScene(const char* name) {
        info_.scenesLoaded.push_back(name);
        return *this;
    }
    // The code loads the picture resource `path` (engine/scene/Resources.h).
    Fields& UsesResource(std::string path) {
        info_.resourcesUsed.push_back(std::move(path));
        return *this;
    }

    template <class Arg>
    static Arg ArgAs(const OpArg& a) {
        if constexpr (std::is_same_v<Arg, std::string>) {
            if (auto* s = std::get_if<std::string>(&a)) return *s;
            return {};
        } else {
            if (auto* i = std::get_if<int>(&a)) return Arg(*i);
            if (auto* f = std::get_if<float>(&a)) return Arg(*f);
            if (auto* b = std::get_if<bool>(&a)) return Arg(*b);
            return Arg{};
        }
    }

  private:
    TypeInfo& info_;
};

template <class T>
concept HasDescribeFields = requires(Fields<T>& f) {
    T::DescribeFields(f);
};

class BehaviourRegistry {
  public:
    template <class T>
    void Register(const std::string& name) {
        TypeInfo& info = types_[name];
        info.name = name;
        info.factory = [] { return std::unique_ptr<Behaviour>(new T()); };
        if constexpr (HasDescribeFields<T>) {
            Fields<T> f(info);
            T::DescribeFields(f);
        }
    }
    const TypeInfo* Find(const std::string& name) const;
    // A new behaviour of the named type, or null.
    std::unique_ptr<Behaviour> Create(const std::string& name) const;
    // The operation `op` of behaviour `b`'s type, or null.
    const OpFn* FindOp(const Behaviour& b, const std::string& op) const;
    // What that operation takes (None when there is no such operation).
    OpArgKind FindOpArg(const Behaviour& b, const std::string& op) const;
    std::vector<std::string> Names() const;

  private:
    std::map<std::string, TypeInfo> types_;
};

}  // namespace eng
