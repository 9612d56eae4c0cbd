// Scene data and scene loading: every kind of fault in a scene file is reported
// as "file: /object/path: field: what" and the scene does not start, in the
// immediate and in the background load; the background load's progress, its
// held activation and the switch at the end of a frame; references across a
// switch.
#include "tests/engine/core_fixture.h"

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"

namespace {

using coretest::CoreTest;
using coretest::Events;
using coretest::Probe;
using coretest::Record;
using Strings = std::vector<std::string>;

// One field of every kind the fault table needs.
class Kinds : public eng::Behaviour {
  public:
    // Objects whose data leaves speed out keep this 1. The values the tests give (2, 2.5, 3, 5, 6,
    // 7) differ from it, so a value that was not read shows up.
    float speed = 1;
    eng::Ref<eng::SceneObject> target;
    eng::Picture icon;
    eng::AudioClip sound;
    eng::Binding onClick;
    eng::Ref<Probe> probe;
    // Sum of the arguments passed to Ping, so one number tells which bindings ran: calls with 1,
    // 10 and 100 leave 111.
    int pinged = 0;
    // The strings given here are the keys scene data uses and the names that appear in messages
    // after the registered type name, as in "Kinds.speed". Renaming one breaks the scene files and
    // the expected texts. Ping is listed with Op rather than Field because a binding names it in
    // "call"; it is not a value to fill.
    static void DescribeFields(eng::Fields<Kinds>& f) {
        f.Field("speed", &Kinds::speed);
        f.Field("target", &Kinds::target);
        f.Field("icon", &Kinds::icon);
        f.Field("sound", &Kinds::sound);
        f.Field("onClick", &Kinds::onClick);
        f.Field("probe", &Kinds::probe);
        f.Op("Ping", &Kinds::Ping);
    }
    void Ping(int n) { pinged += n; }
};

// Holds a template, read and checked when the scene loads.
class GunForDepth : public eng::Behaviour {
  public:
    // Given in the data as a file path such as "templates/deep.json". The tests register this
    // class as "Gun", so its faults are reported under "Gun.bullet" and not under the class name.
    eng::Template bullet;
    static void DescribeFields(eng::Fields<GunForDepth>& f) { f.Field("bullet", &GunForDepth::bullet); }
};

// Notes "scene loaded" notifications.
class Listener : public eng::Behaviour {
  public:
    // The callback captures this, so it must not outlive the behaviour; passing this as the first
    // argument ties the subscription to its owner. The background load test depends on that: Old
    // has a Listener too, yet the switch that destroys it yields just the note "Keeper:loaded
    // New".
    void OnCreate() override {
        world().OnSceneLoaded(this,
                              [this](const std::string& name) { Record(object().name + ":loaded " + name); });
    }
};

// Calls LoadScene(to) from its frame tick in frame `atFrame`, as a button handler might.
class Switcher : public Probe {
  public:
    std::string to;
    // Compared with the world's frame count, which runs on across scene loads and does not
    // restart. The default suits a scene loaded in a fresh world; one loaded later has to set a
    // higher number.
    int atFrame = 2;
    static void DescribeFields(eng::Fields<Switcher>& f) {
        f.Field("to", &Switcher::to);
        f.Field("atFrame", &Switcher::atFrame);
    }
    // The base tick goes first so that "tick" is noted before the request. The comparison is for
    // equality, so the load is asked for in a single frame; if that frame is already past when the
    // scene loads, nothing is asked.
    void OnTick() override {
        Probe::OnTick();
        if (Time().frameCount() != atFrame) return;
        bool ok = world().LoadScene(to);
        Rec(ok ? "switch-asked" : "switch-refused");
    }
};

class SceneDataTest : public CoreTest {
  protected:
    // The types have to be registered before a scene that names them loads, since an unregistered
    // name is itself a load fault ("unknown behaviour type"). Types that few tests need, such as
    // Gun or Needy, are registered in those tests.
    void SetUp() override {
        CoreTest::SetUp();
        world->registry.Register<Kinds>("Kinds");
        world->registry.Register<Listener>("Listener");
        world->registry.Register<Switcher>("Switcher");
    }
    // The scene that is running when a faulty one is asked for.
    void LoadBefore() {
        ASSERT_TRUE(
            Load("Before", R"({"objects": [{"name": "Before", "behaviours": [{"type": "Probe"}]}]})"));
        // One frame takes the Probe past its start, and clearing both records afterwards gives a
        // zero point: a later count of "Before:tick" equals the frames the test ran itself, and
        // the first log entry belongs to the load under test.
        Frames(1);
        Events().clear();
        world->log.Clear();
    }
    // The parts must all occur in one entry, in whatever order; parts spread over two lines do not
    // count. Entries below Error are skipped, so a warning with the right words is not accepted as
    // a refusal.
    bool LogHasLineWith(const Strings& parts) const {
        for (const auto& e : world->log.Entries()) {
            if (e.level != eng::LogLevel::Error) continue;
            bool all = true;
            for (const auto& p : parts) all = all && e.text.find(p) != std::string::npos;
            if (all) return true;
        }
        return false;
    }
};

TEST_F(SceneDataTest, AValidSceneFillsEveryKindOfField) {
    ASSERT_TRUE(world->LoadScene("core_good")) << LogText();
    auto* kinds = world->Find("/Root/Faulty")->Get<Kinds>();
    ASSERT_NE(kinds, nullptr);
    EXPECT_FLOAT_EQ(kinds->speed, 2.5f);
    EXPECT_EQ(kinds->target.Get(), world->Find("/Twin"));
    EXPECT_EQ(kinds->icon.file, "art/core_dot.svg");
    EXPECT_EQ(kinds->sound.name, "core_tick");
    EXPECT_EQ(kinds->probe.Get(), world->Find("/Root")->Get<Probe>());
    // Invoking runs Ping on a counter that starts at 0, so the 3 checked next proves that the
    // binding found both its target and its argument.
    EXPECT_TRUE(kinds->onClick.Invoke());
    EXPECT_EQ(kinds->pinged, 3);
}

struct Fault {
    const char* scene;  // tests/data/scenes/NAME.json
    const char* path;   // empty where the fault belongs to no object
    // Behaviour and field for most rows, but the type name alone when the type is unknown
    // ("Wobbler") and the plain key when the object itself is at fault ("position").
    const char* field;
    // A part of the message, not the whole of it, so the wording around it may change without
    // touching the table.
    const char* what;
};

class SceneFaultTest : public SceneDataTest, public ::testing::WithParamInterface<Fault> {
  protected:
    // Gives two fragments for LogHasLineWith, leaving room for text between them. For
    // bad_wrong_type they are "scenes/bad_wrong_type.json: /Root/Faulty: Kinds.speed: " and
    // "expected a number". With an empty path the field is dropped as well, so bad_syntax gives
    // "scenes/bad_syntax.json: " and "syntax".
    Strings Expected() const {
        const Fault& f = GetParam();
        std::string file = std::string("scenes/") + f.scene + ".json";
        if (!*f.path) return {file + ": ", f.what};
        return {file + ": " + f.path + ": " + f.field + ": ", f.what};
    }
    // Nothing of the faulty scene ran and the running scene goes on untouched.
    void ExpectNothingStarted() {
        EXPECT_EQ(world->sceneName(), "Before");
        EXPECT_NE(world->Find("/Before"), nullptr);
        EXPECT_EQ(world->Find("/Early"), nullptr);
        // Find cannot show an object that was created and then removed again, but the notes it
        // made would still be in the event list, so both are checked.
        EXPECT_EQ(Matching("Early"), Strings{});
        EXPECT_EQ(Matching("Root"), Strings{});
        EXPECT_EQ(Matching("Before:destroyed"), Strings{});
    }
};

TEST_P(SceneFaultTest, TheLoadIsRefusedWithFilePathAndField) {
    LoadBefore();
    // LoadScene is called between frames here, so the refusal is its return value and no frame is
    // needed before checking the result.
    EXPECT_FALSE(world->LoadScene(GetParam().scene));
    EXPECT_TRUE(LogHasLineWith(Expected()))
        << "wanted a line with \"" << Expected()[0] << "\" and \"" << Expected()[1] << "\"; the log:\n"
        << LogText();
    ExpectNothingStarted();
}

TEST_P(SceneFaultTest, TheBackgroundLoadFailsTheSameWay) {
    LoadBefore();
    auto load = world->LoadSceneAsync(GetParam().scene);
    // Six frames are more than an accepted load takes to finish, so a faulty scene that got
    // through would have replaced Before by now and the checks below would see it.
    Frames(6);
    EXPECT_TRUE(load->failed());
    // Failed and done are separate states: isDone means that the scene was switched in, so code
    // that waits for isDone alone would wait forever on a failed load.
    EXPECT_FALSE(load->isDone());
    EXPECT_TRUE(LogHasLineWith(Expected())) << LogText();
    ExpectNothingStarted();
    EXPECT_EQ(CountOf("Before:tick"), 6) << "the running scene keeps going";
}

// Each row runs through both tests above. The scene name doubles as the test name, so it must be
// unique in the table and hold just letters, digits and underscores. A new fault needs its file in
// the test scenes as well as a row here.
INSTANTIATE_TEST_SUITE_P(
    Files, SceneFaultTest,
    ::testing::Values(
        Fault{"bad_syntax", "", "", "syntax"},
        Fault{"bad_unknown_behaviour", "/Root/Faulty", "Wobbler", "unknown behaviour type"},
        Fault{"bad_unknown_field", "/Root/Faulty", "Kinds.sped", "unknown field"},
        Fault{"bad_wrong_type", "/Root/Faulty", "Kinds.speed", "expected a number"},
        Fault{"bad_missing_object", "/Root/Faulty", "Kinds.target", "no object at /Root/Nobody"},
        Fault{"bad_missing_picture", "/Root/Faulty", "Kinds.icon", "picture not found: art/core_none.svg"},
        Fault{"bad_missing_clip", "/Root/Faulty", "Kinds.sound", "clip not found: core_none"},
        Fault{"bad_duplicate_path", "/Root/Faulty", "Kinds.target", "must be unique"},
        Fault{"bad_binding_op", "/Root/Faulty", "Kinds.onClick", "Explode"},
        Fault{"bad_behaviour_ref", "/Root/Faulty", "Kinds.probe", "has no such behaviour"},
        Fault{"bad_object_key", "/Root/Faulty", "position", "expected [x, y]"}),
    [](const ::testing::TestParamInfo<Fault>& info) { return std::string(info.param.scene); });

// Damaged or hostile data given straight to the builder: a message, never a crash.
TEST_F(SceneDataTest, HostileDataIsReportedNotBuilt) {
    // Built from the inside out: L0 is wrapped 199 times, which makes 200 nested objects with L199
    // outermost. That is about 400 brackets, under the 512 levels allowed in a file, so this case
    // reaches the builder's own limit on object depth and not the one applied while parsing.
    std::string deep = R"({"name": "L0", "behaviours": [{"type": "Probe"}]})";
    for (int i = 1; i < 200; ++i)
        deep = R"({"name": "L)" + std::to_string(i) + R"(", "children": [)" + deep + "]}";
    // Pairs of scene text and a part of the expected message. The texts are valid JSON with the
    // wrong shape. An object without a name has no path to report, so "?" takes the place of its
    // name.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[]", "must be an object with a list \"objects\""},
        {R"({"objects": {}})", "must be an object with a list \"objects\""},
        {R"({"objects": [], "extra": 1})", "unknown key \"extra\""},
        {R"({"objects": [5]})", "must be a JSON object"},
        {R"({"objects": [{"behaviours": [{"type": "Probe"}]}]})",
         "/?: name: every object needs a non-empty name"},
        {R"({"objects": [{"name": "a/b"}]})", "a name cannot contain '/'"},
        {R"({"objects": [{"name": "A", "behaviours": [{"speed": 1}]}]})",
         "/A: behaviours[0]: a behaviour needs a \"type\""},
        {R"({"objects": [{"name": "A", "layer": 40}]})", "/A: layer: expected a whole number from 0 to 31"},
        {R"({"objects": [{"name": "A", "rect": {"anchor": "middle"}}]})",
         "/A: rect.anchor: unknown anchor name"},
        {R"({"objects": [{"name": "A", "behaviours": [{"type": "Kinds", "target": "Twin"}]}]})",
         "/A: Kinds.target: an object path starts with '/'"},
        {R"({"objects": [)" + deep + "]}", "objects nested too deep"},
    };
    for (const auto& [text, want] : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        std::vector<std::unique_ptr<eng::SceneObject>> out;
        Strings errors;
        // The text is parsed here and handed to BuildScene directly, so the file reader and its
        // checks are not involved. The name "hostile" is used just to form the prefix
        // "scenes/hostile.json: ".
        EXPECT_FALSE(world->BuildScene("hostile", nlohmann::json::parse(text), out, errors));
        EXPECT_TRUE(out.empty());
        bool found = false;
        // rfind with position 0 tests for a prefix, so the file name must open the message while
        // the wanted text may stand anywhere in it.
        for (const auto& e : errors)
            found = found || (e.rfind("scenes/hostile.json: ", 0) == 0 && e.find(want) != std::string::npos);
        EXPECT_TRUE(found) << "wanted \"" << want
                           << "\" in: " << (errors.empty() ? "(no errors)" : errors.front());
    }
    EXPECT_EQ(Events(), Strings{}) << "nothing of a refused scene is created";
}

