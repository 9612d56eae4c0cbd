// The play-time compliance gate on the offline verification layer: how often
// the service is initialised and released as scenes load and the app loses
// and regains the focus, with and without a verified player; which failure
// codes quit the app; a record file that cannot be read; and the check that
// outlives the gate's scene. The gate's scene and a scene without it are
// written into the test's own asset folder and loaded as the game loads them.
// tests/scripts/compliance_gate.jxs plays the same in the real workshop.
#include <gtest/gtest.h>

#include "tests/common/ProcessTempDir.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/World.h"
#include "game/compliance/LocalVerifier.h"
#include "game/compliance/SingleDemo.h"
#include "game/compliance/VerifySession.h"
#include "game/register.h"

namespace game {
namespace {

constexpr float kFrame = 1.0f / 60;
namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

fs::path MakeAssets(const fs::path& dir) {
    fs::path assets = dir / "assets";
    WriteText(assets / "scenes/GateScene.json",
              R"({ "objects": [ { "name": "SingleDemo", "behaviours": [ { "type": "SingleDemo" } ] } ] })");
    WriteText(assets / "scenes/FieldScene.json", R"({ "objects": [ { "name": "Ground" } ] })");
    return assets;
}

eng::WorldOptions Options(const fs::path& dir) {
    eng::WorldOptions o;
    o.dataDir = dir / "data";
    o.headless = true;
    o.assetDirs = {MakeAssets(dir)};
    return o;
}

// A game world on the test's own scenes and data folder, with the offline layer.
struct GateWorld {
    GateWorld() : dir(jxtest::FreshDataDir("compliance_test")), world(Options(dir)) {
        world.log.SetEcho(false);
        RegisterBehaviours(world.registry);
    }
    ~GateWorld() { fs::remove_all(dir); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
    void Load(const std::string& scene) {
        ASSERT_TRUE(world.LoadScene(scene));
        Frames(1);
    }
    void Verified(bool yes) {
        std::optional<VerifiedUser> user;
        if (yes) user = VerifiedUser{"tester", true};
        ASSERT_TRUE(LocalVerifier::WriteRecord(world.options().dataDir, user, nullptr));
    }
    fs::path Record() const { return world.options().dataDir / LocalVerifier::kRecordName; }
    LocalVerifier& Local() {
        VerifySession* session = VerifySession::instance.Get();
        EXPECT_NE(session, nullptr);
        return dynamic_cast<LocalVerifier&>(session->verifier());
    }
    SingleDemo* Gate() {
        eng::SceneObject* o = world.Find("/SingleDemo");
        return o ? o->Get<SingleDemo>() : nullptr;
    }

    // What the service was asked since the last call: I for an initialisation,
    // R for a release, in order.
    std::string Calls() {
        std::string out;
        const auto& entries = world.log.Entries();
        for (; seen < entries.size(); ++seen) {
            if (entries[seen].text == "local verification: initialised") out += 'I';
            if (entries[seen].text == "local verification: released") out += 'R';
        }
        return out;
    }

    fs::path dir;
    eng::World world;
    size_t seen = 0;
};

class ComplianceGate : public ::testing::Test, public GateWorld {};

struct Step {
    const char* what;
    std::function<void(GateWorld&)> act;
    const char* calls;  // what the service is asked, as Calls() spells it
};

// Plays the steps in order and checks what each asks of the service.
void Play(GateWorld& t, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        s.act(t);
        EXPECT_EQ(t.Calls(), s.calls) << s.what;
    }
}

TEST_F(ComplianceGate, AVerifiedPlayerIsInitialisedOnceAndNeverAgain) {
    Verified(true);
    Play(*this, {
                    {"the gate's scene opens", [](auto& t) { t.Load("GateScene"); }, "I"},
                    {"the focus goes and comes back",
                     [](auto& t) {
                         t.world.SendAppFocus(false);
                         t.world.SendAppFocus(true);
                     },
                     ""},
                    {"the control in the scene asks", [](auto& t) { t.Gate()->CheckAuthStatus(); }, ""},
                    {"the player walks on to another scene", [](auto& t) { t.Load("FieldScene"); }, ""},
                    {"and on to one more", [](auto& t) { t.Load("FieldScene"); }, ""},
                });
    EXPECT_FALSE(world.quitRequested());
}

TEST_F(ComplianceGate, WithoutAVerifiedPlayerEveryCheckInitialisesAgainAfterARelease) {
    Play(*this,
         {
             // Created, then its own scene's load notification: a second try.
             {"the gate's scene opens", [](auto& t) { t.Load("GateScene"); }, "IRI"},
             {"the focus is lost", [](auto& t) { t.world.SendAppFocus(false); }, ""},
             {"the focus comes back", [](auto& t) { t.world.SendAppFocus(true); }, "RI"},
             {"the app is paused and resumed",
              [](auto& t) {
                  t.world.SendAppPause(true);
                  t.world.SendAppPause(false);
              },
              ""},
             {"the control in the scene asks", [](auto& t) { t.Gate()->CheckAuthStatus(); }, "RI"},
             {"frames pass", [](auto& t) { t.Frames(30); }, ""},
             // The gate is gone; the check goes on for the app's life.
             {"another scene loads", [](auto& t) { t.Load("FieldScene"); }, "RI"},
             {"and another", [](auto& t) { t.Load("FieldScene"); }, "RI"},
             {"the focus comes back without the gate", [](auto& t) { t.world.SendAppFocus(true); }, ""},
             // A new gate: the initialisation still live is released before its own.
             {"the gate's scene opens again", [](auto& t) { t.Load("GateScene"); }, "RIRI"},
         });
    EXPECT_FALSE(world.quitRequested()) << "an unverified player plays on";
    EXPECT_TRUE(Local().initialised());
}

TEST_F(ComplianceGate, APlayerVerifiedMidGameStopsTheChecks) {
    Load("GateScene");
    EXPECT_EQ(Calls(), "IRI");
    Verified(true);
    world.SendAppFocus(true);
    Load("FieldScene");
    EXPECT_EQ(Calls(), "");
    Verified(false);
    Load("FieldScene");
    EXPECT_EQ(Calls(), "RI");
}

TEST_F(ComplianceGate, TheServiceIsToldTheGameAndALandscapeScreen) {
    Load("GateScene");
    const std::string id = SingleDemo::PlatformGameId();
    EXPECT_FALSE(id.empty());
    for (char c : id) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c))) << id;
    EXPECT_EQ(Local().gameId(), id);
    EXPECT_FALSE(world.log.Contains("is not this layer's landscape value"));
    EXPECT_FALSE(world.log.Contains("initialised again without a release"));
}

