// The prologue: counting text in 16-bit units (where a fault would mis-time or
// garble the typing), the typewriter's stepping and skip, which paragraph
// fades which picture, and the closing fade. The script checks under
// tests/scripts/prologue*.jxs play the same in the real workshop scene.
#include <gtest/gtest.h>

#include <unistd.h>
#include "tests/common/ProcessTempDir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Utf8.h"
#include "engine/scene/EngineBehaviours.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/register.h"
#include "game/workshop/Plots.h"
#include "game/workshop/PrologueStart.h"

namespace game {
namespace {

// --- Text in 16-bit units ---

TEST(Utf16Units, EveryParagraphSurvivesTheRoundTrip) {
    const Plots& p = Plots::Get();
    for (const PlotMsg* m = &p.plot1; m; m = m->nextMsg)
        EXPECT_EQ(eng::utf8::FromUtf16(eng::utf8::ToUtf16(m->content)), m->content);
    const std::string wide =
        "a\xF0\x9F\x8F\xAE"
        "b";  // U+1F3EE, a lantern
    EXPECT_EQ(eng::utf8::FromUtf16(eng::utf8::ToUtf16(wide)), wide);
}

// --- The paragraphs ---

TEST(Plots, NineParagraphsLinkedInOrderAndEndingTheChain) {
    const Plots& p = Plots::Get();
    EXPECT_EQ(&p, &Plots::Get());
    const PlotMsg* order[] = {&p.plot1, &p.plot2, &p.plot3, &p.plot4, &p.plot5,
                              &p.plot6, &p.plot7, &p.plot8, &p.plot9};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(order[i]->nextMsg, order[i + 1]) << "plot" << i + 1;
    EXPECT_EQ(p.plot9.nextMsg, nullptr);
}

TEST(Plots, ParagraphsAreAFewSentencesWithCrLfBreaksOnly) {
    int n = 1;
    for (const PlotMsg* m = &Plots::Get().plot1; m; m = m->nextMsg, ++n) {
        const int units = int(eng::utf8::Utf16Length(m->content));
        EXPECT_GE(units, 60) << "plot" << n;
        EXPECT_LE(units, 140) << "plot" << n;
        // The label breaks lines at LF and at CR alike; a lone one would type as
        // one step instead of two and read differently from the others.
        for (size_t i = 0; i < m->content.size(); ++i) {
            if (m->content[i] == '\r') {
                EXPECT_EQ(m->content.substr(i, 2), "\r\n") << "plot" << n;
            } else if (m->content[i] == '\n') {
                EXPECT_TRUE(i > 0 && m->content[i - 1] == '\r') << "plot" << n;
            }
        }
        EXPECT_EQ(m->content.find("\r\n"), m->content.find('\r')) << "plot" << n;
        EXPECT_NE(m->content.find("\r\n"), std::string::npos) << "plot" << n << " has no pause";
    }
}

// --- The controller ---

// A prologue panel with its label, next button, hint, seven pictures and,
// outside the panel, the start picture; no audio manager, so each "flip"
// shows in the log as a missing effect.
struct PrologueRig {
    PrologueRig() : world(Options()) {
        panel = world.CreateObject("ProloguePanel");
        panel->SetActive(false);
        panelGroup = panel->Add<eng::CanvasGroup>();
        for (int i = 0; i < 7; ++i) {
            pictures[i] = world.CreateObject(std::string("Picture") + kPictureNames[i], panel);
            pictures[i]->Add<eng::CanvasGroup>();
        }
        label = world.CreateObject("Text", panel)->Add<eng::Text>();
        next = world.CreateObject("Next", panel)->Add<eng::Button>();
        tip = world.CreateObject("Tip", panel);
        startCG = world.CreateObject("StartCG");
        startCG->SetActive(false);
        startPicture = startCG->Add<eng::Image>();
        prologue = panel->Add<PrologueStart>();
        prologue->prologueText = label;
        prologue->nextPlot = next;
        prologue->nextTip = tip;
        prologue->prologuePanel = panel;
        prologue->startCGImage = startCG;
        eng::Ref<eng::SceneObject>* slots[] = {
            &prologue->plot1Image, &prologue->plot3Image, &prologue->plot4Image, &prologue->plot5Image,
            &prologue->plot7Image, &prologue->plot8Image, &prologue->plot9Image};
        for (int i = 0; i < 7; ++i) *slots[i] = pictures[i];
    }
    static eng::WorldOptions Options() {
        eng::WorldOptions o;
        o.dataDir = jxtest::ProcessTempDir("prologue_test");
        o.headless = true;
        return o;
    }
    void Show() { panel->SetActive(true); }
    void Frames(int n, float dt = 1.0f / 60) {
        for (int i = 0; i < n; ++i) world.Frame(dt);
    }
    int Shown() const { return int(eng::utf8::Utf16Length(label->text())); }
    void SkipAndNext() {
        prologue->SkipContent();
        prologue->OnNextPlotButtonClick();
    }
    int Flips() const { return world.log.Count("flip"); }