TEST_F(SceneDataTest, ABackgroundLoadHoldsAtNineTenthsUntilActivationIsAllowed) {
    // Both objects listen for loaded scenes, but Keeper alone survives the switch. The events
    // checked at the end therefore show who is still told about the new scene.
    ASSERT_TRUE(Load("Old", R"({"objects": [
        {"name": "Old", "behaviours": [{"type": "Probe"}, {"type": "Listener"}]},
        {"name": "Keeper", "dontDestroyOnLoad": true, "behaviours": [{"type": "Listener"}]}]})"));
    WriteScene("New", R"({"objects": [{"name": "New", "behaviours": [{"type": "Probe"}]}]})");
    Frames(1);
    Events().clear();

    auto load = world->LoadSceneAsync("New");
    // Must be set before the next frame runs. Left at its default the load would switch by itself
    // after a few frames, as the test with two background loads shows.
    load->allowSceneActivation = false;
    EXPECT_EQ(load->progress(), 0.0f);
    std::vector<float> progress;
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        progress.push_back(load->progress());
    }
    // Progress may stand still but must not fall, because a loading bar driven by it would jump
    // back.
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
    EXPECT_GT(progress.front(), 0.0f);
    EXPECT_LT(progress.front(), 0.9f) << "the progress rises over a few frames";
    // Index 4 is the reading after the fifth frame: by then the loading itself is finished, and
    // the five further frames just hold at 0.9.
    EXPECT_FLOAT_EQ(progress[4], 0.9f);
    EXPECT_FLOAT_EQ(progress.back(), 0.9f);
    EXPECT_FALSE(load->isDone());
    EXPECT_EQ(world->sceneName(), "Old");
    EXPECT_EQ(Matching("New"), Strings{});
    EXPECT_EQ(CountOf("Old:tick"), 10);

    Events().clear();
    load->allowSceneActivation = true;
    // One frame is enough because the data is ready and just the permission was missing. The new
    // scene gets create and enable during the switch; its start and first tick wait for the next
    // frame, which the last check covers.
    Frames(1);
    // The old scene's frame runs in full, then the switch: destroyed, created, notified.
    EXPECT_EQ(Events(), (Strings{"Old:physics", "Old:tick", "Old:disable", "Old:destroyed", "New:create",
                                 "New:enable", "Keeper:loaded New"}));
    EXPECT_TRUE(load->isDone());
    EXPECT_FLOAT_EQ(load->progress(), 1.0f);
    EXPECT_EQ(world->sceneName(), "New");
    EXPECT_TRUE(world->log.Contains("scene loaded: New"));

    Events().clear();
    Frames(1);
    EXPECT_EQ(Events(), (Strings{"New:start", "New:tick"}));
}

