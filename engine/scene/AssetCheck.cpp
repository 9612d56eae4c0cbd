/*
 * Checks scene and template files by building them: each readable scene is built with
 * SceneBuilder, then the copies its templates would make, and what the behaviours need is compared
 * with what the scene and the asset folders hold. Run reads all files first, then checks the
 * scenes, then the templates that no file includes. Findings pass as text lines through Problem
 * into one report. Bindings are gathered while building and checked last, so the built objects
 * have to stay alive until then.
 */
#include "engine/scene/AssetCheck.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/scene/PictureSize.h"
#include "engine/scene/Registry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/World.h"

namespace eng {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every "include" a file names, anywhere in it.
void CollectIncludes(const json& j, std::set<std::string>& out) {
    // The names are kept as written, and Run compares them literally with the asset names from
    // Files, such as "templates/Lamp.json".
    if (j.is_object()) {
        for (const auto& [k, v] : j.items()) {
            if (k == "include" && v.is_string()) out.insert(v.get<std::string>());
            CollectIncludes(v, out);
        }
    } else if (j.is_array()) {
        for (const auto& v : j) CollectIncludes(v, out);
    }
}

std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "" : ", ") + i;
    return out;
}

// Fills the caller's report as it goes and holds only references to it, the options and the world,
// so it must not outlive them. The problem lines and picture results last for the whole run, while
// the bindings belong to the one scene or template being checked.
class Checker {
  public:
    Checker(World& world, const AssetCheckOptions& options, AssetCheckReport& report)
        : world_(world), options_(options), report_(report) {}

    void Run() {
        for (const auto& name : options_.scenesLoaded)
            if (!SceneExists(name))
                Problem("the game opens with the scene " + name + ", but there is no scenes/" + name +
                        ".json");
        const auto scenes = Files("scenes", false);
        const auto templates = Files("templates", true);
        if (scenes.empty()) Problem("no scene files (scenes/*.json) in the asset folders" + DirList());
        // Read everything first: a template that some file includes is checked
        // where it is placed, with the overrides of the file that places it.
        std::map<std::string, json> read;
        std::set<std::string> included;
        for (const auto* list : {&scenes, &templates}) {
            for (const auto& file : *list) {
                (list == &scenes ? report_.scenes : report_.templates)++;
                // An unreadable file has been reported by Read; it stays out of `read`, and both
                // loops below pass over it.
                if (auto data = Read(file)) {
                    CollectIncludes(*data, included);
                    read.emplace(file, std::move(*data));
                }
            }
        }
        for (const auto& file : scenes) {
            auto it = read.find(file);
            if (it == read.end()) continue;
            // Marks where this scene's own lines start, so its "faultsOnPurpose" cannot set apart
            // lines of the scenes before it.
            const size_t first = report_.problems.size();
            CheckScene(file, it->second);
            SetApartOnPurpose(file, it->second, first);
        }
        for (const auto& file : templates)
            if (auto it = read.find(file); it != read.end() && !included.count(file))
                CheckTemplate(file, it->second);
    }

  private:
    void Problem(std::string p) {
        // Repeats are found by the whole text, so the same fault seen from two places is listed
        // twice only if its line names the place.
        if (seen_.insert(p).second) report_.problems.push_back(std::move(p));
    }

    std::string DirList() const {
        std::vector<std::string> dirs;
        for (const auto& d : world_.options().assetDirs) dirs.push_back(d.string());
        return " (" + (dirs.empty() ? std::string("none given") : Join(dirs)) + ")";
    }