    static constexpr const char* kPictureNames[7] = {"1", "3", "4", "5", "7", "8", "9"};
    eng::World world;
    eng::SceneObject *panel, *tip, *startCG;
    eng::SceneObject* pictures[7];
    eng::CanvasGroup* panelGroup;
    eng::Image* startPicture;
    eng::Text* label;
    eng::Button* next;
    PrologueStart* prologue;
};

class PrologueTest : public ::testing::Test, protected PrologueRig {};

TEST_F(PrologueTest, CreationStartsTheFirstParagraphWithNothingShownAndNextLocked) {
    label->SetText("left over");
    tip->SetActive(true);
    Show();
    EXPECT_EQ(prologue->curPlot, &Plots::Get().plot1);
    EXPECT_EQ(prologue->curPlotText, Plots::Get().plot1.content);
    EXPECT_EQ(label->text(), "");
    EXPECT_EQ(prologue->currentCharIndex, 0);
    EXPECT_FALSE(prologue->isSkipped);
    EXPECT_FALSE(tip->activeSelf());
    EXPECT_FALSE(next->interactable);
    EXPECT_EQ(prologue->plotLength(), 68);
}

TEST(PrologueTyping, OneUnitPerIntervalAndTheIntervalRestartsFromZero) {
    // Frame lengths and how many units each run of frames types. The excess
    // over the interval is dropped: at 0.07 s a frame a unit takes two frames
    // every time (carrying it over would type three units in five frames).
    struct Case {
        const char* what;
        float speed;
        float dt;
        int frames;
        int units;
    } cases[] = {
        {"60 fps, 10 per second: six frames a unit", 10, 1.0f / 60, 5, 0},
        {"60 fps, 10 per second: six frames a unit", 10, 1.0f / 60, 6, 1},
        {"60 fps, 10 per second: six frames a unit", 10, 1.0f / 60, 35, 5},
        {"60 fps, 10 per second: six frames a unit", 10, 1.0f / 60, 36, 6},
        {"0.07 s frames: no carry-over", 10, 0.07f, 5, 2},
        {"0.07 s frames: no carry-over", 10, 0.07f, 6, 3},
        {"slow 0.5 s frames: still one unit a frame", 10, 0.5f, 4, 4},
        {"a faster speed from the scene", 20, 1.0f / 60, 9, 3},
    };
    for (const Case& c : cases) {
        PrologueRig fresh;
        fresh.prologue->typeSpeed = c.speed;
        fresh.Show();
        fresh.Frames(c.frames, c.dt);
        EXPECT_EQ(fresh.Shown(), c.units) << c.what << ", " << c.frames << " frames";
        EXPECT_EQ(fresh.prologue->currentCharIndex, c.units) << c.what;
    }
}

TEST_F(PrologueTest, AWholeParagraphTakesOneIntervalPerUnitAndThenUnlocksNext) {
    Show();
    const int n = prologue->plotLength();
    Frames(6 * n - 1);
    EXPECT_EQ(Shown(), n - 1);
    EXPECT_FALSE(next->interactable);
    Frames(1);
    EXPECT_EQ(label->text(), Plots::Get().plot1.content);
    EXPECT_FALSE(tip->activeSelf());  // seen complete on the following frame
    Frames(1);
    EXPECT_TRUE(tip->activeSelf());
    EXPECT_TRUE(next->interactable);
    Frames(60);
    EXPECT_EQ(Shown(), n);
}

TEST_F(PrologueTest, NothingTypesWhileThePanelIsHidden) {
    Show();
    Frames(12);
    ASSERT_EQ(Shown(), 2);
    // The typewriter lives on the panel, but a panel it is told about may be
    // another object: it only types while that one shows.
    eng::SceneObject* other = world.CreateObject("Other");
    other->SetActive(false);
    prologue->prologuePanel = other;
    Frames(30);
    EXPECT_EQ(Shown(), 2);
}

TEST_F(PrologueTest, SkipShowsTheWholeParagraphAndTheNextTypesFromItsFirstUnit) {
    Show();
    Frames(20);
    prologue->SkipContent();
    EXPECT_TRUE(prologue->isSkipped);
    EXPECT_EQ(label->text(), Plots::Get().plot1.content);
    EXPECT_EQ(prologue->currentCharIndex, prologue->plotLength());
    EXPECT_TRUE(tip->activeSelf());
    EXPECT_TRUE(next->interactable);

    const float timerAtNext = prologue->timer;
    prologue->OnNextPlotButtonClick();
    EXPECT_EQ(prologue->curPlot, &Plots::Get().plot2);
    EXPECT_EQ(label->text(), "");
    EXPECT_EQ(prologue->currentCharIndex, 0);
    EXPECT_FALSE(prologue->isSkipped);
    EXPECT_FALSE(tip->activeSelf());
    EXPECT_FALSE(next->interactable);
    EXPECT_EQ(prologue->timer, timerAtNext);  // the interval goes on, it does not restart
    Frames(6);
    EXPECT_EQ(label->text(), "二");
}

TEST_F(PrologueTest, EachParagraphFadesThePictureAboveOnlyWhereTheStoryTurns) {
    Show();
    const Plots& p = Plots::Get();
    // Entering each paragraph: the picture that leaves (index into
    // pictures[], -1 for none) and the flips played so far.
    struct Step {
        const PlotMsg* plot;
        int leaving;
        int flips;
    } steps[] = {{&p.plot2, -1, 0}, {&p.plot3, 0, 1}, {&p.plot4, 1, 2}, {&p.plot5, 2, 3},
                 {&p.plot6, -1, 3}, {&p.plot7, 3, 4}, {&p.plot8, 4, 5}, {&p.plot9, 5, 6}};
    int gone = 0;
    for (const Step& s : steps) {
        SkipAndNext();
        ASSERT_EQ(prologue->curPlot, s.plot);
        EXPECT_EQ(Flips(), s.flips) << "entering " << s.plot->content.substr(0, 12);
        Frames(62);
        if (s.leaving >= 0) {
            EXPECT_FALSE(pictures[s.leaving]->activeSelf()) << "picture " << kPictureNames[s.leaving];
            ++gone;
        }
        // Exactly the pictures that left are hidden; the rest still stand at full alpha.
        for (int i = gone; i < 7; ++i) {
            EXPECT_TRUE(pictures[i]->activeSelf()) << "picture " << kPictureNames[i];
            EXPECT_FLOAT_EQ(pictures[i]->Get<eng::CanvasGroup>()->alpha, 1.0f)
                << "picture " << kPictureNames[i];
        }
    }
    EXPECT_EQ(gone, 6);
}

TEST_F(PrologueTest, APictureFadesOverOneSecondOfFrames) {
    Show();
    Frames(1);      // a click comes inside a frame, whose time the fade's first step adds
    SkipAndNext();  // plot2
    SkipAndNext();  // plot3: the first picture fades
    auto* group = pictures[0]->Get<eng::CanvasGroup>();
    EXPECT_NEAR(group->alpha, 1 - 1.0f / 60, 1e-4);  // the first step runs at once
    Frames(29);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-3);
    Frames(30);
    EXPECT_NEAR(group->alpha, 0.0f, 1e-3);
    EXPECT_TRUE(pictures[0]->activeSelf());
    Frames(2);
    EXPECT_FALSE(pictures[0]->activeSelf());
}

TEST_F(PrologueTest, AfterTheLastParagraphThePanelFadesOutAndTheStartPictureShowsAtOnce) {
    EXPECT_FALSE(startPicture->prepareHidden);
    Show();
    // The start picture is made ready while the prologue is read, not after.
    EXPECT_TRUE(startPicture->prepareHidden);
    Frames(1);  // a click comes inside a frame, whose time the fade's first step adds
    for (int i = 0; i < 8; ++i) SkipAndNext();
    ASSERT_EQ(prologue->curPlot, &Plots::Get().plot9);
    const int flips = Flips();
    SkipAndNext();
    EXPECT_FALSE(startPicture->prepareHidden) << "shown, and not kept ready once put away";
    EXPECT_TRUE(startCG->activeSelf());
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_LT(panelGroup->alpha, 1.0f);
    Frames(29);
    EXPECT_NEAR(panelGroup->alpha, 0.5f, 1e-3);
    // A late press while it fades neither restarts the fade nor plays anything.
    prologue->OnNextPlotButtonClick();
    Frames(1);
    EXPECT_NEAR(panelGroup->alpha, 1 - 31.0f / 60, 1e-3);
    Frames(31);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_TRUE(startCG->activeSelf());
    EXPECT_EQ(Flips(), flips);
    // Hidden, it types nothing more.
    const std::string last = label->text();
    Frames(30);
    EXPECT_EQ(label->text(), last);
}

TEST_F(PrologueTest, FadeInShowsAPanelAndBringsItsAlphaUpOverOneSecond) {
    Show();
    Frames(1);  // a click comes inside a frame, whose time the fade's first step adds
    eng::SceneObject* other = world.CreateObject("Other");
    auto* group = other->Add<eng::CanvasGroup>();
    other->SetActive(false);
    prologue->PanelFadeIn(*other);
    EXPECT_TRUE(other->activeSelf());
    EXPECT_NEAR(group->alpha, 1.0f / 60, 1e-4);
    Frames(59);
    EXPECT_NEAR(group->alpha, 1.0f, 1e-3);
    Frames(5);
    EXPECT_TRUE(other->activeSelf());  // fading in never hides
}

TEST_F(PrologueTest, ANonPositiveSpeedIsReportedAndTypingGoesOnAtTheDefault) {
    prologue->typeSpeed = 0;
    Show();
    EXPECT_TRUE(world.log.Contains("typeSpeed"));
    Frames(6);
    EXPECT_EQ(Shown(), 1);
}

// The panel's references are required of the scene data: a panel that lacks one
// does not load, so the prologue never runs with a picture or a label missing.
TEST(PrologueData, APanelWithoutOneOfItsReferencesDoesNotLoad) {
    eng::WorldOptions o;
    o.dataDir = jxtest::ProcessTempDir("prologue_data");
    o.headless = true;
    o.assetDirs = {JX_GEN_ASSET_DIR, JX_ASSET_DIR};
    eng::World world(o);
    world.log.SetEcho(false);
    eng::RegisterEngineBehaviours(world.registry);
    RegisterBehaviours(world.registry);
    auto scene = [](const nlohmann::json& set) {
        nlohmann::json panel = {{"include", "templates/workshop/ProloguePanel.json"}};
        if (!set.is_null()) panel["set"] = set;
        return nlohmann::json{{"objects",
                               {{{"name", "Canvas"},
                                 {"children", {panel, {{"include", "templates/workshop/StartCG.json"}}}}}}}};
    };
    std::vector<std::unique_ptr<eng::SceneObject>> out;
    std::vector<std::string> errors;
    EXPECT_TRUE(world.BuildScene("P", scene(nullptr), out, errors)) << (errors.empty() ? "" : errors[0]);
    for (const char* field : {"plot5Image", "prologueText", "startCGImage"}) {
        SCOPED_TRACE(field);
        EXPECT_FALSE(
            world.BuildScene("P", scene({{std::string("PrologueStart.") + field, nullptr}}), out, errors));
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(
            errors[0],
            std::string("templates/workshop/ProloguePanel.json: /Canvas/ProloguePanel: PrologueStart.") +
                field + ": required, but not set");
    }
}

}  // namespace
}  // namespace game