TEST_F(SceneDataTest, ASyntaxErrorSaysWhereItIs) {
    LoadBefore();
    // The misspelt "tru" stands on the third line of the text, which is the line the message has
    // to name. The column is left out of the check.
    WriteScene("Broken", "{\"objects\": [\n  {\"name\": \"A\",\n   \"active\": tru }\n]}");
    EXPECT_FALSE(world->LoadScene("Broken"));
    EXPECT_TRUE(world->log.Contains("scenes/Broken.json: bad JSON syntax at line 3, column")) << LogText();
    EXPECT_EQ(world->sceneName(), "Before");
}

// Hostile nesting in any file the loader reads is refused while parsing, before
// the JSON library's recursive copies could run out of stack.
TEST_F(SceneDataTest, DeepNestingInAnyFileIsRefusedWithItsPlace) {
    // Wraps one object in levels - 1 parents. Each parent adds two brackets, one for the object
    // and one for its child list, so 5000 levels nest 9999 deep, far beyond 512.
    auto nestedChildren = [](int levels) {
        std::string s = R"({"name": "L0"})";
        for (int i = 1; i < levels; ++i) s = R"({"name": "L", "children": [)" + s + "]}";
        return s;
    };
    // Opened and closed equally often, so the text is well formed and depth is its one fault.
    const std::string arrays = std::string(20000, '[') + std::string(20000, ']');
    std::filesystem::create_directories(root() / "assets" / "templates");
    auto writeTemplate = [&](const std::string& text) {
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before a load reads it. Each case overwrites the file of the case before.
        std::ofstream(root() / "assets" / "templates" / "deep.json", std::ios::binary) << text;
    };
    struct Case {
        const char* name;
        std::string scene;
        std::string templ;  // templates/deep.json, when the scene refers to it
        // This is the file that holds the nesting, which for an include or a template field
        // differs from the scene that was asked for.
        const char* where;  // the file the message names
    };
    const Case cases[] = {
        {"5000 nested children", R"({"objects": [)" + nestedChildren(5000) + "]}", "", "scenes/Deep.json"},
        {"20000 nested arrays in a field",
         R"({"objects": [{"name": "A", "behaviours": [{"type": "Kinds", "speed": )" + arrays + "}]}]}", "",
         "scenes/Deep.json"},
        {"an included file", R"({"objects": [{"include": "templates/deep.json"}]})", nestedChildren(5000),
         "templates/deep.json"},
        {"a template field",
         R"({"objects": [{"name": "A", "behaviours": [{"type": "Gun", "bullet": "templates/deep.json"}]}]})",
         R"({"name": "B", "speed": )" + arrays + "}", "templates/deep.json"},
    };
    world->registry.Register<GunForDepth>("Gun");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Repeated for each case because it also clears the log; otherwise a message left by an
        // earlier case could satisfy the check.
        LoadBefore();
        writeTemplate(c.templ);
        WriteScene("Deep", c.scene);
        EXPECT_FALSE(world->LoadScene("Deep"));
        EXPECT_TRUE(
            LogHasLineWith({std::string(c.where) + ": nested deeper than 512 levels at line 1, column"}))
            << LogText();
        // The same file goes through the background path too, so the depth check has to sit on
        // both ways into the loader.
        auto load = world->LoadSceneAsync("Deep");
        Frames(4);
        EXPECT_TRUE(load->failed());
        EXPECT_EQ(world->sceneName(), "Before");
    }
}