    // The .json files under `folder` of every asset folder, as asset names
    // ("scenes/WorkshopScene.json"), each once, in name order. Scenes are the
    // files directly in scenes/ (the loader looks nowhere else).
    std::vector<std::string> Files(const std::string& folder, bool recursive) const {
        // The set gives both the order and the uniqueness: a name present in two asset folders is
        // checked once, as the file FindAsset picks.
        std::set<std::string> out;
        for (const auto& dir : world_.options().assetDirs) {
            // The error_code overloads keep a missing or unreadable folder from throwing; an error
            // while listing ends that folder's walk and keeps the names found so far.
            std::error_code ec;
            const fs::path root = dir / folder;
            if (!fs::is_directory(root, ec)) continue;
            auto add = [&](const fs::directory_entry& e) {
                std::error_code fec;
                // A file ui/Button.json below templates/ becomes "templates/ui/Button.json", with
                // forward slashes on every platform.
                if (e.is_regular_file(fec) && e.path().extension() == ".json")
                    out.insert(folder + "/" + fs::relative(e.path(), root, fec).generic_string());
            };
            if (recursive) {
                for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
                     it.increment(ec))
                    add(*it);
            } else {
                for (auto it = fs::directory_iterator(root, ec); !ec && it != fs::end(it); it.increment(ec))
                    add(*it);
            }
        }
        return {out.begin(), out.end()};
    }

    // Whenever this returns nullopt it has already added the problem, so callers need no message
    // of their own.
    std::optional<json> Read(const std::string& file) {
        auto path = world_.FindAsset(file);
        if (!path) {
            Problem(file + ": cannot be read");
            return std::nullopt;
        }
        std::string error;
        std::optional<json> data = ReadJsonFile(*path, file, error);
        if (!data) Problem(error);
        return data;
    }

    bool SceneExists(const std::string& name) const {
        // An empty name or one with a slash is refused before the lookup, because scenes are found
        // only directly in scenes/.
        return !name.empty() && name.find('/') == std::string::npos &&
               world_.FindAsset("scenes/" + name + ".json").has_value();
    }

    // Takes over a builder's results after ResolveDeferred has run. The bindings are copied out
    // because the builder of a template copy is gone before CheckBindings runs.
    void TakeErrors(const SceneBuilder& b, const std::string& context = {}) {
        for (const auto& e : b.errors())
            if (!seen_.count(e)) Problem(e + context);
        report_.references += b.referencesResolved();
        for (const auto& p : b.pictures()) CheckPicture(p);
        bindings_.insert(bindings_.end(), b.bindings().begin(), b.bindings().end());
    }

    void CheckPicture(const SceneBuilder::PictureUse& use) {
        // The file is looked up, measured and counted at its first use only; later uses take the
        // stored result, but each place that shows an unreadable picture still gets its own line.
        auto [it, fresh] = readable_.try_emplace(use.file, false);
        if (fresh) {
            ++report_.pictures;
            auto path = world_.FindAsset(use.file);
            it->second = path && ImageFileSize(path->string()).has_value();
        }
        if (!it->second)
            Problem(use.where + ": the picture " + use.file + " cannot be read as an SVG or PNG image");
    }

    // A scene as loading builds it, then the copies its templates make at run
    // time, resolved against it, then what the whole shows.
    void CheckScene(const std::string& file, const json& data) {
        bindings_.clear();
        SceneBuilder builder(world_, file);
        std::vector<std::unique_ptr<SceneObject>> roots = builder.BuildScene(data);
        builder.ResolveDeferred(nullptr, &roots);
        TakeErrors(builder);

        struct Copy {
            std::string madeBy;  // the field that names the template
            std::string file;
            std::unique_ptr<SceneObject> root;
        };
        // Holds the copies until the bindings are checked, since bindings taken from a copy point
        // at behaviours inside it.
        std::vector<Copy> copies;
        std::deque<SceneBuilder::TemplateUse> queue(builder.templates().begin(), builder.templates().end());
        std::set<std::string> copied;
        while (!queue.empty()) {
            SceneBuilder::TemplateUse use = std::move(queue.front());
            queue.pop_front();
            // One copy per template file is enough, and it also ends the loop when templates name
            // each other: if A makes B and B makes A, the second A is skipped.
            if (!use.templ.def || !copied.insert(use.templ.file).second) continue;
            SceneBuilder copy(world_, use.templ.file, 1);
            auto root = copy.BuildObject(*use.templ.def, nullptr);
            copy.ResolveDeferred(root.get(), &roots);
            // Only what the scene changes is new here: the template's own faults
            // were reported when the scene read it.
            TakeErrors(copy, " (in the copy made by " + use.where + ")");
            // A copy can itself name templates, so these join the queue and are resolved against
            // the same scene.
            for (const auto& t : copy.templates()) queue.push_back(t);
            if (root) copies.push_back({use.where, use.templ.file, std::move(root)});
        }

        // Effects the scene offers, and those its code plays.
        struct Need {
            std::string where, effect;
        };
        // Needs are only collected during the walk, because the list that offers an effect may sit
        // on an object visited later or in a copy.
        std::vector<Need> needs;
        std::set<std::string> offered;
        std::vector<std::string> lists;  // "AudioManager.sfxClips at /Systems"
        // A std::function so that the lambda can call itself for the children. The prefix and
        // suffix tell the scene's own objects from those in a copy, whose lines also name the
        // template and the field that made it.
        std::function<void(const SceneObject&, const std::string&, const std::string&)> walk =
            [&](const SceneObject& o, const std::string& prefix, const std::string& suffix) {
                for (const auto& b : o.behaviours()) {
                    const TypeInfo* info = world_.registry.Find(b->typeName());
                    if (!info) continue;
                    const std::string where = prefix + o.Path() + ": " + b->typeName() + suffix;
                    // An unset effectsOffered means the type keeps no effect list; one that is set
                    // but returns nothing still puts the behaviour in `lists`, which decides the
                    // wording below.
                    if (info->effectsOffered) {
                        for (const auto& n : info->effectsOffered(*b)) offered.insert(n);
                        lists.push_back(b->typeName() + " at " + o.Path());
                    }
                    for (const auto& e : info->effectsPlayed)
                        if (!e.when || e.when(*b)) needs.push_back({where, e.name});
                    for (const auto& s : info->scenesLoaded)
                        if (!SceneExists(s))
                            Problem(where + ": the code loads the scene " + Quoted(s) +
                                    ", but there is no scenes/" + s + ".json");
                    for (const auto& r : info->resourcesUsed) CheckResource(where, r);
                }
                for (const auto& c : o.children()) walk(*c, prefix, suffix);
            };
        for (const auto& r : roots) walk(*r, file + ": ", "");
        for (const auto& c : copies)
            walk(*c.root, file + ": " + c.file + " ", " (copied by " + c.madeBy + ")");

        for (const auto& n : needs) {
            if (offered.count(n.effect)) continue;
            if (lists.empty())
                Problem(n.where + ": plays the effect " + Quoted(n.effect) +
                        ", but the scene holds no effect list (" + EffectListTypes() + ")");
            else
                Problem(n.where + ": plays the effect " + Quoted(n.effect) +
                        ", which is not in the scene's effects (" + Join(lists) + ")");
        }
        // Must come before the copies are cleared, as it reads their behaviours through the
        // bindings.
        CheckBindings(offered);
        bindings_.clear();
        // The copies go before the scene they were resolved against.
        copies.clear();
    }

    // Moves the lines from `first` on that the scene's "faultsOnPurpose" names
    // to the report's onPurpose.
    void SetApartOnPurpose(const std::string& file, const json& data, size_t first) {
        if (!data.is_object() || !data.contains("faultsOnPurpose")) return;
        const json& list = data["faultsOnPurpose"];
        std::vector<std::string> pieces;
        // A value that is not a list is replaced by an empty one here, so it yields just the
        // single message after the loop.
        for (const auto& p : list.is_array() ? list : json::array()) {
            // An empty piece is refused because it would be found in every line and set the
            // scene's whole output apart.
            if (p.is_string() && !p.get<std::string>().empty())
                pieces.push_back(p.get<std::string>());
            else
                Problem(file + ": faultsOnPurpose: expected a list of pieces of problem lines");
        }
        if (!list.is_array()) Problem(file + ": faultsOnPurpose: expected a list of pieces of problem lines");
        std::vector<bool> used(pieces.size(), false);
        auto& all = report_.problems;
        // `i` moves on only when nothing was erased, since erasing brings the next line to the
        // same index.
        for (size_t i = first; i < all.size();) {
            bool named = false;
            for (size_t k = 0; k < pieces.size(); ++k)
                if (all[i].find(pieces[k]) != std::string::npos) named = used[k] = true;
            if (named) {
                report_.onPurpose.push_back(all[i]);
                all.erase(all.begin() + std::ptrdiff_t(i));
            } else {
                ++i;
            }
        }
        // A piece that matched nothing is a problem itself, so a list cannot outlast the faults it
        // names. This runs after the loop above because the new line quotes the piece and would
        // otherwise be set apart by it.
        for (size_t k = 0; k < pieces.size(); ++k)
            if (!used[k])
                Problem(file + ": faultsOnPurpose: " + Quoted(pieces[k]) + " names no problem of the scene");
    }

    // A template no file includes, built on its own as a copy of it is built:
    // its paths into a scene are left to the scene that copies it.
    void CheckTemplate(const std::string& file, const json& data) {
        bindings_.clear();
        SceneBuilder builder(world_, file, 1);
        auto root = builder.BuildObject(data, nullptr);
        // No scene roots are passed, as there is no scene here to resolve paths against.
        builder.ResolveDeferred(root.get(), nullptr, true);
        TakeErrors(builder);
        CheckBindings({});
        bindings_.clear();
    }

    // Checks the argument of operations that take a scene or effect name; other operations, and
    // bindings without a target or with an unregistered type, are passed over. One operation can
    // be in both sets and is then checked for both.
    void CheckBindings(const std::set<std::string>& sceneEffects) {
        for (const auto& b : bindings_) {
            Behaviour* target = b.target.Get();
            if (!target) continue;
            const TypeInfo* info = world_.registry.Find(target->typeName());
            if (!info) continue;
            const std::string call = target->typeName() + "." + b.operation;
            // Null when the binding's argument holds something other than a string, which is
            // reported as a missing name.
            const std::string* arg = std::get_if<std::string>(&b.arg);
            if (info->sceneNameOps.count(b.operation)) {
                if (!arg)
                    Problem(b.where + ": " + call + " needs a scene name (\"arg\")");
                else if (!SceneExists(*arg))
                    Problem(b.where + ": " + call + "(" + Quoted(*arg) + "): no scene named " + *arg +
                            " (scenes/" + *arg + ".json not found)");
            }
            if (info->effectNameOps.count(b.operation)) {
                std::set<std::string> own;
                if (info->effectsOffered)
                    for (const auto& n : info->effectsOffered(*target)) own.insert(n);
                // A target with its own effect list is judged by that list alone: an effect
                // offered only by another behaviour in the scene is still unknown to it. A target
                // without one may use whatever the scene offers.
                const std::set<std::string>& known = info->effectsOffered ? own : sceneEffects;
                if (!arg)
                    Problem(b.where + ": " + call + " needs an effect name (\"arg\")");
                else if (!known.count(*arg))
                    Problem(b.where + ": " + call + "(" + Quoted(*arg) + "): no effect named " + *arg +
                            " in the list of " + target->object().Path());
            }
        }
    }

    void CheckResource(const std::string& where, const std::string& resource) {
        auto picture = LoadResourcePicture(world_, resource);
        if (!picture) {
            Problem(where + ": the code loads the picture resource " + Quoted(resource) +
                    ", but there is no resources/" + resource + ".svg or .png");
            return;
        }
        // Finding the resource does not show that it can be read, so it goes through the same test
        // and count as pictures named in files.
        CheckPicture({where, picture->file});
    }

    // The behaviour types that hold a scene's effect list, for a message.
    std::string EffectListTypes() const {
        // Asks the registry rather than the scene, so the message can say which type to add when
        // the scene has no list at all.
        std::vector<std::string> out;
        for (const auto& name : world_.registry.Names())
            if (const TypeInfo* info = world_.registry.Find(name); info && info->effectsOffered)
                out.push_back(name);
        return out.empty() ? std::string("no behaviour type keeps one") : Join(out);
    }

    World& world_;
    const AssetCheckOptions& options_;
    AssetCheckReport& report_;
    // Lines given so far; TakeErrors also looks here before it adds a context.
    std::set<std::string> seen_;
    std::map<std::string, bool> readable_;  // picture file: can be read
    // Emptied before and after each scene or template, because the targets go with the objects
    // built for it.
    std::vector<SceneBuilder::BindingUse> bindings_;
};

}  // namespace

// Gives, for example, "3 scenes, 2 templates, 40 references, 7 pictures checked: 1 problem (and 2
// on purpose in test scenes)"; the lines set apart are not part of the problem count.
std::string AssetCheckReport::Summary() const {
    std::string s = std::to_string(scenes) + " scenes, " + std::to_string(templates) + " templates, " +
                    std::to_string(references) + " references, " + std::to_string(pictures) +
                    " pictures checked: ";
    if (problems.empty())
        s += "no problems";
    else
        s += std::to_string(problems.size()) + (problems.size() == 1 ? " problem" : " problems");
    if (!onPurpose.empty()) s += " (and " + std::to_string(onPurpose.size()) + " on purpose in test scenes)";
    return s;
}

AssetCheckReport CheckAssets(World& world, const AssetCheckOptions& options) {
    AssetCheckReport report;
    Checker(world, options, report).Run();
    return report;
}

}  // namespace eng