TEST(ComplianceFailures, Only2003And2005QuitTheApp) {
    struct Case {
        int code;
        bool quits;
    } cases[] = {{2003, true}, {2005, true}, {1999, false}, {2004, false}, {0, false}, {-2003, false}};
    for (const Case& c : cases) {
        GateWorld g;  // a quit cannot be taken back: a game of its own per code
        g.Load("GateScene");
        g.Local().InjectFailure(c.code, "about the player");
        EXPECT_FALSE(g.world.quitRequested()) << c.code << ": the answer comes on a frame, not at once";
        g.Frames(1);
        EXPECT_EQ(g.world.quitRequested(), c.quits) << c.code;
        EXPECT_FALSE(g.world.log.Contains("about the player")) << "the service's message is not logged";
    }
}

TEST_F(ComplianceGate, AFailureAfterTheGatesSceneStillQuits) {
    Load("GateScene");
    Load("FieldScene");  // the app-long check initialised again, with a listener of its own
    Local().InjectFailure(2005, "");
    Frames(1);
    EXPECT_TRUE(world.quitRequested());
}

TEST_F(ComplianceGate, TheAppQuittingReleasesTheService) {
    Load("GateScene");
    Calls();
    world.SendAppQuit();
    EXPECT_EQ(Calls(), "R");
    EXPECT_FALSE(Local().initialised());
}