// An include (or a template's own data) overrides fields deep inside what it
// places, by object path and behaviour; faults name the file that asked and the
// file that holds the object.
class SceneSetTest : public SceneDataTest {
  protected:
    void SetUp() override {
        SceneDataTest::SetUp();
        // Opening a stream for writing does not create missing folders, so this has to come before
        // the file is written.
        std::filesystem::create_directories(root() / "assets" / "templates");
        // Each part of the tree serves a case: Kinds on three levels with speeds 2, 3 and the
        // default, a second behaviour type on Icon, and two Probes on Twins, so that "Twins/Probe"
        // does not say which one is meant.
        std::ofstream(root() / "assets" / "templates" / "slot.json", std::ios::binary) << R"({
            "name": "Slot", "behaviours": [{"type": "Kinds", "speed": 2}],
            "children": [{"name": "Icon", "behaviours": [{"type": "Kinds", "speed": 3}, {"type": "Probe"}],
                          "children": [{"name": "Deep", "behaviours": [{"type": "Kinds"}]}]},
                         {"name": "Twins", "behaviours": [{"type": "Probe"}, {"type": "Probe"}]}]})";
    }
    // Loads a scene holding the slot with `set`; the errors, empty when it loaded.
    std::string LoadWithSet(const std::string& set) {
        // Cleared first because the returned text is the whole log; lines of an earlier load would
        // otherwise be taken for errors of this one.
        world->log.Clear();
        WriteScene("S", R"({"objects": [{"name": "Canvas", "children": [
            {"include": "templates/slot.json", "name": "Apple", "set": )" +
                            set + "}]}]}");
        // Success returns an empty string whatever the log holds, so callers can compare with ""
        // and see the errors in the failure output. The include renames Slot to Apple, hence the
        // /Canvas/Apple paths in the tests.
        if (world->LoadScene("S")) return {};
        return LogText();
    }
    float Speed(const std::string& path) const {
        eng::SceneObject* o = world->Find(path);
        // The -1 stands for a missing object or a missing Kinds. No test expects that speed, so a
        // wrong path fails the comparison instead of dereferencing null.
        return o && o->Get<Kinds>() ? o->Get<Kinds>()->speed : -1;
    }
};

TEST_F(SceneSetTest, OverridesReachAnyDepthAndWinOverTheIncludedValues) {
    // Keys are relative to the placed object, and a key without a path, "Kinds.speed", means that
    // object itself. The value of target is an ordinary reference and takes the full path in the
    // scene, with the new name Apple in it.
    ASSERT_EQ(LoadWithSet(R"({"Kinds.speed": 5, "Icon/Kinds.speed": 6, "Icon/Deep/Kinds.speed": 7,
                               "Icon/Deep/Kinds.target": "/Canvas/Apple/Icon", "Icon/Probe.label": "apple"})"),
              "");
    EXPECT_EQ(Speed("/Canvas/Apple"), 5);
    EXPECT_EQ(Speed("/Canvas/Apple/Icon"), 6);
    EXPECT_EQ(Speed("/Canvas/Apple/Icon/Deep"), 7);
    EXPECT_EQ(world->Find("/Canvas/Apple/Icon/Deep")->Get<Kinds>()->target.Get(),
              world->Find("/Canvas/Apple/Icon"));
    EXPECT_EQ(world->Find("/Canvas/Apple/Icon")->Get<Probe>()->label, "apple");

    // A copy of the placed object is built from its definition, overrides and all.
    eng::SceneObject* copy = world->Instantiate(*world->Find("/Canvas/Apple"), world->Find("/Canvas"));
    ASSERT_NE(copy, nullptr) << LogText();
    EXPECT_EQ(copy->Get<Kinds>()->speed, 5);
    // Find on an object takes a path below it without a leading slash. Reading 7 here, and not the
    // default 1, shows that overrides deep in the tree are carried into the copy.
    EXPECT_EQ(copy->Find("Icon/Deep")->Get<Kinds>()->speed, 7);
}

TEST_F(SceneSetTest, BehavioursAndChildrenGivenWithAnIncludeComeAfterTheFilesOwn) {
    // No name is given beside the include, so the object keeps the file's own name and is found at
    // /Slot.
    WriteScene("S", R"({"objects": [{"include": "templates/slot.json",
        "behaviours": [{"type": "Probe", "label": "added"}], "children": [{"name": "Extra"}]}]})");
    ASSERT_TRUE(world->LoadScene("S")) << LogText();
    eng::SceneObject* slot = world->Find("/Slot");
    // One Kinds from the file plus the added Probe. The file's own Probes sit on children, so
    // Get<Probe> on the slot can return just the added one.
    ASSERT_EQ(slot->behaviours().size(), 2u);
    EXPECT_EQ(slot->behaviours()[0]->typeName(), "Kinds");
    EXPECT_EQ(slot->Get<Probe>()->label, "added");
    ASSERT_EQ(slot->ChildCount(), 3u);
    EXPECT_EQ(slot->Child(0)->name, "Icon");
    EXPECT_EQ(slot->Child(2)->name, "Extra");
}

// A list of button bindings, as a Button holds them.
class Clicks : public eng::Behaviour {
  public:
    std::vector<eng::Binding> onClick;
    static void DescribeFields(eng::Fields<Clicks>& f) { f.Field("onClick", &Clicks::onClick); }
};

// An override replaces a list whose own entries were still waiting for their
// targets: the waits of the replaced entries go with them, so neither a longer
// nor a shorter list writes into freed storage, and only the new bindings run.
TEST_F(SceneSetTest, AnOverriddenListOfBindingsCallsOnlyTheNewOnes) {
    world->registry.Register<Clicks>("Clicks");
    struct Case {
        const char* name;
        const char* own;   // the template's list
        const char* over;  // the scene's override
        // The sum of the override's arguments, 1 + 10 + 100 = 111 or simply 5. The replaced
        // entries use 1000 and up, so one that still ran would stand out: 1111 instead of 111.
        int pinged;
    };
    const Case cases[] = {
        {"longer", R"([{"target": "/Counter", "call": "Ping", "arg": 1000}])",
         R"([{"target": "/Counter", "call": "Ping", "arg": 1}, {"target": "/Counter", "call": "Ping", "arg": 10},
             {"target": "/Counter", "call": "Ping", "arg": 100}])",
         111},
        {"shorter",
         R"([{"target": "/Counter", "call": "Ping", "arg": 1000}, {"target": "/Counter", "call": "Ping", "arg": 2000},
             {"target": "/Counter", "call": "Ping", "arg": 4000}])",
         R"([{"target": "/Counter", "call": "Ping", "arg": 5}])", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(root() / "assets" / "templates" / "btn.json", std::ios::binary)
            << R"({"name": "Btn", "behaviours": [{"type": "Clicks", "onClick": )" << c.own << "}]}";
        WriteScene("B", std::string(R"({"objects": [{"name": "Counter", "behaviours": [{"type": "Kinds"}]},
            {"include": "templates/btn.json", "set": {"Clicks.onClick": )") +
                            c.over + "}}]}");
        ASSERT_TRUE(world->LoadScene("B")) << LogText();
        Clicks* clicks = world->Find("/Btn")->Get<Clicks>();
        // Counter is built anew by the load in each case, so its sum starts at 0 and needs no
        // reset between cases.
        for (const eng::Binding& b : clicks->onClick) EXPECT_TRUE(b.Invoke());
        EXPECT_EQ(world->Find("/Counter")->Get<Kinds>()->pinged, c.pinged);
    }
}