TEST_F(ComplianceGate, ARecordThatCannotBeReadCountsAsNoPlayerAndIsKept) {
    struct Case {
        const char* what;
        std::string text;  // empty: a folder stands where the file should be
    } cases[] = {
        {"bad syntax", "{ \"userId\": "},
        {"not a record", "[\"tester\"]"},
        {"no user id", "{ \"adult\": true }"},
        {"an id that is not text", "{ \"userId\": 7 }"},
        {"an empty id", "{ \"userId\": \"\" }"},
        {"an age flag that is not true or false", "{ \"userId\": \"tester\", \"adult\": \"yes\" }"},
        {"a folder in its place", ""},
    };
    Load("GateScene");
    for (const Case& c : cases) {
        fs::remove_all(Record());
        if (c.text.empty())
            fs::create_directories(Record());
        else
            WriteText(Record(), c.text);
        world.log.Clear();
        seen = 0;
        EXPECT_THROW(Local().GetCurrentUser(), std::runtime_error) << c.what;
        world.SendAppFocus(true);
        EXPECT_EQ(Calls(), "RI") << c.what << ": initialised again as if no one were verified";
        EXPECT_TRUE(world.log.Contains(std::string(LocalVerifier::kRecordName) + " ")) << c.what;
        EXPECT_FALSE(world.log.Contains("tester")) << c.what << ": the record's contents stay out of the log";
        if (!c.text.empty()) {
            std::ifstream in(Record());
            std::string kept((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(kept, c.text) << c.what << ": the file is left as it was";
        }
        EXPECT_FALSE(world.quitRequested());
    }
}

TEST_F(ComplianceGate, TheLogSaysOnlyWhetherThePlayerIsVerified) {
    ASSERT_TRUE(
        LocalVerifier::WriteRecord(world.options().dataDir, VerifiedUser{"玩家-4711", false}, nullptr));
    Load("GateScene");
    world.SendAppFocus(true);
    EXPECT_TRUE(world.log.Contains("compliance: user verified"));
    EXPECT_FALSE(world.log.Contains("4711"));
}

// The gate goes with its scene and a new one comes with each visit; the one
// scene-load check must neither reach a gate that has gone nor multiply with
// the visits.
TEST_F(ComplianceGate, TheSceneLoadCheckOutlivesEveryGateAndRunsOncePerLoad) {
    std::vector<eng::Ref<SingleDemo>> gates;
    for (int visit = 0; visit < 3; ++visit) {
        Load("GateScene");
        gates.push_back(Gate());
        Load("FieldScene");
    }
    for (const auto& g : gates) EXPECT_EQ(g.Get(), nullptr) << "each gate went with its scene";
    Calls();
    Load("FieldScene");
    EXPECT_EQ(Calls(), "RI") << "one check per scene load, however many gates there were";
    ASSERT_NE(VerifySession::instance.Get(), nullptr);
    EXPECT_TRUE(VerifySession::instance->object().dontDestroyOnLoad());
}

TEST_F(ComplianceGate, AListenerOutlivesItsGateWithAnEmptyHandle) {
    Load("GateScene");
    SingleDemo::VerifyListenerProxy proxy(Gate(), world);
    EXPECT_NE(proxy.demo.Get(), nullptr);
    Load("FieldScene");
    EXPECT_EQ(proxy.demo.Get(), nullptr);
    proxy.OnFailed(2003, "");  // still quits, without its gate
    EXPECT_TRUE(world.quitRequested());
}

// --- The offline layer on its own ---

class RecordingListener : public VerifyListener {
  public:
    void OnFailed(int code, const std::string&) override {
        heard.push_back("failed " + std::to_string(code));
    }
    void OnSucceed(const VerifiedUser& user) override { heard.push_back("verified " + user.userId); }
    std::vector<std::string> heard;
};

TEST(LocalVerifierAnswers, OnAFrameAfterInitialisationAndNeverAfterARelease) {
    const fs::path dir = jxtest::FreshDataDir("compliance_test");
    eng::Log log;
    log.SetEcho(false);
    LocalVerifier v(dir, log);
    ASSERT_TRUE(LocalVerifier::WriteRecord(dir, VerifiedUser{"tester", true}, nullptr));
    auto listener = std::make_shared<RecordingListener>();
    v.Init("1", LocalVerifier::kLandscape, listener);
    EXPECT_TRUE(listener->heard.empty()) << "nothing is answered inside Init";
    v.InjectFailure(1999, "");
    v.Poll();
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"verified tester", "failed 1999"}));
    v.Poll();
    EXPECT_EQ(listener->heard.size(), 2u) << "each answer once";

    v.InjectFailure(2003, "");
    v.Release();
    v.Poll();
    EXPECT_EQ(listener->heard.size(), 2u) << "a released initialisation hears nothing";
    v.Release();
    EXPECT_EQ(log.Count("local verification: released"), 1) << "a second release does nothing";

    ASSERT_TRUE(LocalVerifier::WriteRecord(dir, std::nullopt, nullptr));
    EXPECT_FALSE(fs::exists(dir / LocalVerifier::kRecordName));
    EXPECT_EQ(v.GetCurrentUser(), std::nullopt);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace game