TEST_F(SceneSetTest, AFaultyOverrideNamesBothFiles) {
    // The path at the front is the object whose field was to be set. Where the key is malformed or
    // its path leads nowhere, there is no such object, and the message falls back to the placed
    // one, /Canvas/Apple.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"Nope/Kinds.speed": 1})",
         "/Canvas/Apple: set \"Nope/Kinds.speed\" in templates/slot.json: no object \"Nope\" below "
         "/Canvas/Apple"},
        {R"({"Icon/Kinds.sped": 1})",
         "/Canvas/Apple/Icon: set \"Icon/Kinds.sped\" in templates/slot.json: Kinds has no field \"sped\""},
        {R"({"Icon/Deep/Probe.label": "x"})",
         "/Canvas/Apple/Icon/Deep: set \"Icon/Deep/Probe.label\" in templates/slot.json: the object has no "
         "Probe"},
        {R"({"Twins/Probe.label": "x"})",
         "/Canvas/Apple/Twins: set \"Twins/Probe.label\" in templates/slot.json: the object has 2 Probe "
         "behaviours"},
        {R"({"Icon/Kinds.speed": "fast"})",
         "/Canvas/Apple/Icon: set \"Icon/Kinds.speed\" in templates/slot.json: expected a number"},
        {R"({"Icon/Kinds.target": "/Nobody"})",
         "/Canvas/Apple/Icon: set \"Icon/Kinds.target\" in templates/slot.json: no object at /Nobody"},
        {R"({"Icon/speed": 1})",
         "/Canvas/Apple: set \"Icon/speed\" in templates/slot.json: expected "
         "\"object/path/Behaviour.field\""},
        {R"([1])", "/Canvas/Apple: set in templates/slot.json: expected {"},
    };
    for (const auto& [set, want] : cases) {
        SCOPED_TRACE(set);
        std::string errors = LoadWithSet(set);
        // The prefix is the file that asked for the override, scenes/S.json, while the "in
        // templates/slot.json" inside each wanted text is the file that holds the object.
        EXPECT_NE(errors.find(std::string("scenes/S.json: ") + want), std::string::npos) << errors;
    }
}
// A reference the data must give: left out, or given as null, the scene does not load.
class Needy : public eng::Behaviour {
  public:
    eng::Ref<eng::SceneObject> target;
    // Required differs from Field in that a missing or null value refuses the scene instead of
    // leaving the reference empty.
    static void DescribeFields(eng::Fields<Needy>& f) { f.Required("target", &Needy::target); }
};

TEST_F(SceneSetTest, ARequiredFieldLeftOutIsALoadErrorWithFileObjectAndField) {
    world->registry.Register<Needy>("Needy");
    // Inner leaves out its required target, so this file is faulty when placed as it stands and
    // valid once the include's "set" supplies one.
    std::ofstream(root() / "assets" / "templates" / "needy.json", std::ios::binary)
        << R"({"name": "N", "children": [{"name": "Inner", "behaviours": [{"type": "Needy"}]}]})";
    // An empty second entry means that the scene must load. The case with "set" fixes an order for
    // the loader: required fields can be checked only after the overrides are applied. The last
    // case blames the template and its path /N/Inner, not the scene that includes it.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"name": "A", "behaviours": [{"type": "Needy", "target": "."}]})", ""},
        {R"({"name": "A", "behaviours": [{"type": "Needy"}]})",
         "scenes/R.json: /A: Needy.target: required, but not set"},
        {R"({"name": "A", "behaviours": [{"type": "Needy", "target": null}]})",
         "scenes/R.json: /A: Needy.target: required, but not set"},
        {R"({"include": "templates/needy.json", "set": {"Inner/Needy.target": "~"}})", ""},
        {R"({"include": "templates/needy.json"})",
         "templates/needy.json: /N/Inner: Needy.target: required, but not set"},
    };
    for (const auto& [object, want] : cases) {
        SCOPED_TRACE(object);
        world->log.Clear();
        WriteScene("R", std::string(R"({"objects": [)") + object + "]}");
        bool loaded = world->LoadScene("R");
        EXPECT_EQ(loaded, *want == 0) << LogText();
        if (*want) {
            EXPECT_TRUE(world->log.Contains(want)) << LogText();
        }
    }
}

TEST(JsonDepth, CountsBracketsOutsideStringsOnly) {
    struct Case {
        std::string text;
        int maxDepth;
        const char* error;  // empty: accepted
    };
    const Case cases[] = {
        {"[[1]]", 2, ""},
        {"[[[1]]]", 2, "nested deeper than 2 levels at line 1, column 3"},
        {"{\"a\":\n {\"b\": [1]}}", 2, "nested deeper than 2 levels at line 2, column 8"},
        {R"(["[[[[", "\"[[[["])", 1, ""},
        {R"(["\\", [[1]]])", 2, "nested deeper than 2 levels at line 1, column 9"},
        {"]]]][[", 2, ""},  // unbalanced text is the parser's to refuse
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(eng::JsonDepthError(c.text, c.maxDepth), c.error);
    }
}

// A template checked at load is read and checked once per load however often
// it is named: a template that names itself from several of its objects was
// once checked again at every naming down to the depth limit, so five namings
// took 5^9 checks and hung the loader.
TEST_F(SceneDataTest, ATemplateThatNamesItselfIsRefusedAtOnceWithTheChain) {
    world->registry.Register<GunForDepth>("Gun");
    std::filesystem::create_directories(root() / "assets" / "templates");
    // Loop gets five children, C0 to C4, and each names the file that holds them, so following one
    // naming leads to five more.
    std::string self = R"({"name": "Loop", "children": [)";
    for (int i = 0; i < 5; ++i)
        self += std::string(i ? ", " : "") + R"({"name": "C)" + std::to_string(i) +
                R"(", "behaviours": [{"type": "Gun", "bullet": "templates/loop.json"}]})";
    std::ofstream(root() / "assets" / "templates" / "loop.json") << self + "]}";
    LoadBefore();
    WriteScene(
        "Loop",
        R"({"objects": [{"name": "A", "behaviours": [{"type": "Gun", "bullet": "templates/loop.json"}]}]})");
    EXPECT_FALSE(world->LoadScene("Loop"));
    // The chain is reported at C0, the first naming met inside the file, and lists the files from
    // the outermost to the repeated one. With a single file involved the same name stands on both
    // sides.
    EXPECT_TRUE(
        LogHasLineWith({"templates/loop.json: /Loop/C0: Gun.bullet: the template contains itself "
                        "(templates/loop.json > templates/loop.json)"}))
        << LogText();
    EXPECT_EQ(world->sceneName(), "Before");
}

TEST_F(SceneDataTest, AFaultyTemplateNamedManyTimesReportsItsFaultOnce) {
    world->registry.Register<GunForDepth>("Gun");
    std::filesystem::create_directories(root() / "assets" / "templates");
    // The unknown key "colour" is the single fault in this file; good.json beside it differs by
    // having none.
    std::ofstream(root() / "assets" / "templates" / "bad.json") << R"({"name": "B", "colour": 1})";
    std::ofstream(root() / "assets" / "templates" / "good.json") << R"({"name": "G"})";
    LoadBefore();
    WriteScene("Many", R"({"objects": [
        {"name": "A", "behaviours": [{"type": "Gun", "bullet": "templates/bad.json"}]},
        {"name": "B", "behaviours": [{"type": "Gun", "bullet": "templates/bad.json"}]},
        {"name": "C", "behaviours": [{"type": "Gun", "bullet": "templates/good.json"}]},
        {"name": "D", "behaviours": [{"type": "Gun", "bullet": "templates/good.json"}]}]})");
    EXPECT_FALSE(world->LoadScene("Many"));
    // A and B both name the faulty file, yet its own fault is logged once. Reporting it per naming
    // would bury the cause in repeats in a scene that uses one template widely.
    EXPECT_EQ(world->log.Count("templates/bad.json: /B: colour: unknown key"), 1) << LogText();
    // Both namings of the faulty one are refused; the good one is no fault.
    EXPECT_TRUE(LogHasLineWith({"/A: Gun.bullet: the template has faults"})) << LogText();
    EXPECT_TRUE(LogHasLineWith({"/B: Gun.bullet: the template has faults"})) << LogText();
    // A correct template leaves no trace in the log, even in a load that is refused for other
    // reasons and even though C and D both name it.
    EXPECT_FALSE(world->log.Contains("good.json")) << LogText();
}

// A number beyond a double is refused like a syntax error, with its place;
// the JSON library throws another kind of error for it, which once went
// uncaught and ended the game.
TEST(ParseJson, ANumberOutOfRangeIsRefusedWithItsPlace) {
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"{\"a\": 1e400}", "f.json: number out of range (1e400) at line 1, column 7"},
        {"[0,\n -1e999]", "f.json: number out of range (-1e999) at line 2, column 2"},
        {"{\"objects\": [{\"name\": \"A\", \"position\": [1E+310, 0]}]}",
         "f.json: number out of range (1E+310) at line 1, column 41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(eng::ParseJson(c.text, "f.json", error));
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    // The accepted side of the limit: 1e308 still fits a double, and -1e-400 is too small to
    // represent and becomes zero, which counts as rounding and not as out of range.
    EXPECT_TRUE(eng::ParseJson("[1e308, -1e-400]", "f.json", error)) << error;
}

TEST_F(SceneDataTest, ASceneWithANumberOutOfRangeIsRefusedAndNothingSwitches) {
    LoadBefore();
    WriteScene("Huge", R"({"objects": [{"name": "A", "rotation": 1e380}]})");
    EXPECT_FALSE(world->LoadScene("Huge"));
    EXPECT_TRUE(world->log.Contains("scenes/Huge.json: number out of range (1e380) at line 1, column"))
        << LogText();
    auto load = world->LoadSceneAsync("Huge");
    Frames(4);
    EXPECT_TRUE(load->failed());
    EXPECT_EQ(world->sceneName(), "Before");
}

TEST_F(SceneDataTest, ANewerBackgroundLoadReplacesAnUnfinishedOne) {
    LoadBefore();
    WriteScene("First", R"({"objects": [{"name": "First"}]})");
    WriteScene("Second", R"({"objects": [{"name": "Second"}]})");
    auto first = world->LoadSceneAsync("First");
    // One frame puts the first load in the middle of its work, where its progress lies between 0
    // and 0.9, so the second request meets an unfinished load.
    Frames(1);
    auto second = world->LoadSceneAsync("Second");
    EXPECT_TRUE(first->failed()) << "the older request says it will never finish";
    Frames(5);
    EXPECT_TRUE(second->isDone());
    // The replaced request stays failed and does not turn done when the other scene arrives, so
    // code holding it cannot mistake Second for the scene it asked for.
    EXPECT_FALSE(first->isDone());
    EXPECT_EQ(world->sceneName(), "Second");
    EXPECT_TRUE(world->log.Contains("the load of scene First gives way to Second"));
}

TEST_F(SceneDataTest, AnUnknownSceneNameIsAnErrorAndNothingSwitches) {
    LoadBefore();
    auto load = world->LoadSceneAsync("NoSuchScene");
    // Checked before a frame has run: a name that does not exist fails in the call itself, unlike
    // a faulty file, which the tests above give some frames.
    EXPECT_TRUE(load->failed());
    EXPECT_FALSE(world->LoadScene("NoSuchScene"));
    Frames(3);
    // One line for each of the two requests; the three frames that follow must not repeat the
    // error.
    EXPECT_EQ(world->log.Count("NoSuchScene"), 2) << LogText();
    EXPECT_EQ(world->log.Entries().front().level, eng::LogLevel::Error);
    EXPECT_EQ(world->sceneName(), "Before");
    EXPECT_EQ(Matching("destroyed"), Strings{});
    EXPECT_EQ(CountOf("Before:tick"), 3);
}

TEST_F(SceneDataTest, LoadSceneCalledDuringAFrameSwitchesAtTheEndOfThatFrame) {
    WriteScene("Next", R"({"objects": [{"name": "Next", "behaviours": [{"type": "Probe"}]}]})");
    // After is placed behind Sw so that the switch is asked for while the frame still has an
    // object to tick. An immediate switch would lose "After:tick" or walk over destroyed objects.
    ASSERT_TRUE(Load("Here", R"({"objects": [
        {"name": "Sw", "behaviours": [{"type": "Switcher", "to": "Next"}]},
        {"name": "After", "behaviours": [{"type": "Probe"}]}]})"));
    // This is frame 1 and Switcher's default is frame 2, so the request falls in the next one,
    // whose events are recorded alone.
    Frames(1);
    Events().clear();
    Frames(1);
    // Everything the frame is walking stays until the frame is over.
    EXPECT_EQ(Events(), (Strings{"Sw:physics", "After:physics", "Sw:tick", "Sw:switch-asked", "After:tick",
                                 "Sw:disable", "Sw:destroyed", "After:disable", "After:destroyed",
                                 "Next:create", "Next:enable"}));
    EXPECT_EQ(world->sceneName(), "Next");

    // A faulty scene asked for mid-frame is refused at once and nothing switches.
    ASSERT_TRUE(Load(
        "Here2",
        R"({"objects": [{"name": "Sw", "behaviours": [{"type": "Switcher", "to": "bad_wrong_type", "atFrame": 4}]}]})"));
    Events().clear();
    // Two frames have run in this world already, so these are frames 3 and 4, and the request set
    // for frame 4 falls in the second of them.
    Frames(2);
    EXPECT_EQ(CountOf("Sw:switch-refused"), 1);
    EXPECT_EQ(world->sceneName(), "Here2");
}

TEST_F(SceneDataTest, ANewSceneCannotReferToTheSceneItReplacesOnlyToSurvivors) {
    ASSERT_TRUE(Load("Old", R"({"objects": [
        {"name": "Shared"},
        {"name": "Keeper", "dontDestroyOnLoad": true}]})"));
    // /Shared exists only in the scene that is about to go: the reference would read empty
    // straight after the switch, so it is a missing object.
    EXPECT_FALSE(Load("Refers", R"({"objects": [
        {"name": "User", "behaviours": [{"type": "Kinds", "target": "/Shared"}]}]})"));
    EXPECT_TRUE(LogHasLineWith({"scenes/Refers.json: /User: Kinds.target: ", "no object at /Shared"}))
        << LogText();
    // The refused load leaves Old running with Keeper in it, which the next load needs as its
    // target.
    EXPECT_EQ(world->sceneName(), "Old");

    // An object kept through scene loads is a fair target.
    ASSERT_TRUE(Load("RefersToKeeper", R"({"objects": [
        {"name": "User", "behaviours": [{"type": "Kinds", "target": "/Keeper"}]}]})"))
        << LogText();
    auto* kinds = world->Find("/User")->Get<Kinds>();
    // The comparison is made after the switch, so it also shows that Keeper came through it and
    // that the reference still leads to it.
    EXPECT_EQ(kinds->target.Get(), world->Find("/Keeper"));
}

}  // namespace
